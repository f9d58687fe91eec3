// Number text of amounts: rounding by mode, decimals, stripping, separators, integer parse.
#include "model/NumberText.h"
#include "model/RowText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FormatCase {
    long double value;
    int decimals;
    int mode;
    bool strip;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << static_cast<double>(c.value) << " d" << c.decimals << " m" << c.mode << (c.strip ? " strip" : "");
}

class FormatNumberCase : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberCase, GivesTheText)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatNumber(c.value, c.decimals, c.mode, c.strip), QString::fromUtf8(c.expected));
}

// Amounts arrive as doubles widened to extended (that is how they are read back), so the
// decimal cases use double literals.
INSTANTIATE_TEST_SUITE_P(
    Examples, FormatNumberCase,
    ::testing::Values(
        FormatCase{1234.5, 2, 1, true, "1234.5"}, FormatCase{1234.5, 2, 1, false, "1234.50"},
        FormatCase{3, 2, 1, true, "3"}, FormatCase{0, 2, 1, true, "0"}, FormatCase{0, 2, 1, false, "0.00"},
        FormatCase{12.5, 2, 1, true, "12.5"}, FormatCase{100, 2, 1, true, "100"},
        // 0 decimals: the integer text, stripping does not apply.
        FormatCase{2.5, 0, 2, true, "3"}, FormatCase{-2.5, 0, 2, true, "-3"}, FormatCase{-2.4, 0, 2, true, "-2"},
        FormatCase{2.4, 0, 2, true, "2"}, FormatCase{-2.7, 0, 1, true, "-2"}, FormatCase{-0.5, 0, 1, true, "0"},
        FormatCase{2.9999996, 0, 1, true, "3"}, FormatCase{2.1, 0, 0, true, "3"}, FormatCase{2.7, 0, 7, true, "2"},
        // The six-decimal text absorbs binary representation error.
        FormatCase{1.15, 2, 1, false, "1.15"}, FormatCase{1.005, 2, 2, false, "1.01"},
        FormatCase{1.234, 2, 0, false, "1.24"}, FormatCase{1234.567, 2, 1, true, "1234.56"},
        FormatCase{-1.239, 2, 1, true, "-1.23"}, FormatCase{2.50, 2, 1, true, "2.5"},
        FormatCase{1.25, 1, 2, true, "1.3"}, FormatCase{1.24, 1, 2, true, "1.2"}));

INSTANTIATE_TEST_SUITE_P(
    MendedFaults, FormatNumberCase,
    ::testing::Values(
        // Round half up of a negative value is not one step off.
        FormatCase{-1.15, 2, 2, false, "-1.15"}, FormatCase{-1.15, 2, 2, true, "-1.15"},
        FormatCase{-2.675, 2, 2, false, "-2.68"}, FormatCase{-0.29, 2, 2, true, "-0.29"},
        // Round up does not climb on a binary fraction, but still climbs on a real one.
        FormatCase{1.1, 1, 0, false, "1.1"}, FormatCase{0.29, 2, 0, true, "0.29"},
        FormatCase{1.11, 1, 0, false, "1.2"},
        // Round up takes a negative figure's magnitude up, as it does a positive one's, so that a
        // return's tax is its invoice's to the yen; a binary fraction still does not count.
        FormatCase{-2.7, 0, 0, true, "-3"}, FormatCase{-123.5, 0, 0, true, "-124"},
        FormatCase{-123.0, 0, 0, true, "-123"}, FormatCase{-1.19, 1, 0, false, "-1.2"},
        FormatCase{-1.1, 1, 0, false, "-1.1"}, FormatCase{-0.29, 2, 0, true, "-0.29"},
        FormatCase{-1.234, 2, 0, false, "-1.24"},
        // Never "-0".
        FormatCase{-0.4, 0, 2, false, "0"}, FormatCase{-0.001, 2, 1, false, "0.00"},
        FormatCase{-0.001, 2, 1, true, "0"}, FormatCase{-0.004, 2, 2, true, "0"},
        FormatCase{-0.001, 2, 7, false, "0.00"}, FormatCase{-0.0000001, 0, 0, false, "0"},
        // No 64-bit integer limit with 0 decimals.
        FormatCase{1e20L, 0, 1, true, "100000000000000000000"},
        FormatCase{-1e20L, 0, 2, true, "-100000000000000000000"}));

TEST(FormatNumber, UnsetAmountIsEmptyForAnyDecimalsModeAndStrip)
{
    for (int d = 0; d <= 2; ++d)
        for (int m = -1; m <= 3; ++m)
            for (bool s : {false, true})
                EXPECT_EQ(FormatNumber(NullAmountValue, d, m, s), QString()) << d << m << s;
}

TEST(FormatNumber, NonFiniteValueIsEmpty)
{
    EXPECT_EQ(FormatNumber(INFINITY, 2, 1, true), QString());
    EXPECT_EQ(FormatNumber(-INFINITY, 0, 2, true), QString());
    EXPECT_EQ(FormatNumber(NAN, 2, 1, false), QString());
}

