// The workbook filter: cells collected from hand-made records, the package read back by Python's
// zipfile and openpyxl, and the failures that must leave an older file alone.
#include "ExportRun.h"

#include "report/export/text/QRXLSXFilter.h"
#include "report/export/text/QRXLSXParts.h"

#include "tests/report/FakePrinters.h"

#include "report/controls/QRLabel.h"
#include "report/controls/QRPGrid.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"

#include "platform/gui/Forms.h"

#include "platform/rtl/SysUtils.h"
#include "platform/win/MessageBoxScript.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a record the way the engine would send it. The column counts from 1, and 0 stands for a
// text without one.
TExportInfoRec cell(Extended x, Extended y, int column, const QString& text, TExportType as = exptText)
{
    TExportInfoRec r;
    r.Xpos = x;
    r.Ypos = y;
    r.Column = column;
    r.Text = text;
    r.ExportAs = as;
    // The record holds a pointer, so the font has to live as long as the record is in use; tests
    // that set a font of their own keep it in a local variable.
    r.Font = &exporttest::ReportFont();
    return r;
}

// The package as Python sees it: entry names, CRC check, and every cell with its style.
QJsonObject readWorkbook(const QString& path)
{
    // Only the first worksheet is read, and cells without a value are skipped, so expected cell
    // lists name filled cells only. A fill counts only if it is solid. Values JSON has no type
    // for, such as dates, are turned into strings by default=str.
    return exporttest::PythonJson(
               QStringLiteral(
                   "import json, sys, warnings, zipfile, openpyxl\n"
                   "warnings.simplefilter('ignore')\n"
                   "z = zipfile.ZipFile(sys.argv[1])\n"
                   "out = {'entries': z.namelist(), 'bad': z.testzip()}\n"
                   "wb = openpyxl.load_workbook(sys.argv[1])\n"
                   "ws = wb.worksheets[0]\n"
                   "out['title'] = ws.title\n"
                   "cells = {}\n"
                   "for row in ws.iter_rows():\n"
                   "    for c in row:\n"
                   "        if c.value is None: continue\n"
                   "        cells[c.coordinate] = {'v': c.value, 'fmt': c.number_format, 'font': c.font.name,\n"
                   "            'size': c.font.sz, 'bold': bool(c.font.b), 'color': c.font.color.rgb if c.font.color else None,\n"
                   "            'fill': c.fill.fgColor.rgb if c.fill.fill_type == 'solid' else None,\n"
                   "            'align': c.alignment.horizontal}\n"
                   "out['cells'] = cells\n"
                   "print(json.dumps(out, default=str))"),
               {path})
        .object();
}

} // namespace

TEST(XlsxParts, ColumnLettersColoursNamesAndNumbers)
{
    // Indexes count from 0, and the letters have no zero digit: 25 is Z, 26 is AA, and after 26 +
    // 26 * 26 = 702 names the third letter starts. 16383 is the last column a workbook can have.
    const std::pair<int, const char*> columns[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [n, letters] : columns)
        EXPECT_EQ(num2XLCol(n), QString::fromLatin1(letters)) << n;
    // RGB keeps red in its lowest byte, while the workbook wants opaque alpha first and then red,
    // green, blue.
    EXPECT_EQ(ColTrans(RGB(0x12, 0xAB, 0xEF)), QStringLiteral("FF12ABEF"));
    // The character 0x01 is dropped rather than escaped, since XML 1.0 doesn't allow it in any
    // form.
    EXPECT_EQ(EntityReplace(QStringLiteral("a&<b>'\"") + QChar(0x0001) + u'c'), QStringLiteral("a&amp;&lt;b&gt;&apos;&quot;c"));
    // Characters that a sheet name may not contain are removed. If nothing is left, a default name
    // takes over, and the result is cut to the 31 characters a sheet name may have.
    EXPECT_EQ(ValidSheetName(QStringLiteral("Q1/2024: [sales]*?")), QStringLiteral("Q12024 sales"));
    EXPECT_EQ(ValidSheetName(QStringLiteral("[]")), QStringLiteral("Sheet1"));
    EXPECT_EQ(ValidSheetName(QString(40, u'x')).size(), 31);
    for (const char* yes : {"1", "-12.50", "+3e5", ".5", "7.", "1E-3"})
        EXPECT_TRUE(IsXLSXPlainNumber(QString::fromLatin1(yes))) << yes;
    // Stricter than the rule of the older spreadsheet filter: thousands commas and trailing blanks
    // are refused, so such texts stay text.
    for (const char* no : {"", "1,234", "-", "1e", "12 ", "¥5", "0x10", "1.2.3"})
        EXPECT_FALSE(IsXLSXPlainNumber(QString::fromUtf8(no))) << no;
}

