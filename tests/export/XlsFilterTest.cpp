// The spreadsheet filter: every file read back with xlrd (and LibreOffice where installed):
// numbers and labels by the numeric rule, Japanese labels, pages and reports continuing one
// sheet, column mode, the sheet's real extent, and a sheet that overflows stopping cleanly.
#include "ExportRun.h"
#include "tests/common/LibreOffice.h"

#include "report/export/QRExportSettings.h"
#include "report/export/text/QRCommaSeparatedFilter.h"
#include "report/export/text/QRXLSFilter.h"

#include "report/core/RororAvu.h"
#include "report/expr/QREnvironment.h"
#include "report/preview/QRProgress.h"

#include "platform/gui/Forms.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>

namespace {

using exporttest::Page;
using exporttest::Text;

// A report whose environment is prepared, as during a run.
struct PreparedReport {
    TRororAvu report;
    // The environment must be prepared before its values can be read, and the destructor undoes it
    // even when an assertion leaves the test early.
    PreparedReport() { report.Functions()->Prepare(); }
    ~PreparedReport() { report.Functions()->Unprepare(); }
    // The next free sheet row, which the filter keeps in the report's environment so that it
    // carries over from page to page.
    int globRow() { return report.Functions()->Value(XLGlobRowName).intResult; }
};

// One text per line in column 1.
Page column(const QStringList& texts, Extended top = 100)
{
    // Lines are 60 units apart: with the default top they lie at 100, 160, 220 and so on, far
    // enough apart to give a row each.
    Page page;
    for (int i = 0; i < texts.size(); ++i)
        page.push_back({100, top + 60 * i, texts[i]});
    return page;
}

// Column mode is a global flag that outlives the filter that set it. Clearing it in a destructor
// keeps later tests out of column mode even if an assertion returns early.
struct ColumnModeScope {
    ~ColumnModeScope() { QRExportUnit::UseXLColumns = false; }
};

} // namespace

TEST(XlsFilter, NamesItselfAndStreams)
{
    TQRXLSFilter filter{QString()};
    EXPECT_EQ(filter.GetFilterName(), QStringLiteral("Excel spreadsheet"));
    EXPECT_EQ(filter.GetDescription(), QStringLiteral("Excel file format"));
    EXPECT_EQ(filter.GetExtension(), QStringLiteral("XLS"));
    EXPECT_TRUE(filter.GetStreaming());
}

TEST(XlsFilter, NumbersAndLabelsFollowTheNumericRule)
{
    // Commas are dropped wherever they stand, so 1,2,3.5 reads as 123.5, and surrounding blanks
    // don't matter. Text that isn't a complete number (a lone sign, an exponent without digits,
    // two points, a currency sign) becomes a label with its text unchanged.
    const struct {
        const char* text;
        const char* cell;  // type and value as xlrd reads them
    } cases[] = {
        {"1,234", "n:1234.0"},   {"-5", "n:-5.0"},        {"1.5E3", "n:1500.0"},  {"+2.5e-1", "n:0.25"},
        {" 7 ", "n:7.0"},        {"0.125", "n:0.125"},    {"12abc", "s:12abc"},   {"1.2.3", "s:1.2.3"},
        {"E5", "s:E5"},          {"-", "s:-"},            {"1E", "s:1E"},         {"1,2,3.5", "n:123.5"},
        {"￥1,000", "s:￥1,000"},
    };
    // The predicate is looser than the final outcome: a lone minus passes it, yet the table above
    // expects a label for that same text. A caller can't take a true result as proof that the text
    // converts.
    EXPECT_TRUE(IsXLSNumeric(QStringLiteral("-")));
    EXPECT_TRUE(IsXLSNumeric(QStringLiteral("1e+5")));
    EXPECT_FALSE(IsXLSNumeric(QStringLiteral("  ")));
    EXPECT_FALSE(IsXLSNumeric(QStringLiteral("1e5.5e")));

    QStringList texts;
    QStringList expected;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        texts << QString::fromUtf8(cases[i].text);
        // Each text sits in its own row of column 0, so the expected entry is "row,0:" followed by
        // type and value.
        expected << QStringLiteral("%1,0:").arg(i) + QString::fromUtf8(cases[i].cell);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("numbers.xls"));
    TQRXLSFilter filter(path);
    exporttest::Run(filter, {column(texts)});
    // The reader's first entry is the sheet's extent as rows and columns, here 13,1; the cells
    // follow in row order.
    EXPECT_EQ(exporttest::ReadXls(path), QStringList{QStringLiteral("%1,1").arg(texts.size())} + expected);
}

