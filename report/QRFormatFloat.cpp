/*
 * Formats a number by a display mask of up to three sections, for positive, negative and zero
 * values. The entry function splits the mask, picks a section by the value's sign and passes it to
 * the section formatter, which works on the absolute value; a minus sign is added afterwards. A
 * section becomes a list of tokens that is walked twice, first to count digit slots and then to
 * write the text, so both walks must agree on which placeholders count.
 */
#include "QRFormatFloat.h"

#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <vector>

namespace {

// Splits a mask at ";" outside quotes; false for an unterminated quote.
bool splitSections(const UnicodeString& mask, std::vector<UnicodeString>* sections)
{
    UnicodeString current;
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections->push_back(current);
            current.clear();
            continue;
        }
        // Quote marks stay in the section text, because tokenize needs them again to tell literals
        // from placeholders.
        current += c;
    }
    if (!quote.isNull())
        return false;
    // Runs even when current is empty, so a mask yields at least one section, and "0;" yields two,
    // the second one empty.
    sections->push_back(current);
    return true;
}

struct Token {
    enum Kind { Digit0, DigitHash, Point, Literal, Exponent } kind;
    UnicodeString text; // literal text, or the exponent sign character
    int expDigits = 0;
};

// Reads a section into tokens; notes whether it groups thousands.
std::vector<Token> tokenize(const UnicodeString& s, bool* grouping)
{
    std::vector<Token> tokens;
    bool seenPoint = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            // splitSections has already refused unterminated quotes, so a closing one exists here;
            // a result of -1 would send the loop back to the start.
            const qsizetype end = s.indexOf(c, i + 1);
            tokens.push_back({Token::Literal, s.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == u'0') {
            tokens.push_back({Token::Digit0, {}});
        } else if (c == u'#') {
            tokens.push_back({Token::DigitHash, {}});
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            tokens.push_back({Token::Point, {}});
        } else if (c == u',') {
            // A comma before the point groups the whole integer part wherever it stands; after the
            // point it is dropped. Neither leaves a token.
            if (!seenPoint)
                *grouping = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            Token t{Token::Exponent, UnicodeString(c) + s[i + 1]};
            i += 2;
            while (i < s.size() && s[i] == u'0') {
                ++t.expDigits;
                ++i;
            }
            // The inner loop stops one past the last zero, so step back for the outer loop's
            // increment.
            --i;
            tokens.push_back(t);
        } else {
            tokens.push_back({Token::Literal, UnicodeString(c)});
        }
    }
    return tokens;
}

UnicodeString groupThousands(const UnicodeString& digits)
{
    UnicodeString r;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // With 7 digits, commas fall before indexes 1 and 4: 1234567 becomes 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            r += u',';
        r += digits[i];
    }
    return r;
}