TEST(XlsxFilter, CellsRowsAndStylesAsASpreadsheetReadsThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // A global that the filter reads for the sheet's title. It is set back after Finish so that
    // later tests get the default name.
    QRXLSXUnit::WorkSheetname = QString::fromUtf16(u"請求/一覧");
    TQRXLSXDocumentFilter xlsx(path);
    TFont bold;
    bold.SetName(QStringLiteral("IPAGothic"));
    bold.SetSize(14);
    bold.SetStyle(TFontStyles() << fsBold);
    bold.SetColor(clRed);
    xlsx.Start(2100, 2970, nullptr);
    // Ends a page without any cells. It must not use up a row, and the title on the next page is
    // indeed expected in row 1.
    xlsx.EndPage();
    xlsx.NewPage();
    TExportInfoRec title = cell(100, 50.7, 1, QString::fromUtf16(u"御請求書 <A&B>"));
    title.Font = &bold;
    title.BGColor = clYellow;
    title.Alignment = taCenter;
    // Sent before the title although it lies below it and to the right: cells are arranged by
    // height and column, not by the order they arrive in.
    xlsx.TextOutRec(cell(500, 120, 3, QStringLiteral("1,234"), exptNumeric));
    xlsx.TextOutRec(title);
    // 120.9 and the 120 of the record above share row 2, as differences within one unit don't
    // start a new row.
    TExportInfoRec amount = cell(300, 120.9, 2, QStringLiteral("12.5"), exptNumeric);
    amount.XLNumFormat = nfDate1;
    amount.Alignment = taRightJustify;
    xlsx.TextOutRec(amount);
    // A record with column 0 has no place in the workbook; its text must be missing from the cells
    // read back.
    xlsx.TextOutRec(cell(100, 120, 0, QStringLiteral("no column")));
    xlsx.EndPage();
    xlsx.NewPage();
    // The height of 10 is less than any on the page before, yet the cell goes to row 3, because
    // rows continue from page to page.
    xlsx.TextOutRec(cell(100, 10, 1, QStringLiteral("=1+2"), exptFormula));
    xlsx.EndPage();
    xlsx.Finish();
    QRXLSXUnit::WorkSheetname = QStringLiteral("Untitled Sheet");

    const QJsonObject book = readWorkbook(path);
    EXPECT_EQ(book[u"entries"_qs].toVariant().toStringList(),
              (QStringList{u"[Content_Types].xml"_qs, u"_rels/.rels"_qs, u"xl/_rels/workbook.xml.rels"_qs,
                           u"xl/workbook.xml"_qs, u"xl/styles.xml"_qs, u"xl/worksheets/sheet.xml"_qs}));
    // Python's testzip returns None if every entry's checksum is right, and None arrives as null.
    EXPECT_TRUE(book[u"bad"_qs].isNull());
    EXPECT_EQ(book[u"title"_qs].toString(), QString::fromUtf16(u"請求一覧"));
    const QJsonObject cells = book[u"cells"_qs].toObject();
    // One empty margin column shifts everything: record column 1 is B, 2 is C and 3 is D. The keys
    // come sorted by name, not by row.
    EXPECT_EQ(cells.keys(), (QStringList{u"B1"_qs, u"B3"_qs, u"C2"_qs, u"D2"_qs})) << "margin column A";
    const QJsonObject t = cells[u"B1"_qs].toObject();
    EXPECT_EQ(t[u"v"_qs].toString(), QString::fromUtf16(u"御請求書 <A&B>"));
    EXPECT_EQ(t[u"font"_qs].toString(), u"IPAGothic"_qs);
    EXPECT_EQ(t[u"size"_qs].toDouble(), 14);
    EXPECT_TRUE(t[u"bold"_qs].toBool());
    EXPECT_EQ(t[u"color"_qs].toString(), u"FFFF0000"_qs);
    EXPECT_EQ(t[u"fill"_qs].toString(), u"FFFFFF00"_qs);
    EXPECT_EQ(t[u"align"_qs].toString(), u"center"_qs);
    const QJsonObject n = cells[u"C2"_qs].toObject();
    // The serial number 12 is the twelfth day of 1900 and the half is noon, so the number is
    // stored as 12.5 and only its format makes it a date.
    EXPECT_EQ(n[u"v"_qs].toString(), u"1900-01-12 12:00:00"_qs) << "12.5 as a date";
    EXPECT_EQ(n[u"fmt"_qs].toString(), u"mm-dd-yy"_qs) << "built-in date format 14";
    EXPECT_EQ(n[u"align"_qs].toString(), u"right"_qs);
    EXPECT_TRUE(n[u"fill"_qs].isNull());
    // Marked as numeric, but the comma keeps it from being a plain number, so it is stored as
    // text.
    EXPECT_EQ(cells[u"D2"_qs].toObject()[u"v"_qs].toString(), u"1,234"_qs);
    EXPECT_EQ(cells[u"B3"_qs].toObject()[u"v"_qs].toString(), u"=1+2"_qs);

    QByteArray out;
    for (const char* part : {"xl/styles.xml", "xl/worksheets/sheet.xml", "xl/workbook.xml"}) {
        ASSERT_EQ(testsupport::runProgram(u"/usr/bin/python3"_qs,
                      {u"-c"_qs, u"import sys,zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"_qs,
                       path, QString::fromLatin1(part)}, &out), 0);
        // The raw bytes are checked here because a reader accepts a part with or without the byte
        // order mark and the line ends.
        EXPECT_TRUE(out.startsWith("\xEF\xBB\xBF<?xml")) << part;
        EXPECT_TRUE(out.contains("\r\n")) << part;
    }
}

