// Conversion of standard strings between UTF-16 and the ANSI code page.
#include "model/TextConvert.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConvert, EmptyInputGivesEmptyResult)
{
    EXPECT_EQ(WideToAnsi(u""), "");
    EXPECT_EQ(AnsiToWide(""), u"");
}

TEST(TextConvert, LengthsCountBytesAndCodeUnits)
{
    // Half-width kana take one byte and full-width characters two. The texts with a NUL are given
    // their length, since it would otherwise end them: 請, NUL and 求 make 2 + 1 + 2 = 5 bytes.
    const struct {
        std::u16string wide;
        size_t bytes;
    } cases[] = {
        {u"請求書", 6}, {u"ｶﾅｰ", 3}, {u"カナ", 4}, {u"かな", 4}, {u"①～￥", 6}, {u"abc", 3},
        {std::u16string(u"a\0b", 3), 3}, {std::u16string(u"請\0求", 3), 5},
    };
    for (const auto& c : cases) {
        const std::string ansi = WideToAnsi(c.wide);
        EXPECT_EQ(ansi.size(), c.bytes);
        EXPECT_EQ(AnsiToWide(ansi), c.wide);
    }
}

TEST(TextConvert, CharacterOutsideTheCodePageBecomesTheDefaultCharacter)
{
    const std::string ansi = WideToAnsi(u"株式会社한국𠮷€");
    // One question mark stands for each character, even for 𠮷, which takes two UTF-16 units.
    EXPECT_EQ(ansi, WideToAnsi(u"株式会社") + "????");
    EXPECT_EQ(AnsiToWide(ansi), u"株式会社????");
}

TEST(TextConvert, BrokenNarrowInputConvertsWithoutError)
{
    EXPECT_EQ(AnsiToWide("A\x90"), u"A\u30FB");  // ends with the first byte of a double-byte character
    // A comma cannot be a second byte, so only the stray first byte is replaced and the comma
    // survives.
    EXPECT_EQ(AnsiToWide("\x90,A"), u"\u30FB,A");
}

} // namespace