TEST(XlsFilter, JapaneseLabelsInCodePage932WithinTheirLength)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.xls"));
    // In code page 932 the text takes 1 + 200 * 2 = 401 bytes, too long for a label whose length
    // is held in one byte. With the leading single-byte letter, 127 characters make 1 + 254 = 255
    // bytes, so the cut falls exactly between two characters.
    const QString kanji200 = QString(200, QChar(0x8ACB));  // 請, two bytes each
    TQRXLSFilter filter(path);
    exporttest::Run(filter, {{{100, 100, QString::fromUtf16(u"請求書")}, {900, 100, QStringLiteral("a") + kanji200},
                              {100, 160, QString::fromUtf16(u"ｶﾅ①")}}});
    const QStringList cells = exporttest::ReadXls(path);
    EXPECT_EQ(cells,
        (QStringList{QStringLiteral("2,2"), QString::fromUtf16(u"0,0:s:請求書"),
            QStringLiteral("0,1:s:a") + kanji200.left(127), QString::fromUtf16(u"1,0:s:ｶﾅ①")}));

    const QByteArray bytes = testsupport::readFile(path);
    // BOF of a worksheet, code page 932, the extent of the cells written, then the cells.
    EXPECT_EQ(bytes.left(22).toHex(), QByteArray("0900040000001000" "42000200a403" "0000080000000200" "0000"
                                                  "0200").left(44));
    // The length before the text counts bytes, not characters: three kanji give 6, and with the 8
    // bytes in front of them the record holds 14, which is 0x0e.
    const QByteArray label = QByteArray::fromHex("04000e00") + QByteArray(4, '\0') + QByteArray(3, '\0') + '\x06' +
                             UnicodeToAnsi(QString::fromUtf16(u"請求書"));
    EXPECT_TRUE(bytes.contains(label)) << "a LABEL of 8 + 6 bytes";
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("0a000000")));
}

TEST(XlsFilter, PagesOfAReportContinueOneSheet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.xls"));
    PreparedReport owner;
    TQRProgressForm progress(nullptr);
    TQRPrinter device(&owner.report);
    // Connects the progress form to the printer, which is how the filter's message gets to the
    // caption checked below.
    device.SetClient(&progress);
    owner.report.SetQRPrinter(&device);

    TQRXLSFilter filter(path);
    // The filter finds the row counter through its owner's environment, so the owner is set before
    // Start, which resets the counter to 0.
    filter.FOwner = &owner.report;
    filter.Start(2100, 2970, &exporttest::ReportFont());
    EXPECT_EQ(owner.globRow(), 0);
    exporttest::SendPages(filter, {column({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})});
    filter.EndPage();
    // The counter moves once the page has ended: three lines make three rows.
    EXPECT_EQ(owner.globRow(), 3);
    EXPECT_EQ(progress.Caption(), QStringLiteral("Writing XLS file..."));
    filter.NewPage();
    // This page begins at 500 rather than 100. Positions only put texts in order within a page, so
    // d still lands directly below c, in row 3.
    for (const Text& t : column({QStringLiteral("d"), QStringLiteral("e")}, 500))
        filter.TextOut(t.x, t.y, &exporttest::ReportFont(), clWhite, t.alignment, t.text);
    filter.EndPage();
    EXPECT_EQ(owner.globRow(), 5);
    filter.Finish();
    // The printer is a local declared after the report and so destroyed before it; detaching it
    // keeps the report from holding a pointer to a dead object.
    owner.report.SetQRPrinter(nullptr);

    EXPECT_EQ(exporttest::ReadXls(path), (QStringList{"5,1", "0,0:s:a", "1,0:s:b", "2,0:s:c", "3,0:s:d", "4,0:s:e"}));
    // The extent written at the close: rows 0-4, column 0.
    EXPECT_EQ(testsupport::readFile(path).mid(14, 12).toHex(), QByteArray("000008000000050000000100"));
}

