// The plain-text filter: texts placed in a grid of characters, right-justified ones ending at
// their anchor, later texts overwriting earlier ones, empty lines left out, long pages kept
// whole, and each encoding's bytes.
#include "ExportRun.h"

#include "report/export/QRExportSettings.h"
#include "report/export/text/QRAsciiExportFilter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using exporttest::Page;

// A 10-point character cell: 1.7 characters across and one line down per cell.
constexpr Extended kCell = 35.277777777777778;
// Columns count from 1: a text at columnX(1), about 20.75 units, starts its line with no blank
// before it. Both helpers hold only for 10-point cells, so a test with another font size has to
// work out its own.
Extended columnX(Extended c) { return c * kCell / 1.7; }
Extended lineY(Extended r) { return r * kCell; }

// Runs the pages through a fresh filter and returns the whole file decoded. The file has to be
// read before `dir` goes out of scope, because QTemporaryDir then deletes the folder.
QString exportText(const std::vector<Page>& pages, TFont* font = &exporttest::ReportFont())
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    TQRAsciiExportFilter filter(path);
    exporttest::Run(filter, pages, font);
    return AnsiToUnicode(testsupport::readFile(path));
}

} // namespace

TEST(TextFilter, NamesItself)
{
    // The braces matter: with round brackets this line would declare a function instead of a
    // filter.
    TQRAsciiExportFilter filter{QString()};
    EXPECT_EQ(filter.GetFilterName(), QStringLiteral("Text file"));
    EXPECT_EQ(filter.GetDescription(), QStringLiteral("Text export (ASCII) filter"));
    EXPECT_EQ(filter.GetExtension(), QStringLiteral("TXT"));
}

TEST(TextFilter, PlacesTextsOnAGridOfCharacters)
{
    // "1,234" takes columns 45 to 49 and "x" stands at 50, the anchor of both, which leaves 44
    // blanks. In the third case "tail" leaves one blank at column 1 and "ab" needs two places
    // before it, so the line grows at its front.
    const QString spaces44(44, u' ');
    const struct {
        const char* what;
        Page page;
        QString file;
    } cases[] = {
        {"a right-justified text ends where a left one at the same anchor begins",
         {{columnX(50), lineY(1), "x"}, {columnX(50), lineY(1), "1,234", taRightJustify}},
         spaces44 + "1,234x\r\n"},
        {"a text over another overwrites as many characters as it has",
         {{columnX(1), lineY(0), "ABCDEFGH"}, {columnX(3), lineY(0), "xy"}},
         "ABxyEFGH\r\n"},
        {"a text reaching left of the line's start goes in front",
         {{columnX(2), lineY(0), "tail"}, {columnX(1), lineY(0), "ab", taRightJustify}},
         "ab tail\r\n"},
        {"empty lines leave no trace; a line half-way down rounds down the page",
         {{columnX(1), lineY(5), "five"}, {columnX(1), lineY(1.5), "two"}},
         "two\r\nfive\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportText({c.page}), c.file) << c.what;
    // Pages follow each other without a separator.
    EXPECT_EQ(
        exportText({{{columnX(1), lineY(1), "p1"}}, {{columnX(1), lineY(1), "p2"}}}), QStringLiteral("p1\r\np2\r\n"));
}

TEST(TextFilter, ALongPageKeepsEveryLineWithASmallFont)
{
    // 4-point cells make a page of 210 lines; a text on line 400 (below the paper) is kept too.
    TFont small;
    small.SetName(QStringLiteral("IPAGothic"));
    small.SetSize(4);
    const Extended cell = 4 * 3.5277777777777778;
    const QString file = exportText({{{1.0 / 1.7 * cell, 205 * cell, "205"}, {1.0 / 1.7 * cell, 400 * cell, "400"},
                                      {1.0 / 1.7 * cell, 3 * cell, "3"}}},
                                    &small);
    EXPECT_EQ(file, QStringLiteral("3\r\n205\r\n400\r\n"));
    // A font of no size counts as 10 points.
    TFont none;
    none.SetSize(0);
    EXPECT_EQ(exportText({{{columnX(1), lineY(2), "ok"}}}, &none), QStringLiteral("ok\r\n"));
}

TEST(TextFilter, EachEncodingsBytes)
{
    // The character before "A" is U+8ACB. Where an encoding has no form for it, "?" (3f) is
    // written; the two UTF-16 forms and UTF-8 begin with a byte order mark, and UTF-7 does not.
    const struct {
        TExportTextEncoding encoding;
        const char* hex;
    } cases[] = {
        {AnsiEncoding, "3f410d0a"},
        {ASCIIEncoding, "3f410d0a"},
        {BigEndianUnicodeEncoding, "feff8acb0041000d000a"},
        {DefaultEncoding, "90bf410d0a"},
        {UnicodeEncoding, "fffecb8a41000d000a00"},
        {UTF7Encoding, "2b6973732d410d0a"},  // +iss-A
        {UTF8Encoding, "efbbbfe8ab8b410d0a"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        // The encoding is a setting shared by all filters, so it is set before each export and put
        // back after the loop; otherwise later tests in the same process would write UTF-8.
        QRExportUnit::TextEncoding = c.encoding;
        const QString path = dir.filePath(QStringLiteral("e%1.txt").arg(int(c.encoding)));
        TQRAsciiExportFilter filter(path);
        exporttest::Run(filter, {{{columnX(1), lineY(0), QString::fromUtf16(u"請A")}}});
        EXPECT_EQ(testsupport::readFile(path).toHex(), QByteArray(c.hex)) << int(c.encoding);
    }
    QRExportUnit::TextEncoding = DefaultEncoding;
}

TEST(TextFilter, AFileThatCannotBeWrittenIsNamedAtStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/out.txt"));
    TQRAsciiExportFilter filter(path);
    exporttest::ExpectStartNamesUnwritableFile(filter, path);
}
