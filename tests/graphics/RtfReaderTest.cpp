// Reading rich text: the fixtures' texts and formats, and damaged input read as far as it goes.
#include "platform/graphics/RtfReader.h"
#include "tests/common/TestSupport.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

namespace {

// The document's text as a text conversion gives it: one line per paragraph, line breaks as
// new lines.
QString plainLines(const QTextDocument& doc)
{
    QString text;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        text += b.text().replace(QChar::LineSeparator, u'\n') + u'\n';
    return text;
}

// The format of the first character of `text` in the document.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& text)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
    ADD_FAILURE() << "no run holds " << text.toStdString();
    return {};
}

// The text of the rich text read.
QString read(const QByteArray& rtf)
{
    QTextDocument doc;
    ReadRtf(rtf, &doc);
    return plainLines(doc);
}

} // namespace

TEST(RtfReader, FixturesGiveTheTextTheyHold)
{
    for (const char* name : {"richedit-japanese", "richedit-field-picture", "writer-style", "writer-written"}) {
        SCOPED_TRACE(name);
        const QByteArray rtf = testsupport::readFile(testsupport::fixturePath(QStringLiteral("rtf/%1.rtf").arg(name)));
        const QByteArray want = testsupport::readFile(testsupport::fixturePath(QStringLiteral("rtf/%1.txt").arg(name)));
        ASSERT_FALSE(rtf.isEmpty());
        ASSERT_TRUE(LooksLikeRtf(rtf));
        QTextDocument doc;
        ReadRtf(rtf, &doc);
        EXPECT_EQ(plainLines(doc), QString::fromUtf8(want));
    }
}

TEST(RtfReader, FormatsFontsAndColoursAsWritten)
{
    QTextDocument doc;
    ReadRtf(testsupport::readFile(testsupport::fixturePath("rtf/richedit-japanese.rtf")), &doc);
    // Face names decode in their font's code page and stay as written.
    const QTextCharFormat title = formatOf(doc, QStringLiteral("請求書"));
    EXPECT_EQ(title.fontFamilies().toStringList(), QStringList{QStringLiteral("ＭＳ 明朝")});
    EXPECT_DOUBLE_EQ(title.fontPointSize(), 16.0);
    EXPECT_EQ(doc.begin().blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(formatOf(doc, QStringLiteral("株式会社")).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(doc, QStringLiteral("御中")).fontWeight(), QFont::Normal);
    EXPECT_EQ(formatOf(doc, QStringLiteral("No.")).fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    EXPECT_EQ(formatOf(doc, QStringLiteral("合計")).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatOf(doc, QStringLiteral("12,000")).background().color(), QColor(255, 255, 0));
    EXPECT_FALSE(formatOf(doc, QStringLiteral("①")).hasProperty(QTextFormat::BackgroundBrush));

    ReadRtf(testsupport::readFile(testsupport::fixturePath("rtf/writer-style.rtf")), &doc);
    const QTextBlockFormat indented = doc.begin().blockFormat();
    EXPECT_DOUBLE_EQ(indented.leftMargin(), 567 / 15.0);
    EXPECT_DOUBLE_EQ(indented.textIndent(), -283 / 15.0);
    EXPECT_EQ(doc.begin().next().blockFormat().alignment(), Qt::AlignRight);
    EXPECT_TRUE(formatOf(doc, QStringLiteral("Total")).fontItalic());
    EXPECT_EQ(formatOf(doc, QStringLiteral("納品書")).fontFamilies().toStringList(), QStringList{QStringLiteral("ＭＳ ゴシック")});
}

TEST(RtfReader, SmallCases)
{
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        // Code page 1252 by default, escapes and special characters.
        {"{\\rtf1\\ansi caf\\'e9 \\{x\\} a\\\\b\\~c\\emdash\\bullet}", "café {x} a\\b\u00a0c\u2014\u2022\n"},
        // \uN with its fallback skipped, negative numbers, \ucN, and a fallback cut by a group.
        {"{\\rtf1\\uc1\\u-3913?\\uc2\\u12354\\'82\\'a0!{\\u12356?}z}", "\uf0b7あ!いz\n"},
        // A paragraph mark at the end adds no paragraph; two marks add an empty one.
        {"{\\rtf1 a\\par b\\par\\par}", "a\nb\n\n"},
        // Hidden text, unknown destinations and field instructions show nothing; results do.
        {"{\\rtf1 a{\\v hidden}{\\*\\unknown x}{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}b}", "a7b\n"},
        // Binary data is skipped by its count, whatever bytes it holds.
        {"{\\rtf1 a{\\*\\blob\\bin3 }}{}b}", "ab\n"},
        // Code page 932 pairs, and a lead byte left alone at the end of a run.
        {"{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b\\'82}", "日本\u30fb\n"},
        // Table cells become tabs, rows paragraphs.
        {"{\\rtf1\\trowd a\\cell b\\cell\\row c}", "a\tb\t\nc\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(read(QByteArray(c.rtf)), QString::fromUtf8(c.text));
    }
}

TEST(RtfReader, DamagedInputGivesTheTextItHolds)
{
    const QByteArray whole = testsupport::readFile(testsupport::fixturePath("rtf/richedit-japanese.rtf"));
    // Truncated anywhere: no crash, and the text read so far is there.
    for (int cut = 0; cut < whole.size(); cut += 7)
        read(whole.left(cut));
    EXPECT_TRUE(read(whole.left(whole.indexOf("\\par\r\n"))).startsWith(QStringLiteral("請求書")));

    // Unbalanced both ways.
    EXPECT_EQ(read("{\\rtf1 a{\\b b"), QStringLiteral("ab\n"));
    EXPECT_EQ(read("{\\rtf1 a}}} b}"), QStringLiteral("a b\n"));

    // Numbers beyond any range are clamped, not wrapped.
    QTextDocument big;
    ReadRtf("{\\rtf1\\fs99999999999999999999 x\\li-99999999999999 y\\par}", &big);
    EXPECT_EQ(plainLines(big), QStringLiteral("xy\n"));
    EXPECT_DOUBLE_EQ(formatOf(big, QStringLiteral("x")).fontPointSize(), 3276 / 2.0);
    EXPECT_DOUBLE_EQ(big.begin().blockFormat().leftMargin(), -31680 / 15.0);

    // A binary count far beyond the input skips what there is.
    EXPECT_EQ(read("{\\rtf1 a\\bin2147483647 bc}"), QStringLiteral("a\n"));
    EXPECT_EQ(read("{\\rtf1 a\\bin99999999999999999999 bc}"), QStringLiteral("a\n"));
}

TEST(RtfReader, NestingBeyondTheLimitIsRefused)
{
    const QByteArray deep = "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}";
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("before"));
    try {
        ReadRtf(deep, &doc);
        FAIL() << "deep nesting was read";
    } catch (const ERtfError& e) {
        EXPECT_TRUE(e.Message.contains(QString::number(RtfMaxNesting))) << e.what();
    }
    EXPECT_TRUE(doc.isEmpty());

    // Just inside the limit reads.
    const int inside = RtfMaxNesting - 1;
    EXPECT_EQ(read("{\\rtf1 " + QByteArray(inside - 1, '{') + "x" + QByteArray(inside, '}')), QStringLiteral("x\n"));
}