TEST(XlsFilter, ConcatenatedReportsShareOneSheet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.xls"));
    PreparedReport first, second;
    TQRXLSFilter filter(path);
    // With this set, the Finish inside each run leaves the file open, and EndConcat closes it.
    // Leaving out EndConcat would leave the file unfinished.
    filter.Concatenating = true;
    filter.FOwner = &first.report;
    exporttest::Run(filter, {column({QStringLiteral("1"), QStringLiteral("2")}), column({QStringLiteral("3")})});
    EXPECT_TRUE(filter.FActive) << "the file stays open for the next report";
    // The second report has its own environment, with a row counter of its own. The expected cells
    // show that its first text still goes to row 3, below the three rows of the first report.
    filter.FOwner = &second.report;
    exporttest::Run(filter, {column({QString::fromUtf16(u"次"), QStringLiteral("5")})});
    filter.EndConcat();
    EXPECT_FALSE(filter.FActive);
    EXPECT_EQ(exporttest::ReadXls(path),
        (QStringList{"5,1", "0,0:n:1.0", "1,0:n:2.0", "2,0:n:3.0", QString::fromUtf16(u"3,0:s:次"), "4,0:n:5.0"}));
}

TEST(XlsFilter, ALaterMemberOfACompositeReportContinuesBelowTheFirst)
{
    // One Start and one Finish for all members; the later member's environment has no sheet row.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("composite.xls"));
    PreparedReport first, second;
    TQRXLSFilter filter(path);
    filter.FOwner = &first.report;
    filter.Start(2100, 2970, &exporttest::ReportFont());
    exporttest::SendPages(filter, {column({QStringLiteral("a"), QStringLiteral("b")})});
    // Only the owner changes between the members. The text c has the same place on the page as a,
    // so it would overwrite row 0 if the row were taken from the new owner's environment alone.
    filter.FOwner = &second.report;
    exporttest::SendPages(filter, {column({QStringLiteral("c")})});
    filter.EndPage();
    filter.Finish();
    EXPECT_EQ(exporttest::ReadXls(path), (QStringList{"3,1", "0,0:s:a", "1,0:s:b", "2,0:s:c"}));
}

TEST(XlsFilter, ColumnModeTakesTheControlsColumnsElsePositions)
{
    // Declared first and therefore destroyed last, after the filter that switches the global flag
    // on.
    ColumnModeScope scope;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("columns.xls"));
    TQRXLSFilter filter(path);
    filter.setUseXLCols(true);
    EXPECT_TRUE(QRExportUnit::UseXLColumns);
    // Records carry their columns, whatever their places; the last text of a cell wins.
    const Page records = {{900, 100, "x3", taLeftJustify, 3}, {100, 100, "x1", taLeftJustify, 1},
                          {100, 100, "x1 again", taLeftJustify, 1}, {500, 300, "y2", taLeftJustify, 2}};
    // Texts without columns (all the engine sends through TextOut) keep their places.
    const Page plain = {{100, 100, "p1"}, {700, 100, "p2"}};
    // The plain page follows in row 2, where its two texts take columns 0 and 1 from their
    // left-to-right order.
    exporttest::Run(filter, {records, plain});
    EXPECT_EQ(exporttest::ReadXls(path),
        (QStringList{"3,3", "0,0:s:x1 again", "0,2:s:x3", "1,1:s:y2", "2,0:s:p1", "2,1:s:p2"}));
}

TEST(XlsFilter, ASheetThatOverflowsStopsWithAnErrorAndStaysReadable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.xls"));
    Page page;
    // One line more than the sheet takes. Each text is its own row number, so the last cell read
    // back shows directly where writing stopped.
    for (int i = 0; i < 65536; ++i)
        page.push_back({100, 100 + 10.0 * i, QString::number(i)});
    TQRXLSFilter filter(path);
    filter.Start(2100, 2970, &exporttest::ReportFont());
    exporttest::SendPages(filter, {page});
    try {
        filter.EndPage();
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The message must name both the file and the number of rows.
        EXPECT_TRUE(e.Message.contains(path) && e.Message.contains(QStringLiteral("65536"))) << e.Message.toStdString();
    }
    // The export is still finished after the error. That closes the file, and what was written
    // before the overflow has to be readable.
    filter.Finish();
    const QStringList cells = exporttest::ReadXls(path, true);
    ASSERT_FALSE(cells.isEmpty());
    // Rows 0 to 65534 are 65535 rows, and the last holds 65534; the line numbered 65535 is the one
    // left out.
    EXPECT_EQ(cells.first(), QStringLiteral("65535,1"));
    EXPECT_EQ(cells.last(), QStringLiteral("65534,0:n:65534.0"));
}