TEST(FormatNumber, TextLongerThanSixtyFourCharactersIsWhole)
{
    const long double big = std::ldexp(1.0L, 200);  // 61 digits, exact in binary
    EXPECT_EQ(FormatNumber(big, 2, 1, false),
              QStringLiteral("1606938044258990275541962092341162602522202993782792835301376.00"));
    EXPECT_EQ(FormatNumber(-big, 0, 2, false),
              QStringLiteral("-1606938044258990275541962092341162602522202993782792835301376"));
    EXPECT_EQ(InsertThousandsSeparators(FormatNumber(big, 2, 1, true)).size(), 61 + 20);
}

TEST(RoundByMode, ModesOnTheValueItself)
{
    EXPECT_EQ(RoundByMode(2.7L, 7), 2.7L);
    EXPECT_EQ(RoundByMode(2.7L, -1), 2.7L);
    EXPECT_EQ(RoundByMode(2.1L, RoundUpMode), 3.0L);
    EXPECT_EQ(RoundByMode(-2.7L, TruncateMode), -2.0L);
    EXPECT_EQ(RoundByMode(-2.5L, RoundHalfUpMode), -3.0L);
    EXPECT_FALSE(std::signbit(RoundByMode(-0.4L, RoundHalfUpMode)));
    EXPECT_EQ(RoundByMode(-2.1L, RoundUpMode), -3.0L);
    EXPECT_FALSE(std::signbit(RoundByMode(-0.0000001L, RoundUpMode)));
}

// Every text shown, with or without separators, reads back as the value it shows.
TEST(FormatNumber, ShownTextReadsBackAsTheValueShown)
{
    // Amounts are read back as doubles, so this holds while the decimals stay within their
    // precision: for every amount an invoice plausibly carries.
    const double values[] = {0, 1.15, -1.15, 1.005, 2.675, -2.675, 1234567.891, -987654.321, 0.29, 9999999.99, 123.456};
    for (double v : values) {
        for (int d = 0; d <= 2; ++d) {
            for (int m = 0; m <= 2; ++m) {
                const QString shown = FormatNumber(v, d, m, true);
                typNullAmount back = 0;
                StrToNullAmount(back, InsertThousandsSeparators(shown));
                EXPECT_EQ(FormatNumber(back, d, TruncateMode, true), shown) << v << " d" << d << " m" << m;
            }
        }
    }
}

TEST(InsertThousandsSeparators, GroupsTheIntegerPartOnly)
{
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"1234567.5", "1,234,567.5"}, {"-123456", "-123,456"}, {"-123", "-123"}, {"999", "999"},
        {"-1234", "-1,234"}, {"1000", "1,000"}, {"", ""}, {"0.12345", "0.12345"}, {"1234.5678", "1,234.5678"},
        {"123456789012345678901234567890", "123,456,789,012,345,678,901,234,567,890"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertThousandsSeparators(QString::fromUtf8(c.source)), QString::fromUtf8(c.expected)) << c.source;
}

TEST(StrToNullInt, ReadsStoredIntegers)
{
    const struct {
        QString text;
        typNullInt expected;
    } cases[] = {
        {QStringLiteral("1,234"), 1234},
        {QStringLiteral("-5"), -5},
        {QStringLiteral("-,5"), -5},
        {QStringLiteral(",-5"), NullIntValue},
        {QStringLiteral("-"), 0},
        {QStringLiteral(",,,"), 0},
        {QStringLiteral("5-"), NullIntValue},
        {QStringLiteral(" 5"), NullIntValue},
        {QStringLiteral("+5"), NullIntValue},
        {QStringLiteral("５"), NullIntValue},
        {QString(), NullIntValue},
        {QString(33, u','), NullIntValue},
        {QString(33, u'1'), NullIntValue},
        {QString(32, u'0') , 0},
        {QStringLiteral("-2147483647"), NullIntValue},
        {QStringLiteral("2147483647"), 2147483647},
        {QStringLiteral("-2147483648"), -2147483647 - 1},
        {QStringLiteral("2147483648"), -2147483647 - 1},  // wraps, no signed overflow
        {QStringLiteral("4294967295"), -1},
        {QStringLiteral("4294967297"), 1},
        {QStringLiteral("-4294967297"), -1},
        {QStringLiteral("99999999999999999999"), 1661992959},
        {QString::fromUtf16(u"12\u00003", 4), 12},  // the text ends at its NUL
    };
    for (const auto& c : cases) {
        typNullInt v = 42;
        StrToNullInt(v, c.text);
        EXPECT_EQ(v, c.expected) << c.text.toStdString();
    }
}

TEST(ReadLeadingNumber, PlainDecimalNumbersOnly)
{
    const struct {
        const char* text;
        bool ok;
        long double value;
    } cases[] = {
        {"25.400000", true, 25.4}, {" \t-1.5e2mm", true, -150}, {"+.5", true, 0.5}, {"7.", true, 7},
        {"abc", true, 0}, {"", true, 0}, {"-", true, 0}, {"1e", true, 1}, {"1e+", true, 1}, {"2E-1x", true, 0.2},
        {"0x", true, 0}, {"0xg", true, 0}, {"1e-400", true, 0},
        {"inf", false, 0}, {"-Infinity", false, 0}, {"nan", false, 0}, {" NaN(1)", false, 0},
        {"0x1A", false, 0}, {"-0X.8p1", false, 0}, {"1e400", false, 0}, {"-1e309", false, 0},
    };
    for (const auto& c : cases) {
        long double v = 99;
        EXPECT_EQ(ReadLeadingNumber(QString::fromUtf8(c.text), &v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, 99) << c.text;
    }
}

} // namespace