TEST(XlsxFilter, EmptyRunsDuplicatesAndFailures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    {
        TQRXLSXDocumentFilter xlsx(path);
        // A run without pages still has to produce a workbook that opens.
        exporttest::Run(xlsx, {});
    }
    EXPECT_TRUE(readWorkbook(path)[u"cells"_qs].toObject().isEmpty()) << "an empty sheet";

    testsupport::writeFile(path, "older");
    {
        // Takes the message boxes shown while it is in scope, so the run doesn't wait for a user
        // and the text can be checked.
        TMessageBoxScript script;
        TQRXLSXDocumentFilter xlsx(path);
        // Heights 100 and 100.4 fall into one row, and both records ask for column 2, so two texts
        // claim one cell. The filter reports this with a message box instead of keeping one of
        // them.
        exporttest::Run(xlsx, {{{100, 100, u"a"_qs, taLeftJustify, 2}, {200, 100.4, u"b"_qs, taLeftJustify, 2}}});
        ASSERT_EQ(script.Boxes().size(), 1u);
        EXPECT_TRUE(script.Boxes()[0].Text.startsWith(u"Duplicate cell reference detected"_qs));
    }
    // The older content survives, so a failed export must not touch the target before the new
    // workbook is complete.
    EXPECT_EQ(testsupport::readFile(path), QByteArray("older"));

    // A folder that doesn't exist and a path that is itself a folder: the cells are accepted, and
    // the error comes only from Finish.
    for (const QString& bad : {dir.filePath(u"missing/book.xlsx"_qs), dir.path()}) {
        TQRXLSXDocumentFilter xlsx(bad);
        xlsx.Start(2100, 2970, nullptr);
        xlsx.TextOutRec(cell(1, 1, 1, u"x"_qs));
        EXPECT_THROW(xlsx.Finish(), EInOutError) << bad.toStdString();
    }
    // The one file is the older workbook; both failed attempts had to remove whatever they had
    // begun.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary files left";
}

