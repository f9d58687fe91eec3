// Settings shared by every simple export filter (CSV, spreadsheet, plain text, RTF, metafile)
// and by their components: one value each for the whole program, so the last one set holds for
// all of them.
#pragma once

#include "report/export/ExportTextEncoding.h"

namespace QRExportUnit {
// Encoding of the CSV and plain-text files; DefaultEncoding (the ANSI code page) at start.
extern TExportTextEncoding TextEncoding;
// Field separator of CSV lines; "," from the start, so a CSV file never holds character 0.
extern char16_t Separator;
// The spreadsheet takes each text's column from its control instead of from its position.
extern bool UseXLColumns;
// Metafile pages are written as enhanced metafiles.
extern bool Enhanced;
} // namespace QRExportUnit
