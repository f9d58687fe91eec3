// The runtime's string and number helpers where their results matter to callers.
#include "platform/rtl/SysUtils.h"

#include <clocale>
#include <gtest/gtest.h>

namespace {

// For integers the precision is a minimum digit count that leaves out the sign, so -5 with 3
// digits becomes "-005". A star takes its width or precision from the argument list just before
// the value: in "%-*d|%.*f" the arguments 3, 7, 1, 2.26 serve as width, value, precision, value.
// An index such as "1:" counts from zero.
TEST(Format, CommonForms)
{
    EXPECT_EQ(Format(QStringLiteral("Ledgrinファイル[%s]は存在しません。"), {QStringLiteral("請求.lgd")}),
              QStringLiteral("Ledgrinファイル[請求.lgd]は存在しません。"));
    EXPECT_EQ(Format(QStringLiteral("D%.2d"), {7}), QStringLiteral("D07"));
    EXPECT_EQ(Format(QStringLiteral("%5d|%-5d|"), {42, -42}), QStringLiteral("   42|-42  |"));
    EXPECT_EQ(Format(QStringLiteral("%.3d"), {-5}), QStringLiteral("-005"));
    EXPECT_EQ(Format(QStringLiteral("%.2f"), {1234.5}), QStringLiteral("1234.50"));
    EXPECT_EQ(Format(QStringLiteral("%.1n"), {-1234567.26}), QStringLiteral("-1,234,567.3"));
    EXPECT_EQ(Format(QStringLiteral("%1:s%0:s"), {QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("ba"));
    EXPECT_EQ(Format(QStringLiteral("%*d"), {4, 7}), QStringLiteral("   7"));
    EXPECT_EQ(Format(QStringLiteral("%-*d|%.*f"), {3, 7, 1, 2.26}), QStringLiteral("7  |2.3"));
    EXPECT_EQ(Format(QStringLiteral("100%%"), {}), QStringLiteral("100%"));
}

// A format cut short after a flag, width or point is a bad format, not a read past the end.
TEST(Format, BadFormatsRaiseConvertError)
{
    // The argument list is empty, so the complete forms "%d" and "%1:d" fail as well, having no
    // value to convert.
    const char* bad[] = {"%", "%-", "%.", "%5", "%-5", "%5.", "%0:", "%z", "%d", "%1:d"};
    for (const char* f : bad)
        EXPECT_THROW(Format(QString::fromLatin1(f), {}), EConvertError) << f;
    // An argument of the wrong kind is refused, not converted: a number for %s, or text for %d and
    // %f.
    EXPECT_THROW(Format(QStringLiteral("%s"), {3}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%d"), {QStringLiteral("x")}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%.2f"), {QStringLiteral("x")}), EConvertError);
}

TEST(Trim, RemovesControlCharactersAndSpacesOnly)
{
    EXPECT_EQ(Trim(QStringLiteral(" \t\r\n 株式会社 \x01")), QStringLiteral("株式会社"));
    // The ideographic space U+3000 counts as text and stays, unlike the ASCII space.
    EXPECT_EQ(Trim(QStringLiteral("\u3000全角\u3000")), QStringLiteral("\u3000全角\u3000"));
    EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
    EXPECT_EQ(TrimLeft(QStringLiteral(" a ")), QStringLiteral("a "));
    EXPECT_EQ(TrimRight(QStringLiteral(" a ")), QStringLiteral(" a"));
    // Bytes of 0x80 and above must be compared as unsigned: as signed characters, 0x82 and 0xA0
    // would be negative, fall below the space and be trimmed away.
    EXPECT_EQ(Trim(AnsiString(" \x82\xa0 ")), AnsiString("\x82\xa0"));
}

TEST(StrToInt, DecimalAndHexadecimal)
{
    // Hexadecimal text may fill all 32 bits, so "$FFFFFFFF" is -1 while "$100000000" needs a 33rd
    // bit and fails; decimal text must lie in the signed range. Surrounding spaces are accepted,
    // inner ones and full-width digits are not. The lowest value is written as a subtraction
    // because 2147483648 does not fit an int.
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0}, {" 42 ", true, 42}, {"-17", true, -17}, {"+5", true, 5}, {"$1A", true, 26},
        {"0x1a", true, 26}, {"$FFFFFFFF", true, -1}, {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1}, {"2147483648", false, 0}, {"99999999999999999999", false, 0},
        {"", false, 0}, {"-", false, 0}, {"$", false, 0}, {"0x", false, 0}, {"1 2", false, 0}, {"1.0", false, 0},
        {"１２", false, 0}, {"$100000000", false, 0},
    };
    for (const auto& c : cases) {
        // A value that no case yields, to show that a failed conversion leaves the caller's
        // variable untouched.
        int v = 12345;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 12345) << c.text;
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.text), -9), c.ok ? c.value : -9) << c.text;
    }
    EXPECT_THROW(StrToInt(QStringLiteral("abc")), EConvertError);
}

