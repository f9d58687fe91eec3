// What a PDF writer needs of an installed font: which file draws a face, the face's bytes (a face
// of a collection cut out into a font of its own), its tables' few values, and its metrics and
// advances at a scale of 1000 units to the em. Files are found through the program's face rules
// and fontconfig, and read with FreeType; every table offset is checked against the file.
#pragma once

#include "platform/rtl/System.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>

class QFile;

#include <array>
#include <cstdint>
#include <memory>

// A font file could not be read, or its tables point outside it.
class EFontDataError : public Exception {
public:
    using Exception::Exception;
};

// A face inside a font file.
struct TFontFileRef {
    UnicodeString FileName;
    int FaceIndex = 0;
};

// The file that draws a face: a private file given for the face first, then the program's face
// rules and fontconfig's best match for the family, weight and slant. A Japanese, Chinese or
// Korean character set (128, 129, 134, 136) asks for a face covering that language; when the
// match does not, the best face for the language is taken.
TFontFileRef LocateFontFile(const UnicodeString& Face, bool Bold, bool Italic, int Charset);
// Makes LocateFontFile answer `File` for the face name (any style), until removed.
void AddPrivateFontFile(const UnicodeString& Face, const TFontFileRef& File);
void RemovePrivateFontFile(const UnicodeString& Face);

// The values a PDF font description takes from a font file's own tables.
struct TSfntFace {
    QByteArray Bytes;          // the face as a font file of its own
    bool TrueTypeOutlines = false;  // a "glyf" table: the bytes can be embedded as a TrueType font
    int FamilyClass = -1;      // the OS/2 table's class byte (high byte of sFamilyClass), -1 without one
    int UnitsPerEm = 1000;     // from the head table
    std::array<int, 4> BBox{}; // head xMin, yMin, xMax, yMax in font units
};

// Reads an sfnt file (TrueType, CFF OpenType, or a collection of them) and cuts out face
// `FaceIndex`. Raises EFontDataError for bytes that are no such file, a face index outside the
// collection, a table directory, OS/2 or head table reaching outside the bytes, or tables of one
// face longer together than the bytes (one part named again and again).
TSfntFace ReadSfntFace(const QByteArray& File, int FaceIndex);
// True when the bytes begin like an sfnt file or collection.
bool LooksLikeSfnt(const QByteArray& File);

// One face loaded for writing: bytes, tables and FreeType's metrics.
class TFontData {
public:
    // Loads the face of a file, mapped rather than read; a pipe or a device in its place is
    // never opened. Raises EFontDataError "GetFontData error" naming the face and the file when
    // it cannot be read.
    TFontData(const UnicodeString& Face, const TFontFileRef& File);
    ~TFontData();
    TFontData(const TFontData&) = delete;
    TFontData& operator=(const TFontData&) = delete;

    // Locates and loads the face with the style and character set. A face loaded lately on this
    // thread from a file that has not changed since is handed out again, not read anew.
    static std::shared_ptr<const TFontData> Load(const UnicodeString& Face, bool Bold, bool Italic, int Charset);

    const TFontFileRef& File() const { return file_; }
    // The face as a font file of its own (for embedding), and whether it can be embedded as a
    // TrueType font.
    const QByteArray& FaceBytes() const { return sfnt_.Bytes; }
    bool Embeddable() const { return sfnt_.TrueTypeOutlines; }
    // The OS/2 class byte, -1 without an OS/2 table.
    int FamilyClass() const { return sfnt_.FamilyClass; }
    // Font box, ascent and descent in thousandths of an em; italic angle in degrees.
    std::array<int, 4> BBox() const;
    int Ascent() const;
    int Descent() const;
    double ItalicAngle() const;
    // The glyph drawing a character (0 when the face has none).
    unsigned GlyphIndex(char32_t Char) const;
    // A glyph's advance in thousandths of an em.
    int GlyphWidth(unsigned Glyph) const;
    // The advance of a character in thousandths of an em (the missing glyph's for none).
    int CharWidth(char32_t Char) const;
    // The face's PostScript name, or empty.
    QByteArray PostScriptName() const;

private:
    int scaled(long fontUnits) const;

    std::unique_ptr<QFile> mapped_;  // the file, mapped while the face lives (declared first: freed last)
    TFontFileRef file_;
    TSfntFace sfnt_;
    struct FreeTypeFace;
    std::unique_ptr<FreeTypeFace> ft_;
};
