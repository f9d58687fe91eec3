// The parts of a one-sheet spreadsheet workbook package, each built as a list of text lines.
#pragma once

#include "platform/graphics/Colors.h"

#include <QStringList>

// The column letters of column n counted from 0: A … Z, AA … ZZ, AAA …
UnicodeString num2XLCol(int n);
// The text with "&", "<", ">", "'" and '"' written as entities and characters XML cannot hold dropped.
UnicodeString EntityReplace(const UnicodeString& S);
// A colour as the workbook's ARGB text: "FF" and red, green, blue in upper-case hexadecimal.
UnicodeString ColTrans(TColor Color);
// The sheet name a spreadsheet accepts: at most 31 characters, none of []:*?/\, "Sheet1" when empty.
UnicodeString ValidSheetName(const UnicodeString& Name);

// Appenders of the fixed parts.
void Load_sheet1prolog(QStringList& list, const QStringList& colwidths);
void Load_workbook_file(QStringList& list, const UnicodeString& sheetname);
void Load_ContentTypes_file(QStringList& list);
void Load_dotrels_file(QStringList& list);
void Load_workbookdotrels_file(QStringList& list);
// The style sheet of the fonts, fills and cell formats collected.
void MakeStyles(QStringList& list, const QStringList& fontlist, const QStringList& fillslist, const QStringList& styleslist);
