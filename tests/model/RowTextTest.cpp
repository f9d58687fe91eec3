// Item rows, reading amounts back from text, integer text, replace-all and the line-break escape.
#include "model/DocRow.h"
#include "model/RowText.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// A blank row has null amounts rather than zeros, so an unset quantity stays distinct from an
// entered 0.
TEST(DocRow, NewRowIsBlank)
{
    const typDocRow row;
    EXPECT_TRUE(row.Item.isEmpty());
    EXPECT_TRUE(row.ItemName.isEmpty());
    EXPECT_TRUE(row.Unit.isEmpty());
    EXPECT_TRUE(IsNullAmount(row.Quantity));
    EXPECT_TRUE(IsNullAmount(row.UnitPrice));
    EXPECT_TRUE(IsNullAmount(row.Amount));
}

// Commas are dropped wherever they stand, and the longest leading number is read from what is
// left: "1,2,3.5,0" becomes "123.50" and gives 123.5, and "12円" gives 12. Text without a leading
// number, such as "abc", gives 0, while an empty text gives null. At most 129 characters are read,
// counted with the commas: 126 commas and "123" make 129 and give 123, one comma more gives null.
TEST(StrToNullAmount, ReadsAmountTexts)
{
    const struct {
        QString text;
        // When this is set, the value beside it is only a filler and is not compared.
        bool null;
        long double value;
    } cases[] = {
        {QString(), true, 0},
        {QStringLiteral("0"), false, 0},
        {QStringLiteral("1,234"), false, 1234},
        {QStringLiteral("-5"), false, -5},
        {QStringLiteral(" 7"), false, 7},
        {QStringLiteral(",,,"), false, 0},
        {QStringLiteral("abc"), false, 0},
        {QStringLiteral("12¥"), false, 12},
        {QStringLiteral("12円"), false, 12},
        {QStringLiteral("1,2,3.5,0"), false, 123.5},
        {QStringLiteral("-1,234,567.89"), false, -1234567.89},
        {QStringLiteral("1.5e3"), false, 1500},
        {QString(129, u'1'), false, static_cast<long double>(std::strtod(QString(129, u'1').toLatin1().constData(), nullptr))},
        {QString(130, u'1'), true, 0},
        {QString(126, u',') + QStringLiteral("123"), false, 123},
        {QString(127, u',') + QStringLiteral("123"), true, 0},
        {QString::fromUtf16(u"5\u0000zzz", 5), false, 5},
        // Never a non-finite amount: these read as unset.
        {QStringLiteral("inf"), true, 0},
        {QStringLiteral("-INFINITY"), true, 0},
        {QStringLiteral("nan"), true, 0},
        {QStringLiteral(" 0x1A"), true, 0},
        {QStringLiteral("1e400"), true, 0},
        {QStringLiteral("1") + QString(128, u'0'), false, static_cast<long double>(1e128)},
        {QStringLiteral("-1e309"), true, 0},
    };
    for (const auto& c : cases) {
        // The start value 42 is neither null nor an expected result, so a call that left the
        // amount untouched would fail in every case.
        typNullAmount v = 42;
        // The function returns a reference to the amount it was handed, not to a copy.
        EXPECT_EQ(&StrToNullAmount(v, c.text), &v);
        if (c.null)
            EXPECT_TRUE(IsNullAmount(v)) << c.text.toStdString() << " gave " << static_cast<double>(v);
        else
            EXPECT_EQ(v, c.value) << c.text.toStdString();
    }
}

TEST(StrToNullAmount, CarriesDoublePrecision)
{
    typNullAmount v = 0;
    StrToNullAmount(v, QStringLiteral("0.1"));
    // The text is rounded to a double first and then widened, so the result equals the widened
    // double 0.1. The next check needs a long double wider than a double, where 0.1L is a closer
    // value.
    EXPECT_EQ(v, static_cast<long double>(0.1));
    EXPECT_NE(v, 0.1L);
}

TEST(LongToStr, DecimalText)
{
    UnicodeString s;
    // The smallest value is written as a subtraction because 2147483648 does not fit an int, so
    // its negation would not be an int either.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"}, {-15, "-15"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const auto& [value, text] : cases) {
        // The same string is reused for each value, so a call must replace the old text: after "0"
        // comes "-15", not "0-15".
        LongToStr(s, value);
        EXPECT_EQ(s, QString::fromLatin1(text));
    }
}