TEST(TryStrToFloat, FiniteDecimalNumbersOnly)
{
    // Words and hexadecimal that the C library's strtold would take are refused here, and so is
    // "1e99999", which is too large for a long double.
    const struct {
        const char* text;
        bool ok;
        long double value;
    } cases[] = {
        {"1.5", true, 1.5L}, {" -2.25 ", true, -2.25L}, {"1e3", true, 1000}, {".5", true, 0.5L}, {"0", true, 0},
        {"inf", false, 0}, {"nan", false, 0}, {"0x10", false, 0}, {"1e99999", false, 0}, {"1,5", false, 0},
        {"", false, 0}, {".", false, 0}, {"1e", false, 0}, {"--1", false, 0}, {"1.5円", false, 0},
    };
    for (const auto& c : cases) {
        long double v = 7;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 7) << c.text;
    }
}

TEST(NumberText, UsesThePointWhateverTheUserLocale)
{
    // Qt sets the process locale from the environment; a decimal-comma locale must change nothing.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string the query returned.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Everything under test runs between the two locale changes. A helper that followed the locale
    // would write "1234,50" here, and its parser would stop at the point in "1234.5".
    const std::string formatted = CFormat("%.2Lf|%Lf", 1234.5L, 25.4L);
    long double parsed = 0;
    const bool ok = TryStrToFloat(QStringLiteral("1234.5"), &parsed);
    const UnicodeString viaFormat = Format(QStringLiteral("%.1f"), {2.5});
    // Restored before the checks, so that they and the tests after this one run in the earlier
    // locale.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(formatted, "1234.50|25.400000");
    EXPECT_TRUE(ok);
    EXPECT_EQ(parsed, 1234.5L);
    EXPECT_EQ(viaFormat, QStringLiteral("2.5"));
}

TEST(CompareStr, OrdersByUtf16CodeUnitCaseSensitively)
{
    // The results are exactly -1, 0 or 1, not just a sign. Upper case sorts before lower, as "B"
    // is 0x42 and "a" 0x61. U+20BB7 starts with the unit 0xD842, so the full-width A at 0xFF21
    // sorts after it although its code point is lower.
    const struct {
        const char16_t* a;
        const char16_t* b;
        int sign;
    } cases[] = {
        {u"", u"", 0}, {u"", u"a", -1}, {u"a", u"", 1}, {u"ab", u"abc", -1}, {u"B", u"a", -1},
        {u"a", u"A", 1}, {u"請求", u"請求", 0}, {u"1000001", u"1000002", -1},
        // A surrogate pair sorts by its first unit, below U+FFFF (not by code point).
        {u"\U00010000", u"\uFFFF", -1}, {u"\uFF21", u"\U00020BB7", 1},
    };
    for (const auto& c : cases) {
        const UnicodeString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
        EXPECT_EQ(CompareStr(a, b), c.sign) << a.toStdString() << " vs " << b.toStdString();
        // Swapping the operands must flip the sign; sorting relies on that symmetry.
        EXPECT_EQ(CompareStr(b, a), -c.sign) << b.toStdString() << " vs " << a.toStdString();
    }
}

} // namespace
