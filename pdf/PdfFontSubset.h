// Subsets of installed faces made by HarfBuzz's subsetter: a TrueType file holding only the
// glyphs of the characters a document shows, for embedding.
#pragma once

#include "PdfFaceFiles.h"

#include <QByteArray>

#include <vector>

// The face cut down to the characters (with the missing-glyph shape), without hinting or layout
// tables; empty when the file cannot be read or subset.
QByteArray SubsetPdfFace(const PdfFaceFile& face, const std::vector<char32_t>& characters);
