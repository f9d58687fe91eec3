// Where the installed TrueType faces that PDF files embed are: the Mincho and Gothic faces, fixed
// or proportional, found through fontconfig by family name.
#pragma once

#include "platform/rtl/System.h"

#include <functional>

// One installed face: its file and its index in a collection (0 for a plain font file).
struct PdfFaceFile {
    UnicodeString path;
    int index = 0;
    // True when a file was found.
    bool Found() const { return !path.isEmpty(); }
};

// Finds the file of a family ("IPAPGothic"); a face that is not installed gives an empty one.
using PdfFaceLocator = std::function<PdfFaceFile(const UnicodeString& family)>;

// The installed family a PDF font name is set in ("MS-PGothic,Bold" gives "IPAPGothic"); empty
// for a name that is none of the Mincho and Gothic faces.
UnicodeString PdfFamilyOfFont(const UnicodeString& pdfFontName);
// True for the proportional faces (MS-PGothic, MS-PMincho), whose fallback encoding differs.
bool PdfFontIsProportional(const UnicodeString& pdfFontName);
// The face file of the family, through the locator in use (fontconfig unless replaced).
PdfFaceFile FindPdfFaceFile(const UnicodeString& family);
// Replaces the locator (an empty one restores fontconfig's) and returns the one before; the
// answers remembered so far are forgotten.
PdfFaceLocator SetPdfFaceLocator(PdfFaceLocator locator);
