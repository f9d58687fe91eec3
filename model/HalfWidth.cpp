/*
 * Turns full-width text into half-width form by looking up single UTF-16 units in parallel tables.
 * ToHalfWidthText converts to the ANSI code page and passes the bytes to ToHalfWidthAnsi, which
 * widens them again, maps unit by unit through ToHalfWidthChar and converts back. The tables are
 * constant and no state is kept between calls.
 */
#include "HalfWidth.h"

#include "TextConvert.h"

#include "platform/rtl/SysUtils.h"

#include <string_view>

namespace {

// Each pair holds full-width source characters and, at the same position, their half-width
// form: `width` characters per source character (two for voiced kana: base and sound mark).
struct MappingPair {
    std::u16string_view source;
    std::u16string_view result;
    // Result characters per source character; the character at source index i starts at result
    // index i * width.
    int width;
};

constexpr std::u16string_view kHiragana =
    u"をぁぃぅぇぉゃゅょっあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん";
constexpr std::u16string_view kKatakana =
    u"ヲァィゥェォャュョッアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";
constexpr std::u16string_view kHalfKana =
    u"ｦｧｨｩｪｫｬｭｮｯｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ";
constexpr std::u16string_view kVoicedHiragana = u"がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ";
constexpr std::u16string_view kVoicedKatakana = u"ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴ";
constexpr std::u16string_view kHalfVoicedKana =
    u"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟｳﾞ";
constexpr std::u16string_view kUpperSource = u"\u3000ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ";
constexpr std::u16string_view kUpperResult = u" ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::u16string_view kLowerSource = u"\u3000ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ";
constexpr std::u16string_view kLowerResult = u" abcdefghijklmnopqrstuvwxyz";
// ”, ’, ￥ and ￣ stand for the ASCII quote, apostrophe, backslash (the yen sign of code page
// 932) and tilde (its overline); the full-width forms of those four stay as they are.
constexpr std::u16string_view kSymbolSource =
    u"！\u201D＃＄％＆\u2019（）＊＋，－．／：；＜＝＞？＠［￥］＾＿｀｛｜｝￣。「」、・ー゛゜";
constexpr std::u16string_view kSymbolResult =
    u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~｡｢｣､･ｰﾞﾟ";
constexpr std::u16string_view kDigitSource = u"０１２３４５６７８９";
constexpr std::u16string_view kDigitResult = u"0123456789";

constexpr MappingPair kPairs[] = {
    {kHiragana, kHalfKana, 1},
    {kKatakana, kHalfKana, 1},
    {kVoicedHiragana, kHalfVoicedKana, 2},
    {kVoicedKatakana, kHalfVoicedKana, 2},
    {kUpperSource, kUpperResult, 1},
    {kLowerSource, kLowerResult, 1},
    {kSymbolSource, kSymbolResult, 1},
    {kDigitSource, kDigitResult, 1},
};

// Source and result are paired by position alone, so a character dropped from one table would
// shift every later mapping; these checks catch a wrong length but not a wrong order.
static_assert(kHiragana.size() == 55 && kKatakana.size() == 55 && kHalfKana.size() == 55);
// The last half-width pair belongs to ヴ, which has no hiragana partner here, hence 25 sources
// against 26 pairs.
static_assert(kVoicedHiragana.size() == 25 && kVoicedKatakana.size() == 26 && kHalfVoicedKana.size() == 52);
static_assert(kUpperSource.size() == kUpperResult.size() && kLowerSource.size() == kLowerResult.size());
static_assert(kSymbolSource.size() == 40 && kSymbolResult.size() == 40);
static_assert(kDigitSource.size() == kDigitResult.size());

} // namespace

char16_t* ToHalfWidthChar(char16_t c, char16_t out[3])
{
    // Presetting all three units covers an unmapped character and leaves the terminator in place
    // after one or two result characters.
    out[0] = c;
    out[1] = 0;
    out[2] = 0;
    for (const MappingPair& pair : kPairs) {
        const size_t i = pair.source.find(c);
        if (i == std::u16string_view::npos)
            continue;
        // For ぎ, i is 1 and width 2, so result positions 2 and 3 give ｷ and ﾞ.
        for (int k = 0; k < pair.width; ++k)
            out[k] = pair.result[i * static_cast<size_t>(pair.width) + static_cast<size_t>(k)];
        // The first match decides; the ideographic space stands in both letter tables, with a
        // blank as its result in each.
        break;
    }
    return out;
}

std::string ToHalfWidthAnsi(const std::string& text)
{
    const std::u16string wide = AnsiToWide(text);
    std::u16string mapped;
    mapped.reserve(wide.size());
    for (char16_t c : wide) {
        char16_t out[3];
        ToHalfWidthChar(c, out);
        mapped += out[0];  // also a NUL, which the text keeps
        if (out[1] != 0)
            mapped += out[1];
    }
    return WideToAnsi(mapped);
}

UnicodeString ToHalfWidthText(const UnicodeString& text)
{
    return FromU16(AnsiToWide(ToHalfWidthAnsi(WideToAnsi(ToU16(text)))));
}
