// Number text in the class library's forms with the fixed Japanese settings: general floats,
// Format's float types with the currency, and numeric masks. Every case also runs under a
// decimal-comma process locale, which must change nothing.
#include "platform/rtl/SysUtils.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Switches the process to a decimal-comma locale while it lives, when one is installed.
class DecimalCommaLocale {
public:
    DecimalCommaLocale()
    {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        saved_ = previous ? previous : "C";
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

private:
    std::string saved_;
};

const long double Inf = std::numeric_limits<long double>::infinity();

TEST(NumberFormat, FloatToStrIsGeneralWithFifteenDigits)
{
    DecimalCommaLocale locale;
    const struct {
        long double value;
        const char* expected;
    } cases[] = {
        {0, "0"}, {-0.0L, "0"}, {1.5L, "1.5"}, {-2.25L, "-2.25"}, {0.1 + 0.2, "0.3"}, {25.4L, "25.4"},
        {1.0 / 3.0, "0.333333333333333"}, {2.0 / 3.0, "0.666666666666667"},
        {123456789012345.0L, "123456789012345"}, {1234567890123456.0L, "1.23456789012346E15"},
        {1e15L, "1E15"}, {999999999999999.5L, "1E15"},  // rounding carries into a sixteenth digit
        {0.0001L, "0.0001"}, {0.00001L, "1E-5"}, {-1.5e-7L, "-1.5E-7"}, {1e300, "1E300"},
        {Inf, "INF"}, {-Inf, "-INF"}, {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.expected)) << c.expected;
}

TEST(NumberFormat, FormatFloatTypesRoundHalvesAwayFromZero)
{
    DecimalCommaLocale locale;
    const struct {
        const char* format;
        long double value;
        const char* expected;
    } cases[] = {
        // Currency: the yen sign, no decimals, "-" before the sign, thousands grouped.
        {"%m", 1234, "¥1,234"},
        {"%m", -1234, "-¥1,234"},
        {"%m", 1234.5L, "¥1,235"},
        {"%m", -1234.5L, "-¥1,235"},
        {"%m", -0.4L, "¥0"},  // rounds to nothing: no sign
        {"%m", 1234567890, "¥1,234,567,890"},
        {"%.2m", 1234.5L, "¥1,234.50"},
        {"%10m", 1234, "    ¥1,234"},
        {"%-8m|", 5, "¥5      |"},
        // Halves that are exact in binary round away from zero; 1.005 lies below its half.
        {"%.1f", 0.25L, "0.3"},
        {"%.0f", 2.5L, "3"},
        {"%.0f", -2.5L, "-3"},
        {"%.2f", 1.005, "1.00"},
        {"%f", 0.125L, "0.13"},
        {"%.2f", -0.001L, "0.00"},
        {"%n", 1234567.891L, "1,234,567.89"},
        {"%.0n", -999.5L, "-1,000"},
        {"%e", 1234.5L, "1.23450000000000E+003"},
        {"%.3e", -0.00012345L, "-1.23E-004"},
        {"%g", 1e20L, "1E20"},
        {"%g", 0.5L, "0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.format), {c.value}), QString::fromUtf8(c.expected)) << c.format;
    // An integer argument is a number to the float types.
    EXPECT_EQ(Format(QStringLiteral("%m / %.1f"), {-42, 7}), QStringLiteral("-¥42 / 7.0"));
}

TEST(NumberFormat, FormatFloatMasks)
{
    DecimalCommaLocale locale;
    const struct {
        const char* mask;
        long double value;
        const char* expected;
    } cases[] = {
        {"#,##0", 1234.5L, "1,235"},
        {"#,##0", -1234.5L, "-1,235"},
        {"#,##0", 0, "0"},
        {"#,##0.00", 1234567.125L, "1,234,567.13"},
        {"0.00", 1.005, "1.00"},
        {"0.0#", 2.5L, "2.5"},
        {"0.0#", 2.125L, "2.13"},
        {"#.##", 0.5L, ".5"},
        {"#", 0, ""},
        {"000000", 1234, "001234"},
        {"0", -0.4L, "0"},
        {"¥#,##0", 1234, "¥1,234"},
        {"#,##0円", 98765, "98,765円"},
        {"'No. '000", 7, "No. 007"},
        {"0.0E+00", 0.000123L, "1.2E-04"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00e-0", 12345, "1.23e4"},
        // Sections: the negative one carries its own sign; a value that rounds to zero takes the
        // zero section, or the first one without a sign.
        {"#,##0.00;(#,##0.00)", -1234.5L, "(1,234.50)"},
        {"0.00;(0.00);'ゼロ'", -0.001L, "ゼロ"},
        {"0.00;(0.00);'ゼロ'", 0.004L, "ゼロ"},
        {"0.00;(0.00)", -0.001L, "0.00"},
        {"0;;'zero'", -5, "-5"},  // an empty negative section falls back to the first
        {"0;-0;0;extra", -3, "-3"},  // sections past the third are ignored
        {"0'open", 5, "5open"},      // a quote left open runs to the end
        {"", 1e20L, "1E20"},
        {"0", 1e25L, "1E25"},  // too many digits for a mask: the general form
        {"0.00", Inf, "INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected)) << c.mask;
}

} // namespace