TEST(XlsxFilter, PreviewMarkMarginAndFilterOwnStyles)
{
    QTemporaryDir dir;
    // The margin is global. Building a filter resets it to 1 unless the file name starts with +++,
    // in which case the mark is stripped and the margin stays.
    QRXLSXUnit::SheetLeftMargin = 3;
    // The mark in the middle of a name is an ordinary part of it and must be left there.
    const QString plain = dir.filePath(u"a+++b.xlsx"_qs);
    TQRXLSXDocumentFilter running(u"+++"_qs + dir.filePath(u"p.xlsx"_qs));
    EXPECT_EQ(running.FFilename, dir.filePath(u"p.xlsx"_qs));
    EXPECT_EQ(QRXLSXUnit::SheetLeftMargin, 3);
    running.Start(2100, 2970, nullptr);
    TFont italic;
    italic.SetName(u"IPAMincho"_qs);
    italic.SetStyle(TFontStyles() << fsItalic);
    TExportInfoRec r = cell(1, 1, 1, u"x"_qs);
    r.Font = &italic;
    running.TextOutRec(r);
    {
        // Created while the first filter is between Start and Finish. It resets the global margin
        // but must not disturb the styles the first one has collected, which the font check at the
        // end confirms.
        TQRXLSXDocumentFilter other(plain);  // as the registry makes one to ask its name
        EXPECT_EQ(other.FFilename, plain);
    }
    EXPECT_EQ(QRXLSXUnit::SheetLeftMargin, 1);
    // Set again after the reset, so the margin is 3 both when the record is taken and when Finish
    // writes. Column 1 then lands in D, three columns after A. The value stays behind after this
    // test, until the next filter with an unmarked name is built.
    QRXLSXUnit::SheetLeftMargin = 3;
    running.Finish();
    const QJsonObject c = readWorkbook(dir.filePath(u"p.xlsx"_qs))[u"cells"_qs].toObject()[u"D1"_qs].toObject();
    EXPECT_EQ(c[u"font"_qs].toString(), u"IPAMincho"_qs);
}

// LibreOffice Calc reads the cells, row by row.
TEST(XlsxFilter, SpreadsheetProgramReadsTheCells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    {
        TQRXLSXDocumentFilter xlsx(path);
        xlsx.Start(2100, 2970, nullptr);
        xlsx.TextOutRec(cell(100, 10, 1, QString::fromUtf16(u"品目\"ソ\"")));
        xlsx.TextOutRec(cell(300, 10, 2, QStringLiteral("1250"), exptNumeric));
        xlsx.TextOutRec(cell(100, 20, 1, QStringLiteral("1,234"), exptNumeric));
        // With the margin column, the 1250 above is in C1, so the formula must give 2500.
        xlsx.TextOutRec(cell(300, 20, 2, QStringLiteral("=C1*2"), exptFormula));
        xlsx.Finish();
    }
    bool skipped = false;
    const QByteArray csv = exporttest::LibreOfficeConvert(path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("csv"), &skipped);
    if (skipped)
        GTEST_SKIP() << "LibreOffice Calc (libreoffice-calc-nogui) is not installed";
    // Every line starts with a comma because margin column A is empty. Quotes inside a text are
    // doubled, and 1,234 comes back quoted since it was stored as text.
    EXPECT_EQ(QString::fromUtf8(csv).split(QStringLiteral("\n"), Qt::SkipEmptyParts),
              (QStringList{QString::fromUtf16(u",\"品目\"\"ソ\"\"\",1250"), QStringLiteral(",\"1,234\",2500")}));
}

