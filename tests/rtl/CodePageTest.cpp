// Code page 932 conversion with the Windows rules: default character, no failures, explicit lengths.
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

namespace {

// Converts UTF-16 to bytes and back under CP_ACP and compares the results with known Japanese byte
// sequences. Both helpers call the conversion twice, first without a buffer to learn the size and
// then into a buffer of just that size. They pass lengths explicitly, so text with a NUL inside is
// converted whole. The parameterized suite sends each case through both helpers, while the later
// tests call the conversions directly for replacement, broken input and buffer sizes.
QByteArray toAnsi(const std::u16string& s)
{
    int n = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    QByteArray out(n, '\0');
    // With a size of 0 the second call would only be another size query, so empty text skips it.
    if (n)
        WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The size counted here is in UTF-16 units, not bytes: 90bf8b818f91 is six bytes but three units.
std::u16string toWide(const QByteArray& b)
{
    int n = MultiByteToWideChar(CP_ACP, 0, b.constData(), static_cast<int>(b.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    if (n)
        MultiByteToWideChar(CP_ACP, 0, b.constData(), static_cast<int>(b.size()), out.data(), n);
    return out;
}

struct RoundTrip {
    const char* what;
    std::u16string text;
    QByteArray bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTrip. Without it a failing case would be shown as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.what;
}

class CodePageRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodePageRoundTrip, EncodesAndDecodesExactly)
{
    const RoundTrip& c = GetParam();
    // Comparing as hex keeps a failure readable where the bytes are not printable.
    EXPECT_EQ(toAnsi(c.text).toHex(' '), c.bytes.toHex(' ')) << c.what;
    EXPECT_EQ(toWide(c.bytes), c.text) << c.what;
}

// The embedded NUL case spells out its length of 3 on both sides, since a string built from the
// bare literal would end after "a".
INSTANTIATE_TEST_SUITE_P(
    CharacterClasses, CodePageRoundTrip,
    ::testing::Values(RoundTrip{"ascii and backslash", u"A\\~", QByteArray("A\\~")},
                      RoundTrip{"kanji", u"請求書", QByteArray::fromHex("90bf8b818f91")},
                      RoundTrip{"full-width katakana", u"カナ", QByteArray::fromHex("834a8369")},
                      RoundTrip{"hiragana", u"かなを", QByteArray::fromHex("82a982c882f0")},
                      RoundTrip{"wide default character", u"・", QByteArray::fromHex("8145")},
                      RoundTrip{"half-width katakana", u"ｶﾅｰ", QByteArray::fromHex("b6c5b0")},
                      RoundTrip{"circled digit (NEC row 13)", u"①", QByteArray::fromHex("8740")},
                      RoundTrip{"wave dash as full-width tilde", u"～", QByteArray::fromHex("8160")},
                      RoundTrip{"full-width yen", u"￥", QByteArray::fromHex("818f")},
                      RoundTrip{"IBM extension kanji", u"髙", QByteArray::fromHex("fbfc")},
                      RoundTrip{"embedded NUL", std::u16string(u"a\0b", 3), QByteArray("a\0b", 3)},
                      RoundTrip{"Windows single-byte extras", u"\u0080\uF8F0\uF8F1\uF8F3", QByteArray::fromHex("80a0fdff")}));

TEST(CodePage, CharacterOutsideTheCodePageBecomesOneQuestionMark)
{
    BOOL used = FALSE;
    const std::u16string text = u"A\u20ACB\U00020BB7C\uD55C";  // euro, a surrogate pair, Hangul
    char buf[16];
    // Seven UTF-16 units become six bytes, because the surrogate pair is replaced as one character
    // and not as two halves.
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), buf, sizeof buf, nullptr, &used);
    EXPECT_EQ(QByteArray(buf, n), QByteArray("A?B?C?"));
    EXPECT_TRUE(used);
    // The replacement loses the original: decoding gives plain question marks.
    EXPECT_EQ(toWide(QByteArray("A?B?C?")), u"A?B?C?");
}

TEST(CodePage, InvalidOrTruncatedInputNeverFails)
{
    // A lead byte at the end, a lead byte before a delimiter, an unassigned double-byte code.
    EXPECT_EQ(toWide(QByteArray::fromHex("4181")), u"A\u30FB");
    // 0x2c cannot be the second half of a pair, so only the lead byte is replaced and the comma
    // survives. In the next case 0x40 can be one, and both bytes together give a single U+30FB.
    EXPECT_EQ(toWide(QByteArray::fromHex("812c41")), u"\u30FB,A");
    EXPECT_EQ(toWide(QByteArray::fromHex("8540")), u"\u30FB");
}

TEST(CodePage, SizeQueryAndTooSmallBuffer)
{
    const std::u16string text = u"請求";
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text.data(), 2, nullptr, 0, nullptr, nullptr), 4);
    char small[3];
    // The text needs 4 bytes, so a buffer of 3 makes the call return 0, not the size of the part
    // that would fit.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text.data(), 2, small, 3, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text.data(), 0, nullptr, 0, nullptr, nullptr), 0);
    // A length of -1 means up to the terminating NUL, which makes 3 for "ab".
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, nullptr, 0), 3);  // terminator counted
}

TEST(CodePage, ClassLibraryConversionUsesTheSameRules)
{
    // The euro sign has no place in the code page and ends as 3f, the question mark.
    EXPECT_EQ(UnicodeToAnsi(QStringLiteral("請求€")), QByteArray::fromHex("90bf8b813f"));
    EXPECT_EQ(AnsiToUnicode(QByteArray::fromHex("90bf8b81")), QStringLiteral("請求"));
    EXPECT_TRUE(IsAnsiRepresentable(QStringLiteral("株式会社①～")));
    EXPECT_FALSE(IsAnsiRepresentable(QStringLiteral("한")));
}

} // namespace