TEST(XlsFilter, AColumnPastTheLastStopsTheExport)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.xls"));
    Page page;
    // 257 texts side by side, while the sheet has 256 columns (0 to 255). The last one, c256, has
    // no column to go to.
    for (int i = 0; i < 257; ++i)
        page.push_back({100 + 10.0 * i, 100, QStringLiteral("c%1").arg(i)});
    // A text in the next row, to show that the error ends the page: it must not appear in the
    // file.
    page.push_back({100, 200, QStringLiteral("below")});
    TQRXLSFilter filter(path);
    filter.Start(2100, 2970, &exporttest::ReportFont());
    exporttest::SendPages(filter, {page});
    EXPECT_THROW(filter.EndPage(), EQRError);
    filter.Finish();
    const QStringList cells = exporttest::ReadXls(path);
    // One entry for the extent and 256 cells. The row that failed keeps the cells written before
    // the error.
    ASSERT_EQ(cells.size(), 257);
    EXPECT_EQ(cells[0], QStringLiteral("1,256"));
    EXPECT_EQ(cells.last(), QStringLiteral("0,255:s:c255"));
}

TEST(XlsFilter, LibreOfficeReadsTheSameCells)
{
    // Decided before anything is written, so a machine without the program skips the test instead
    // of failing.
    if (testsupport::LibreOfficeProgramFolder().isEmpty())
        GTEST_SKIP() << "soffice is not installed (libreoffice-calc-nogui); the file was checked with xlrd only";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cells.xls"));
    TQRXLSFilter filter(path);
    exporttest::Run(filter, {{{100, 100, QString::fromUtf16(u"請求書")}, {600, 100, QStringLiteral("1,234")},
                              {100, 160, QStringLiteral("x")}, {600, 160, QStringLiteral("2.5")}}});
    QByteArray out;
    ASSERT_EQ(testsupport::LibreOfficeConvert({path}, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), dir.path(),
                                              dir.filePath(QStringLiteral("profile")), &out),
              0)
        << out.toStdString();
    // The text 1,234 comes back as 1234, which shows that it was stored as a number and not as a
    // label.
    EXPECT_EQ(QString::fromUtf8(testsupport::readFile(dir.filePath(QStringLiteral("cells.csv")))).trimmed(),
              QString::fromUtf16(u"請求書,1234\nx,2.5"));
}

TEST(XlsAndCsv, FilesAreTheSameUnderADecimalCommaLocale)
{
    // Comma and point swap their roles in German, so a conversion that followed the locale would
    // read or write these texts differently.
    const Page page = {
        {100, 100, QStringLiteral("1,234.5")}, {600, 100, QStringLiteral("-0.25")}, {100, 200, QStringLiteral("3E2")}};
    QTemporaryDir dir;
    // Writes the page through both filters under the current locale and returns the bytes of the
    // two files joined, so one comparison covers both.
    auto write = [&](const QString& tag) {
        TQRXLSFilter xls(dir.filePath(tag + QStringLiteral(".xls")));
        exporttest::Run(xls, {page});
        TQRCommaSeparatedFilter csv(dir.filePath(tag + QStringLiteral(".csv")));
        exporttest::Run(csv, {page});
        return testsupport::readFile(dir.filePath(tag + QStringLiteral(".xls"))) +
               testsupport::readFile(dir.filePath(tag + QStringLiteral(".csv")));
    };
    const QByteArray plain = write(QStringLiteral("c"));
    // Copied into a string because the buffer setlocale returns may be overwritten by the next
    // call.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // A failed call changes nothing, so skipping here needs no restoring.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated (tools/dev.sh test makes it)";
    const QLocale oldDefault;
    // The C library and Qt keep separate locales; both are switched, because number conversion can
    // go through either.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray german = write(QStringLiteral("de"));
    // Both locales are put back before the checks, so that a failing check can't leave German
    // settings to later tests.
    QLocale::setDefault(oldDefault);
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_TRUE(german == plain);
    // Equal bytes could still be equally wrong, so the values are read as well: 3E2 must arrive as
    // 300.
    EXPECT_EQ(exporttest::ReadXls(dir.filePath(QStringLiteral("de.xls"))),
        (QStringList{"2,2", "0,0:n:1234.5", "0,1:n:-0.25", "1,0:n:300.0"}));
}