// A drawn grid under a label in a whole report run: the engine recognises the workbook filter,
// so the label's text and one cell per grid cell arrive as cell records in their columns, with
// the header row's colour, numbers as numbers, and the grid's rows after the label's.
TEST(XlsxFilter, ADrawnGridGivesOneCellPerGridCell)
{
    // Declared first so that it is in force for the whole run of the report.
    ScopedFakePrinters none;
    TForm form(nullptr);
    auto* report = new TRororAvu(&form);
    report->SetParent(&form);
    report->SetUnits(TQRUnit::MM);
    report->ShowProgress = false;
    int records = 0;
    // True on the first call and false afterwards, so the report has exactly one record.
    report->OnNeedData = [&](TObject*, bool& more) { more = records++ < 1; };
    TQRBand* title = report->CreateBand(rbTitle);
    // 30 mm high, enough for the grid, which begins at 10 and is 12 high.
    title->Size()->SetValue(TQRBandValue::Length, 30);
    auto* label = new TQRLabel(&form);
    label->SetParent(title);
    label->SetCaption(QString::fromUtf16(u"御請求書"));
    label->Size()->SetValue(TQRSizeValue::Left, 20);
    label->Size()->SetValue(TQRSizeValue::Top, 1);
    // The label and the grid both start at column 1, which is B after the margin. The grid's
    // further columns follow as C and D.
    label->XLColumn = 1;
    auto* grid = new TQRPGrid(&form);
    grid->SetParent(title);
    grid->Size()->SetValue(TQRSizeValue::Left, 20);
    grid->Size()->SetValue(TQRSizeValue::Top, 10);
    grid->Size()->SetValue(TQRSizeValue::Width, 90);
    grid->Size()->SetValue(TQRSizeValue::Height, 12);
    grid->SetColumns(3);
    grid->SetRows(2);
    grid->XLColumn = 1;
    grid->SetFirstRowColor(clYellow);
    const char16_t* texts[2][3] = {{u"品目", u"数量", u"金額"}, {u"ペン", u"3", u"1200"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cells takes the column first and then the row, the reverse of the order in the texts
            // array.
            TQRPGridCell* cell = grid->Cells(c, r);
            cell->Caption = QString::fromUtf16(texts[r][c]);
            // Only the quantity and the amount are numbers; the header row and the item name stay
            // text.
            if (r == 1 && c > 0)
                cell->ExportType = exptNumeric;
        }
    grid->Cells(2, 1)->HorizAlignment = haRight;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.xlsx"));
    {
        TQRXLSXDocumentFilter xlsx(path);
        report->ExportToFilter(&xlsx);
    }
    const QJsonObject cells = readWorkbook(path)[u"cells"_qs].toObject();
    // The label takes row 1 alone and the grid rows 2 and 3, so C1 and D1 are missing. That makes
    // 1 + 2 * 3 = 7 cells.
    EXPECT_EQ(cells.keys(), (QStringList{u"B1"_qs, u"B2"_qs, u"B3"_qs, u"C2"_qs, u"C3"_qs, u"D2"_qs, u"D3"_qs}));
    EXPECT_EQ(cells[u"B1"_qs].toObject()[u"v"_qs].toString(), QString::fromUtf16(u"御請求書"));
    EXPECT_EQ(cells[u"B2"_qs].toObject()[u"v"_qs].toString(), QString::fromUtf16(u"品目"));
    EXPECT_EQ(cells[u"D2"_qs].toObject()[u"fill"_qs].toString(), u"FFFFFF00"_qs);
    // The colour belongs to the first grid row only; the row below has no fill.
    EXPECT_TRUE(cells[u"B3"_qs].toObject()[u"fill"_qs].isNull());
    EXPECT_EQ(cells[u"C3"_qs].toObject()[u"v"_qs].toDouble(), 3);
    EXPECT_EQ(cells[u"D3"_qs].toObject()[u"v"_qs].toDouble(), 1200);
    EXPECT_EQ(cells[u"D3"_qs].toObject()[u"align"_qs].toString(), u"right"_qs);
}
