// A FreeType library whose blocks grow by half their size at least, for the font readers and
// builders that load glyphs of tens of thousands of points.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

// A FreeType library of its own with the default modules, ended with the object, its faces with
// it. FreeType grows a glyph's point arrays a few points at a time while it loads an outline; a
// block here keeps room to grow into, so loading a glyph costs a few moves of its points rather
// than one each few points, whatever the allocator under it (the sanitizers' moves every block it
// grows, into memory never touched before).
class TGrowingFreeType {
public:
    TGrowingFreeType();
    ~TGrowingFreeType();
    TGrowingFreeType(const TGrowingFreeType&) = delete;
    TGrowingFreeType& operator=(const TGrowingFreeType&) = delete;

    // The library, or null when FreeType could not start.
    FT_Library Library() const { return library_; }

private:
    FT_Library library_ = nullptr;
};

// Starts a FreeType library with the default modules whose blocks grow as the class's do:
// FreeType's error, 0 when it started. FT_Done_Library ends it. Every such library shares one
// memory record, which keeps no state and lives as long as the process.
FT_Error NewGrowingFreeType(FT_Library* library);