UnicodeString formatSection(const UnicodeString& section, long double value)
{
    bool grouping = false;
    const std::vector<Token> tokens = tokenize(section, &grouping);
    int intSlots = 0, minInt = 0, fracSlots = 0, minFrac = 0;
    bool afterPoint = false;
    const Token* exponent = nullptr;
    for (const Token& t : tokens) {
        if (t.kind == Token::Point) {
            afterPoint = true;
        } else if (t.kind == Token::Exponent) {
            if (!exponent)
                exponent = &t;
        } else if (t.kind == Token::Digit0 || t.kind == Token::DigitHash) {
            if (exponent)
                continue;
            if (afterPoint) {
                ++fracSlots;
                // The position of the last 0, not a count of them: "0.#0#" has three decimal slots
                // and minFrac 2.
                if (t.kind == Token::Digit0)
                    minFrac = fracSlots;
            } else {
                ++intSlots;
                if (t.kind == Token::Digit0)
                    ++minInt;
            }
        }
    }

    long double v = std::fabs(value);
    int exp10 = 0;
    if (exponent && v != 0) {
        // The exponent leaves as many integer digits as there are slots. For 12345, "0.00E+00"
        // gives exp10 4 and v 1.2345, while "##0.0E+0" gives exp10 2 and v 123.45. Zero skips
        // this, as it has no logarithm.
        const int lead = std::max(intSlots, 1);
        exp10 = static_cast<int>(std::floor(std::log10(v))) - (lead - 1);
        v /= std::pow(10.0L, exp10);
        // Rounding may carry into one more digit.
        const std::string probe = CFormat("%.*Lf", fracSlots, v);
        // With "0.00E+00", 9.999 probes as "10.00", two integer digits for one slot, so it becomes
        // 0.9999 with exponent 1 and prints as 1.00E+01.
        if (static_cast<int>(probe.find('.') == std::string::npos ? probe.size() : probe.find('.')) > lead) {
            ++exp10;
            v /= 10;
        }
    }
    std::string fixed = CFormat("%.*Lf", fracSlots, v);
    const size_t dot = fixed.find('.');
    UnicodeString intDigits = QString::fromLatin1(fixed.substr(0, dot));
    UnicodeString fracDigits = dot == std::string::npos ? UnicodeString() : QString::fromLatin1(fixed.substr(dot + 1));
    // Drops only the zeros that # slots allow: 1.5 under "0.0#" goes from "50" to "5".
    while (fracDigits.size() > minFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    if (intDigits == QLatin1String("0") && minInt == 0)
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend(u'0');
    // Padding comes first, so added zeros are grouped too: 5 under "0,000" gives 0,005.
    if (grouping)
        intDigits = groupThousands(intDigits);

    UnicodeString out;
    int intSeen = 0;
    int fracSeen = 0;
    afterPoint = false;
    bool expDone = false;
    // Integer digits are right-aligned on the placeholders; extra digits go to the first one.
    const qsizetype extra = grouping ? intDigits.size() : std::max<qsizetype>(0, intDigits.size() - intSlots);
    qsizetype nextInt = 0;
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Point:
            // The point is written only when decimals remain, so 3 under "0.##" gives "3".
            afterPoint = true;
            if (!fracDigits.isEmpty())
                out += u'.';
            break;
        case Token::Digit0:
        case Token::DigitHash:
            if (expDone)
                break;
            if (!afterPoint) {
                if (intSeen == 0) {
                    out += intDigits.left(extra);
                    nextInt = extra;
                }
                ++intSeen;
                if (!grouping) {
                    // For 12345 under "00-00", the first slot writes the surplus 1 and then 2, the
                    // others 3, 4 and 5, giving 123-45. With fewer digits than slots, the left
                    // slots stay empty.
                    const qsizetype slotFromRight = intSlots - intSeen; // 0 for the last slot
                    if (intDigits.size() - nextInt > slotFromRight && nextInt < intDigits.size())
                        out += intDigits[nextInt++];
                }
            } else {
                if (fracSeen < fracDigits.size())
                    out += fracDigits[fracSeen];
                ++fracSeen;
            }
            break;
        case Token::Exponent: {
            if (expDone)
                break;
            expDone = true;
            out += t.text[0];
            // A negative exponent shows its minus under either form; "E+" also marks the others
            // with a plus, "E-" leaves them bare.
            if (exp10 < 0)
                out += u'-';
            else if (t.text[1] == u'+')
                out += u'+';
            UnicodeString e = QString::number(std::abs(exp10));
            while (e.size() < t.expDigits)
                e.prepend(u'0');
            out += e;
            break;
        }
        }
    }
    // Without integer slots the digits go in front of everything: 12.5 under ".00" gives 12.50.
    if (intSlots == 0 && !intDigits.isEmpty() && intSeen == 0)
        out.prepend(intDigits);
    return out;
}

} // namespace

bool QRFormatFloat(const UnicodeString& mask, long double value, UnicodeString* out)
{
    // Infinity and NaN have no digits to place; out is left untouched, as on every false return.
    if (!std::isfinite(value))
        return false;
    if (mask.isEmpty()) {
        *out = FloatToStr(value);
        return true;
    }
    std::vector<UnicodeString> sections;
    if (!splitSections(mask, &sections) || sections.size() > 3)
        return false;
    UnicodeString section = sections[0];
    bool sign = value < 0;
    // A negative section carries its own marking, such as "(0)", so no minus is added. If it is
    // empty, the first section is used with a minus.
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        section = sections[1];
        sign = false;
    }
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        section = sections[2];
    if (section.isEmpty()) {
        *out = FloatToStr(value);
        return true;
    }
    UnicodeString text = formatSection(section, value);
    // A value that rounds to zero shows no sign.
    bool allZero = true;
    for (const QChar c : text) {
        if (c >= u'1' && c <= u'9')
            allZero = false;
    }
    if (sign && !allZero)
        text.prepend(u'-');
    *out = text;
    return true;
}
