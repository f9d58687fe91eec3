// Drives an export filter through the calls of a report run, and reads what it wrote with
// independent readers (Python's csv module and xlrd).
#pragma once

#include "report/device/QRExportFilter.h"

#include "tests/common/LibreOffice.h"
#include "tests/common/TestSupport.h"

#include "platform/graphics/GraphicsObjects.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace exporttest {

// One text as a control prints it: anchor and top in 0.1 mm.
struct Text {
    Extended x;
    Extended y;
    QString text;
    TAlignment alignment = taLeftJustify;
    int column = 0;       // when set, the text goes as a record carrying this column
};
using Page = std::vector<Text>;

// A 10-point Gothic font, as a report's font.
inline TFont& ReportFont()
{
    static TFont font;
    font.SetName(QStringLiteral("IPAGothic"));
    font.SetSize(10);
    return font;
}

// The pages' calls from an open filter: EndPage before each page, NewPage, the texts.
inline void SendPages(TQRExportFilter& filter, const std::vector<Page>& pages)
{
    for (const Page& page : pages) {
        filter.EndPage();
        filter.NewPage();
        for (const Text& t : page) {
            if (t.column > 0) {
                TExportInfoRec rec;
                rec.Xpos = t.x;
                rec.Ypos = t.y;
                rec.Font = &ReportFont();
                rec.Alignment = t.alignment;
                rec.Text = t.text;
                rec.Column = t.column;
                filter.TextOutRec(rec);
            } else {
                filter.TextOut(t.x, t.y, &ReportFont(), clWhite, t.alignment, t.text);
            }
        }
    }
}

// A whole run on A4: Start, the pages, the last EndPage, Finish.
inline void Run(TQRExportFilter& filter, const std::vector<Page>& pages, TFont* font = &ReportFont())
{
    filter.Start(2100, 2970, font);
    SendPages(filter, pages);
    filter.EndPage();
    filter.Finish();
}

// Start on A4 with `path`, a file that cannot be made, stops with an error that names the file
// and leaves the filter closed.
inline void ExpectStartNamesUnwritableFile(TQRExportFilter& filter, const QString& path)
{
    try {
        filter.Start(2100, 2970, &ReportFont());
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(path)) << e.Message.toStdString();
    }
    EXPECT_FALSE(filter.FActive);
}

// What a Python snippet prints as JSON about the file; the test fails when Python does.
inline QJsonDocument PythonJson(const QString& code, const QStringList& args)
{
    QByteArray out;
    const int rc = testsupport::runProgram(
        QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), code} + args, &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    return QJsonDocument::fromJson(out);
}

// The rows of a CSV file as Python's csv module reads them in the encoding.
inline std::vector<QStringList> ReadCsv(const QString& path, const char* encoding)
{
    const QJsonDocument doc = PythonJson(
        QStringLiteral("import csv, json, sys\n"
                       "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                       "    print(json.dumps(list(csv.reader(f))))"),
        {path, QString::fromLatin1(encoding)});
    std::vector<QStringList> rows;
    for (const QJsonValue& row : doc.array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows.push_back(cells);
    }
    return rows;
}

// A cell as xlrd reads it: "row,col:type:value" with type "n" (number) or "s" (text), after
// "rows,columns". xlrd stops sheets of this record kind at 16,384 rows (the oldest spreadsheet
// programs' limit); `allRows` lifts that cap for sheets that go further.
inline QStringList ReadXls(const QString& path, bool allRows = false)
{
    const QJsonDocument doc = PythonJson(
        QStringLiteral("import json, sys, xlrd, xlrd.sheet\n"
                       "if sys.argv[2] == '1':\n"
                       "    init = xlrd.sheet.Sheet.__init__\n"
                       "    def lifted(self, *args, **kwargs):\n"
                       "        init(self, *args, **kwargs)\n"
                       "        self.utter_max_rows = 65536\n"
                       "    xlrd.sheet.Sheet.__init__ = lifted\n"
                       "book = xlrd.open_workbook(sys.argv[1])\n"
                       "sheet = book.sheet_by_index(0)\n"
                       "cells = ['%d,%d' % (sheet.nrows, sheet.ncols)]\n"
                       "for r in range(sheet.nrows):\n"
                       "    for c in range(sheet.ncols):\n"
                       "        cell = sheet.cell(r, c)\n"
                       "        if cell.ctype == xlrd.XL_CELL_NUMBER:\n"
                       "            cells.append('%d,%d:n:%r' % (r, c, cell.value))\n"
                       "        elif cell.ctype == xlrd.XL_CELL_TEXT:\n"
                       "            cells.append('%d,%d:s:%s' % (r, c, cell.value))\n"
                       "print(json.dumps(cells))"),
        {path, allRows ? QStringLiteral("1") : QStringLiteral("0")});
    QStringList cells;
    for (const QJsonValue& cell : doc.array())
        cells << cell.toString();
    return cells;
}

// Converts files with LibreOffice in one start, in a profile of this conversion's own, and answers
// the converted files' bytes in order; empty with `skipped` set when LibreOffice is not
// installed.
inline std::vector<QByteArray> LibreOfficeConvertAll(const QStringList& paths, const QString& target,
                                                     const QString& extension, bool* skipped)
{
    *skipped = testsupport::LibreOfficeProgramFolder().isEmpty();
    if (*skipped)
        return {};
    QTemporaryDir work;
    QByteArray out;
    const int rc = testsupport::LibreOfficeConvert(paths, target, work.path(), work.filePath(QStringLiteral("profile")), &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    std::vector<QByteArray> results;
    for (const QString& path : paths) {
        const QString converted = work.filePath(QFileInfo(path).completeBaseName() + u'.' + extension);
        EXPECT_TRUE(QFile::exists(converted)) << out.toStdString();
        results.push_back(testsupport::readFile(converted));
    }
    return results;
}

// One file converted as LibreOfficeConvertAll does.
inline QByteArray LibreOfficeConvert(const QString& path, const QString& target, const QString& extension, bool* skipped)
{
    const std::vector<QByteArray> results = LibreOfficeConvertAll({path}, target, extension, skipped);
    return results.empty() ? QByteArray() : results.front();
}

} // namespace exporttest
