// Qt's text drawing in the test programs takes its FreeType libraries from here. Qt (and
// fontconfig) start each with FT_Init_FreeType, and defined in the program, this is the one the
// dynamic linker gives them: a library whose blocks keep room to grow, as the program's own font
// readers use. FreeType grows a glyph's points eight at a time while it loads an outline, and
// under the sanitizers each growth moved the whole glyph into memory never touched before: a
// glyph of 12,000 curves, drawn again at each paint since FreeType refuses it, moved about a
// gigabyte each time. The program itself keeps FreeType's own memory, which glibc grows in place.
#include "platform/graphics/FreeTypeLibrary.h"

#include FT_MODULE_H

extern "C" FT_Error FT_Init_FreeType(FT_Library* library)
{
    return NewGrowingFreeType(library);
}

extern "C" FT_Error FT_Done_FreeType(FT_Library library)
{
    return FT_Done_Library(library);
}
