// The rich-text filter driven by hand-made runs: line slots, tab stops, escapes, colours, page
// breaks, and a document that replaces an older one only when whole.
#include "ExportRun.h"

#include "report/export/QRRTFExportFilter.h"

#include "platform/graphics/RtfReader.h"
#include "platform/rtl/SysUtils.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

using exporttest::Page;

namespace {

QStringList lines(const QString& path)
{
    return QString::fromLatin1(testsupport::readFile(path)).split(QStringLiteral("\r\n"));
}

} // namespace

TEST(RtfFilter, TextsEscapeToAsciiUnicodeWords)
{
    const struct {
        const char16_t* text;
        const char* rtf;
    } cases[] = {
        {u"a\\b{c}", "a\\\\b\\{c\\}"},
        {u"ソ表", "\\u12477?\\u-30616?"},     // trail byte 0x5C in the code page
        {u"￥1,234", "\\u-27?1,234"},
        {u"𠀋", "\\u-10176?\\u-9205?"},        // outside the basic plane: two surrogates
    };
    for (const auto& c : cases)
        EXPECT_EQ(QRRTFEscape(QString::fromUtf16(c.text)), QString::fromLatin1(c.rtf));
}

TEST(RtfFilter, PageLinesTabStopsColoursAndBreaks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    TQRRTFExportFilter rtf(path);
    rtf.Start(2100, 2970, &exporttest::ReportFont());
    TFont red;
    red.SetName(QStringLiteral("IPAGothic"));
    red.SetSize(12);
    red.SetColor(clRed);
    red.SetStyle(TFontStyles() << fsBold);
    rtf.EndPage();
    rtf.NewPage();
    rtf.TextOut(900, 300, &exporttest::ReportFont(), clWhite, taRightJustify, QStringLiteral("9,999"));
    rtf.TextOut(200, 300.5, &red, clWhite, taLeftJustify, QString::fromUtf16(u"合計{a}"));
    rtf.TextOut(200, 3000, &exporttest::ReportFont(), clWhite, taLeftJustify, QStringLiteral("dropped"));
    rtf.EndPage();
    rtf.NewPage();  // a page without text
    rtf.EndPage();
    rtf.NewPage();
    rtf.TextOut(200, 100, &exporttest::ReportFont(), clWhite, taCenter, QStringLiteral("p3"));
    rtf.EndPage();
    rtf.Finish();

    const QStringList l = lines(path);
    ASSERT_GE(l.size(), 10);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720\\margl720\\margr720\\margt720\\margb720{\\fonttbl{\\f0")));
    EXPECT_TRUE(l[1].startsWith(QStringLiteral("{\\colortbl\\red0\\green0\\blue0;\\red128\\green0\\blue0;")));
    EXPECT_EQ(l[2], QStringLiteral("\\deflang1033"));
    const int gothic = QRRTFFontIndex(QStringLiteral("IPAGothic"));
    ASSERT_GE(gothic, 0) << "the test fonts are installed";
    EXPECT_GE(QRRTFFontIndex(QString::fromUtf16(u"ＭＳ 明朝")), 0);
    // Two runs in one slot: one paragraph, tab stops by position, the right-aligned one "\tqr".
    EXPECT_EQ(l[3], QStringLiteral("\\pard\\plain\\sb934\\tql\\tx434\\tqr\\tx4402"));
    const QString f = QString::number(gothic);
    EXPECT_EQ(l[4], QStringLiteral("{\\plain\\tab\\plain\\f%1\\fs24\\b\\cf9  \\u21512?\\u-30200?\\{a\\}"
                                   "\\tab\\plain\\f%1\\fs20 9,999{\\fs1\\par}}").arg(f));
    // The empty page still breaks before the third page's text.
    EXPECT_EQ(l[5], QStringLiteral("{\\page }"));
    EXPECT_EQ(l[6], QStringLiteral("{\\page }"));
    EXPECT_TRUE(l[7].contains(QStringLiteral("\\tqc"))) << l[7].toStdString();
    EXPECT_EQ(l[9], QStringLiteral("\\par }"));
    EXPECT_FALSE(testsupport::readFile(path).contains("dropped"));

    // A second reader finds the texts whole.
    QTextDocument doc;
    ReadRtf(testsupport::readFile(path), &doc);
    const QString plain = doc.toPlainText();
    EXPECT_TRUE(plain.contains(QString::fromUtf16(u"合計{a}"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("9,999")));
}

TEST(RtfFilter, FailuresRaiseAndKeepTheOlderDocument)
{
    QTemporaryDir dir;
    EXPECT_THROW(TQRRTFExportFilter(dir.filePath(QStringLiteral("missing/doc.rtf"))).Start(2100, 2970, nullptr),
                 EInOutError);
    EXPECT_THROW(TQRRTFExportFilter(dir.path()).Start(2100, 2970, nullptr), EInOutError);

    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    testsupport::writeFile(path, "older");
    {
        TQRRTFExportFilter rtf(path);
        exporttest::Run(rtf, {}, &exporttest::ReportFont());
    }
    EXPECT_TRUE(testsupport::readFile(path).startsWith("{\\rtf1"));
    testsupport::writeFile(path, "older");
    {
        TQRRTFExportFilter rtf(path);  // a run that never finishes leaves the file alone
        rtf.Start(2100, 2970, nullptr);
        exporttest::SendPages(rtf, {Page{{100, 100, QStringLiteral("x")}}});
    }
    EXPECT_EQ(testsupport::readFile(path), QByteArray("older"));
}

TEST(RtfFilter, ConcatenatedReportsShareOneHead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    TQRRTFExportFilter rtf(path);
    rtf.StartConcat();
    exporttest::Run(rtf, {Page{{100, 100, QStringLiteral("one")}}});
    exporttest::Run(rtf, {Page{{100, 100, QStringLiteral("two")}}});
    EXPECT_FALSE(QFile::exists(path));
    rtf.EndConcat();
    const QByteArray bytes = testsupport::readFile(path);
    EXPECT_EQ(bytes.count("{\\rtf1"), 1);
    EXPECT_EQ(bytes.count("{\\page }"), 1);
    EXPECT_EQ(bytes.count(" one{"), 1);
    EXPECT_EQ(bytes.count(" two{"), 1);
    EXPECT_TRUE(bytes.endsWith("\\par }\r\n"));
}

// LibreOffice Writer reads every run whole: Japanese, braces, backslashes, a character outside
// the basic plane, the full-width yen sign before digits.
TEST(RtfFilter, WordProcessorReadsTheTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    const QString texts[] = {QString::fromUtf16(u"御請求書 ソ表"), QStringLiteral("a\\b{c}"), QString::fromUtf16(u"𠀋野家"),
                             QString::fromUtf16(u"￥1,234")};
    {
        TQRRTFExportFilter rtf(path);
        exporttest::Run(rtf, {Page{{100, 100, texts[0]}, {100, 200, texts[1]}}, Page{{100, 100, texts[2]}, {900, 100, texts[3], taRightJustify}}});
    }
    bool skipped = false;
    const QString text = QString::fromUtf8(exporttest::LibreOfficeConvert(path, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt"), &skipped));
    if (skipped)
        GTEST_SKIP() << "LibreOffice Writer (libreoffice-writer-nogui) is not installed";
    for (const QString& t : texts)
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << " in " << text.toStdString();
}
