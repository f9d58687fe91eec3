// Mapping of full-width input to half-width form.
#include "model/HalfWidth.h"
#include "model/TextConvert.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

namespace {

std::u16string mapChar(char16_t c)
{
    // Filled with x beforehand, so that a unit the function forgets to write cannot pass for a
    // terminator.
    char16_t out[3] = {u'x', u'x', u'x'};
    return std::u16string(ToHalfWidthChar(c, out));
}

TEST(HalfWidth, TextsMapAsTyped)
{
    // A voiced kana becomes its base and a separate mark, so "ガ" gives two characters. Where both
    // columns are equal, the text has no mapping and must come through unchanged.
    const struct {
        std::u16string typed;
        std::u16string half;
    } cases[] = {
        {u"", u""},
        {u"１２３．５", u"123.5"},
        {u"－１，０００", u"-1,000"},
        {u"ガ", u"ｶﾞ"},
        {u"ぱ", u"ﾊﾟ"},
        {u"ヴ", u"ｳﾞ"},
        {u"\u3000", u" "},
        {u"＂～", u"＂～"},
        {u"ＡＢｃｄ！＠", u"ABcd!@"},
        {u"ABC ｶﾅ 漢字", u"ABC ｶﾅ 漢字"},
        {u"をぁっんヲァッン", u"ｦｧｯﾝｦｧｯﾝ"},
        {u"ゎゐゑヮヰヱヵヶゝヽ々", u"ゎゐゑヮヰヱヵヶゝヽ々"},
        {u"「テスト」、。・ー゛゜", u"｢ﾃｽﾄ｣､｡･ｰﾞﾟ"},
        {u"〒１００－０００１", u"〒100-0001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToU16(ToHalfWidthText(FromU16(c.typed))), c.half) << QString(FromU16(c.typed)).toStdString();
}

TEST(HalfWidth, EveryKanaBecomesOneOrTwoSingleBytes)
{
    const std::u16string plain = u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんぁぃぅぇぉゃゅょっ";
    for (char16_t c : plain) {
        EXPECT_EQ(WideToAnsi(mapChar(c)).size(), 1u) << int(c);
        // Katakana lie 0x60 above the matching hiragana: あ is U+3042 and ア is U+30A2.
        EXPECT_EQ(mapChar(c), mapChar(static_cast<char16_t>(c + 0x60))) << int(c);  // katakana alike
    }
    const std::u16string voiced = u"がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ";
    for (char16_t c : voiced) {
        // One byte is the base kana and the other its voicing mark.
        EXPECT_EQ(WideToAnsi(mapChar(c)).size(), 2u) << int(c);
        EXPECT_EQ(mapChar(c), mapChar(static_cast<char16_t>(c + 0x60))) << int(c);
    }
}

TEST(HalfWidth, SymbolsTakeTheirCodePageStandIns)
{
    // The yen sign shares the byte 5C with the backslash in this code page, yet the full-width
    // backslash below is left alone.
    EXPECT_EQ(ToHalfWidthAnsi(WideToAnsi(u"￥")), "\x5C");
    EXPECT_EQ(ToHalfWidthAnsi(WideToAnsi(u"￣")), "~");
    EXPECT_EQ(mapChar(u'\u201D'), u"\"");
    EXPECT_EQ(mapChar(u'\u2019'), u"'");
    EXPECT_EQ(mapChar(u'＼'), u"＼");
    EXPECT_EQ(mapChar(u'＇'), u"＇");
    EXPECT_EQ(mapChar(u'ゔ'), u"ゔ");  // not in the tables (and not in the code page)
}

TEST(HalfWidth, OutputIsAlwaysTerminated)
{
    char16_t out[3] = {u'x', u'x', u'x'};
    ToHalfWidthChar(u'Ａ', out);
    EXPECT_EQ(out[0], u'A');
    EXPECT_EQ(out[1], 0);
    // A result of one character must clear the third unit too, not just end after the first.
    EXPECT_EQ(out[2], 0);
    ToHalfWidthChar(u'ガ', out);
    // Here two units are in use, which is why the buffer needs three.
    EXPECT_EQ(out[2], 0);
}

TEST(HalfWidth, AnsiTextKeepsNulAndReplacesWhatTheCodePageLacks)
{
    // The length is given because the text would otherwise end at its NUL. Five bytes go in, two
    // pairs and the NUL, and three come out.
    EXPECT_EQ(ToHalfWidthAnsi(std::string("\x82\x60\0\x82\x61", 5)), std::string("A\0B", 3));  // Ａ NUL Ｂ
    EXPECT_EQ(ToHalfWidthText(QStringLiteral("１한")), QStringLiteral("1?"));
}

} // namespace
