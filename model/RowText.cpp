#include "RowText.h"

#include "NumberText.h"
#include "TextConvert.h"

#include "platform/rtl/SysUtils.h"

namespace {

const UnicodeString kLineBreak = QStringLiteral("\r\n");
const UnicodeString kEscapedLineBreak = QStringLiteral("\\r\\n");

} // namespace

typNullAmount& StrToNullAmount(typNullAmount& result, const UnicodeString& text)
{
    // The text ends at its first NUL, as a terminated text does.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const UnicodeString whole = nul < 0 ? text : text.left(nul);
    if (whole.isEmpty() || whole.size() > MaxAmountTextLength) {
        result = NullAmountValue;
        return result;
    }
    UnicodeString digits = whole;
    digits.remove(u',');
    Extended value = 0;
    result = ReadLeadingNumber(digits, &value) ? value : NullAmountValue;
    return result;
}

void LongToStr(UnicodeString& result, std::int32_t value)
{
    result = IntToStr(value);
}

std::string ReplaceAllAnsi(const std::string& text, const std::string& find, const std::string& replace)
{
    if (find.empty())
        return text;
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t hit = text.find(find, pos);
        if (hit == std::string::npos)
            break;
        out.append(text, pos, hit - pos);
        out += replace;
        pos = hit + find.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

UnicodeString ReplaceAllText(const UnicodeString& text, const UnicodeString& find, const UnicodeString& replace)
{
    // Replacing in UTF-16 keeps a search from matching the trail byte of a double-byte
    // character; the round trip then gives the text as the code page holds it.
    const UnicodeString replaced = StringReplaceAll(text, find, replace);
    return FromU16(AnsiToWide(WideToAnsi(ToU16(replaced))));
}

UnicodeString EscapeLineBreaks(const UnicodeString& text)
{
    return StringReplaceAll(text, kLineBreak, kEscapedLineBreak);
}

UnicodeString UnescapeLineBreaks(const UnicodeString& text)
{
    return StringReplaceAll(text, kEscapedLineBreak, kLineBreak);
}
