#include "NumberText.h"

#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The value printed with six decimals, as the C format "%Lf" does.
std::string sixDecimals(Extended v)
{
    return CFormat("%Lf", v);
}

// The value rounded to six decimals and then cut toward zero.
Extended cutValue(const std::string& six)
{
    const std::string whole = six.substr(0, six.find('.'));
    return CStrToLongDouble(whole.c_str(), nullptr);
}

// The first decimal of the six-decimal text.
int firstDecimal(const std::string& six)
{
    const size_t dot = six.find('.');
    return dot == std::string::npos || dot + 1 >= six.size() ? 0 : six[dot + 1] - '0';
}

// True when every decimal of the six-decimal text is zero.
bool wholeNumber(const std::string& six)
{
    const size_t dot = six.find('.');
    return dot == std::string::npos || six.find_first_not_of('0', dot + 1) == std::string::npos;
}

// "-0", "-0.00" and the like lose their sign.
void dropNegativeZero(std::string& text)
{
    if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

Extended RoundByMode(Extended value, int mode)
{
    if (mode != RoundUpMode && mode != TruncateMode && mode != RoundHalfUpMode)
        return value;
    if (!std::isfinite(value))
        return value;
    const std::string six = sixDecimals(value);
    Extended r;
    if (mode == TruncateMode) {
        r = cutValue(six);
    } else if (mode == RoundUpMode) {
        // The magnitude goes up, so a return cancels its invoice to the yen; a fraction that
        // vanishes at six decimals is representation error, not a step.
        if (wholeNumber(six))
            r = cutValue(six);
        else
            r = value >= 0 ? std::ceil(value) : std::floor(value);
    } else {
        const bool half = firstDecimal(six) >= 5;
        if (value >= 0)
            r = half ? std::ceil(value) : cutValue(six);
        else
            r = half ? std::floor(value) : cutValue(six);
    }
    return r == 0 ? Extended(0) : r;
}

UnicodeString FormatNumber(typNullAmount amount, int decimals, int mode, bool strip)
{
    if (IsNullAmount(amount) || !std::isfinite(amount))
        return UnicodeString();
    std::string text;
    if (decimals > 0) {
        const Extended p = std::pow(Extended(10), Extended(decimals));
        const Extended scaled = amount * p;
        Extended r = amount;
        if (std::isfinite(scaled))
            r = RoundByMode(scaled, mode) / p;
        text = CFormat("%.*Lf", decimals, r);
        if (strip) {
            const size_t dot = text.find('.');
            if (dot != std::string::npos) {
                size_t end = text.find_last_not_of('0');
                if (end == dot)
                    --end;
                text.erase(end + 1);
            }
        }
    } else {
        // Printed from the truncated value itself, so no integer conversion can overflow.
        text = CFormat("%.0Lf", std::trunc(RoundByMode(amount, mode)));
    }
    dropNegativeZero(text);
    return UnicodeString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

UnicodeString InsertThousandsSeparators(const UnicodeString& source)
{
    const qsizetype dot = source.indexOf(u'.');
    const qsizetype intLength = dot < 0 ? source.size() : dot;
    UnicodeString out;
    out.reserve(source.size() + intLength / 3 + 1);
    for (qsizetype i = 0; i < intLength; ++i) {
        out += source[i];
        const qsizetype following = intLength - 1 - i;
        if (source[i] != u'-' && following > 0 && following % 3 == 0)
            out += u',';
    }
    out += source.mid(intLength);
    return out;
}

void StrToNullInt(typNullInt& target, const UnicodeString& text)
{
    // The text ends at its first NUL, as a terminated text does.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const qsizetype length = nul < 0 ? text.size() : nul;
    if (length == 0 || length > 32) {
        target = NullIntValue;
        return;
    }
    bool negative = false;
    std::uint32_t value = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u',')
            continue;
        if (isDigit(c))
            value = value * 10u + static_cast<std::uint32_t>(c - u'0');
        else if (c == u'-' && i == 0)
            negative = true;
        else {
            target = NullIntValue;
            return;
        }
    }
    if (negative)
        value = 0u - value;
    target = static_cast<typNullInt>(value);
}

bool ReadLeadingNumber(const UnicodeString& text, Extended* value)
{
    // Take only the characters of a plain decimal number, then let the C conversion read them.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    std::string number;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        number += static_cast<char>(text[i++].unicode());
    // What the C conversion would read as infinity, not-a-number or hexadecimal is refused.
    const UnicodeString rest = text.mid(i, 3);
    if (rest.compare(QStringLiteral("inf"), Qt::CaseInsensitive) == 0
        || rest.compare(QStringLiteral("nan"), Qt::CaseInsensitive) == 0)
        return false;
    if (rest.size() == 3 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X')
        && (isHexDigit(rest[2].unicode()) || rest[2] == u'.'))
        return false;
    bool digits = false;
    while (i < n && isDigit(text[i].unicode())) {
        number += static_cast<char>(text[i++].unicode());
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        number += '.';
        ++i;
        while (i < n && isDigit(text[i].unicode())) {
            number += static_cast<char>(text[i++].unicode());
            digits = true;
        }
    }
    if (!digits) {
        *value = 0;
        return true;
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && isDigit(text[j].unicode())) {
            number += 'e';
            number.append(text.mid(i + 1, j - i - 1).toStdString());
            while (j < n && isDigit(text[j].unicode()))
                number += static_cast<char>(text[j++].unicode());
        }
    }
    const double d = CStrToDouble(number.c_str(), nullptr);
    if (!std::isfinite(d))
        return false;
    *value = static_cast<Extended>(d);
    return true;
}
