// Subsets of installed faces made by HarfBuzz's subsetter: a TrueType file holding only the
// glyphs of the characters a document shows, for embedding.
#pragma once

#include "PdfFaceFiles.h"

#include <QByteArray>

#include <vector>

// The face cut down to the characters (with the missing-glyph shape), without hinting or layout
// tables; empty when the file cannot be read or subset, or the subsetter cannot be loaded, with
// *failure (when given) saying which as a Japanese clause that "ため" may follow ("インストール
// されていない").
QByteArray SubsetPdfFace(const PdfFaceFile& face, const std::vector<char32_t>& characters, UnicodeString* failure = nullptr);
// The file HarfBuzz's subsetter is opened under (its soname, as the build found it), which a
// failure to load it names.
const char* SubsetLibraryFile();