TEST(LineBreakEscape, OnlyCarriageReturnLineFeedIsEscaped)
{
    const struct {
        std::u16string plain;
        std::u16string escaped;
    } cases[] = {
        {u"A\r\nB", u"A\\r\\nB"},
        {u"\r\n\r\n", u"\\r\\n\\r\\n"},
        {u"no breaks", u"no breaks"},
        {u"", u""},
        {u"保守作業\r\n4月分", u"保守作業\\r\\n4月分"},
        {u"한\r\n𠮷", u"한\\r\\n𠮷"},  // characters outside the code page survive
    };
    for (const auto& c : cases) {
        // Both directions are checked on the same pair, so escaping and then unescaping gives back
        // the plain text.
        EXPECT_EQ(EscapeLineBreaks(FromU16(c.plain)), FromU16(c.escaped));
        EXPECT_EQ(UnescapeLineBreaks(FromU16(c.escaped)), FromU16(c.plain));
    }
    // A lone CR or LF passes unchanged both ways.
    EXPECT_EQ(EscapeLineBreaks(QStringLiteral("a\rb\nc")), QStringLiteral("a\rb\nc"));
    // The escaped form follows the same rule: a written \r or \n alone is no escape, only the four
    // characters \r\n together are.
    EXPECT_EQ(UnescapeLineBreaks(QStringLiteral("a\\rb\\nc")), QStringLiteral("a\\rb\\nc"));
}

TEST(LineBreakEscape, TrailByteOfADoubleByteCharacterIsNoBackslash)
{
    // ソ is 83 5C in code page 932: followed by "r\n" its bytes contain the escape's bytes.
    const QString text = QStringLiteral("ソr\\n表r\\n");
    // In UTF-16 the text holds ソ, r, a backslash and n, so no backslash precedes the r and nothing
    // matches. 表 (95 5C) is the same trap.
    EXPECT_EQ(UnescapeLineBreaks(text), text);
    EXPECT_EQ(ReplaceAllText(text, QStringLiteral("\\r\\n"), QStringLiteral("\r\n")), text);
    // A byte-wise search does hit it, which is why the text form searches in UTF-16.
    EXPECT_NE(ReplaceAllAnsi(std::string("\x83\x5Cr\\n"), "\\r\\n", "\r\n"), std::string("\x83\x5Cr\\n"));
}

TEST(ReplaceAll, ReplacedTextIsNotSearchedAgain)
{
    // Each "a" of the source is replaced once, giving four; a search that went back over its own
    // output would never end.
    EXPECT_EQ(ReplaceAllText(QStringLiteral("aa"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("aaaa"));
    EXPECT_EQ(ReplaceAllAnsi("aa", "a", "aa"), "aaaa");
    // Matches are taken from the left and do not overlap: the first two letters become "b" and the
    // third remains.
    EXPECT_EQ(ReplaceAllAnsi("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAllText(QStringLiteral("請求書の請求"), QStringLiteral("請求"), QStringLiteral("御請求")),
              QStringLiteral("御請求書の御請求"));
    // An empty search text matches nowhere, so the source comes back as it is.
    EXPECT_EQ(ReplaceAllText(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    EXPECT_EQ(ReplaceAllAnsi("abc", "", "x"), "abc");
}

TEST(ReplaceAll, ResultIsTheTextAsTheCodePageHoldsIt)
{
    // Nothing matches "x", yet 한 turns into "?": the result passes through the code page even
    // without a replacement. The line-break escape above keeps such characters.
    EXPECT_EQ(ReplaceAllText(QStringLiteral("A한B"), QStringLiteral("x"), QStringLiteral("y")), QStringLiteral("A?B"));
    EXPECT_EQ(ReplaceAllText(QStringLiteral("①～￥ｶﾅ"), QStringLiteral("x"), QStringLiteral("y")),
              QStringLiteral("①～￥ｶﾅ"));
}

TEST(ReplaceAll, LongTextsHaveNoLimit)
{
    const QString line = QStringLiteral("長い品目名\r\n");
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += line;
    const QString escaped = ReplaceAllText(text, QStringLiteral("\r\n"), QStringLiteral("\\r\\n"));
    // Each line has five characters and a line break; the break grows from two characters to four,
    // so 7 become 9 and the whole text has 18000.
    EXPECT_EQ(escaped.size(), 2000 * 9);
    EXPECT_EQ(ReplaceAllText(escaped, QStringLiteral("\\r\\n"), QStringLiteral("\r\n")), text);
}

} // namespace
