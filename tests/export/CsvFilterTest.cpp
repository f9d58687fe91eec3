// The CSV filter: fields read back by Python's csv module in each encoding, quotes and commas
// kept inside their fields, CR LF and each byte-order mark, the shared encoding setting.
#include "ExportRun.h"

#include "report/export/QRExportSettings.h"
#include "report/export/register/QRExportComponents.h"
#include "report/export/text/QRCommaSeparatedFilter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using exporttest::Page;

// Three columns; the middle cell of the second line is empty; quotes, commas and Japanese.
const std::vector<Page>& ThreeColumnPages()
{
    // Each entry is x, y and text. Equal y makes a line and x picks the column: 100, 600 or 1200.
    // The line at y 200 has nothing at 600, which must come out as an empty field. The second page
    // starts again at y 100 but has to follow as a new row.
    static const std::vector<Page> pages = {
        {{100, 100, QString::fromUtf16(u"品目")}, {600, 100, QStringLiteral("say \"hi\", then")},
            {1200, 100, QStringLiteral("1,234")}, {100, 200, QString::fromUtf16(u"請求書")},
            {1200, 200, QStringLiteral("5")}},
        {{100, 100, QString::fromUtf16(u"納品書 ①")}, {600, 100, QStringLiteral("a\"\"b")},
            {1200, 100, QStringLiteral("x")}},
    };
    return pages;
}

// The two pages read as one table: two rows from the first page and one from the second, with
// quotes in their plain, undoubled form.
const std::vector<QStringList> kExpectedRows = {
    {QString::fromUtf16(u"品目"), QStringLiteral("say \"hi\", then"), QStringLiteral("1,234")},
    {QString::fromUtf16(u"請求書"), QString(), QStringLiteral("5")},
    {QString::fromUtf16(u"納品書 ①"), QStringLiteral("a\"\"b"), QStringLiteral("x")},
};

// Puts the unit's encoding back after a test.
struct EncodingScope {
    // The encoding is shared by all filters, so a value left behind would reach later tests. A
    // destructor restores it even when an assertion returns early.
    ~EncodingScope() { QRExportUnit::TextEncoding = DefaultEncoding; }
};

} // namespace

TEST(CsvFilter, NamesItself)
{
    TQRCommaSeparatedFilter filter{QString()};
    EXPECT_EQ(filter.GetFilterName(), QStringLiteral("Comma Separated"));
    EXPECT_EQ(filter.GetDescription(), QStringLiteral("Comma separated text file"));
    EXPECT_EQ(filter.GetExtension(), QStringLiteral("CSV"));
    EXPECT_FALSE(filter.GetStreaming());
}

TEST(CsvFilter, PythonReadsEveryFieldInEachEncoding)
{
    EncodingScope scope;
    // Python's utf-8-sig drops the UTF-8 mark, and its utf-16 reads the byte order from the mark,
    // so one name serves both byte orders. The empty marks stand for encodings written without
    // one.
    const struct {
        TExportTextEncoding encoding;
        const char* pythonName;
        QByteArray mark;
    } cases[] = {
        {DefaultEncoding, "cp932", {}},
        {UTF8Encoding, "utf-8-sig", QByteArray("\xEF\xBB\xBF")},
        {UnicodeEncoding, "utf-16", QByteArray("\xFF\xFE")},
        {BigEndianUnicodeEncoding, "utf-16", QByteArray("\xFE\xFF")},
        {UTF7Encoding, "utf-7", {}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        QRExportUnit::TextEncoding = c.encoding;
        const QString path = dir.filePath(QStringLiteral("out%1.csv").arg(int(c.encoding)));
        TQRCommaSeparatedFilter filter(path);
        exporttest::Run(filter, ThreeColumnPages());
        const QByteArray bytes = testsupport::readFile(path);
        // The mark must stand at the start exactly once. Every text starts with an empty mark, so
        // the check for a second one is skipped there.
        EXPECT_TRUE(bytes.startsWith(c.mark) && (c.mark.isEmpty() || !bytes.mid(c.mark.size()).startsWith(c.mark)))
            << c.pythonName;
        EXPECT_EQ(exporttest::ReadCsv(path, c.pythonName), kExpectedRows) << c.pythonName;
    }
}

TEST(CsvFilter, WritesQuotedFieldsWithCrLfAndDoublesInnerQuotes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    TQRCommaSeparatedFilter filter(path);
    exporttest::Run(filter, ThreeColumnPages());
    // Decoding through the ANSI code page fits only DefaultEncoding, so this test relies on the
    // others having restored the shared setting.
    const QString text = AnsiToUnicode(testsupport::readFile(path));
    // Each inner quote is doubled: a""b holds two, so four stand between its outer quotes. The
    // empty cell is still written as a quoted field, which keeps the columns aligned.
    EXPECT_EQ(text, QString::fromUtf16(u"\"品目\",\"say \"\"hi\"\", then\",\"1,234\"\r\n"
                                       u"\"請求書\",\"\",\"5\"\r\n"
                                       u"\"納品書 ①\",\"a\"\"\"\"b\",\"x\"\r\n"));
}

TEST(CsvFilter, EncodingSetOnOneComponentHoldsForEveryFilter)
{
    EncodingScope scope;
    TQRCSVFilter csv(nullptr);
    TQRTextFilter text(nullptr);
    TQRCommaSeparatedFilter filter{QString()};
    EXPECT_EQ(filter.GetEncoding(), DefaultEncoding);
    // Set through one component, the encoding is read back from another and from a bare filter;
    // the change further down goes the opposite way.
    csv.SetTextEncoding(UTF8Encoding);
    EXPECT_EQ(text.TextEncoding(), UTF8Encoding);
    EXPECT_EQ(filter.GetEncoding(), UTF8Encoding);
    filter.SetEncoding(UnicodeEncoding);
    EXPECT_EQ(csv.TextEncoding(), UnicodeEncoding);
    EXPECT_EQ(csv.Separator(), u',');
}

TEST(CsvFilter, AFailedSaveLeavesTheTargetAsItWas)
{
    // The target is a folder by the time the export finishes: the save fails with an error and
    // leaves nothing half written beside it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    TQRCommaSeparatedFilter filter(path);
    // The steps are called one by one because the folder has to appear after the last page but
    // before Finish, which does the writing.
    filter.Start(2100, 2970, &exporttest::ReportFont());
    exporttest::SendPages(filter, ThreeColumnPages());
    filter.EndPage();
    EXPECT_FALSE(QFile::exists(path)) << "nothing is written before the export finishes";
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out.csv")));
    EXPECT_THROW(filter.Finish(), Exception);
    // The filter must leave its active state even though Finish threw.
    EXPECT_FALSE(filter.FActive);
    // Lists hidden files too, so a leftover temporary file would show. The folder made above is
    // not a file and stays out of the list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
