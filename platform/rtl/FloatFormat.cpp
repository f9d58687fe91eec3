// Number text in the class library's forms: the fixed format settings, decimal rounding, the
// float formats of FloatToStrF and numeric masks.
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// FloatToDecimal prints one digit before the point and 17 after it, so there are 18 significant
// digits to choose from; raising this limit means widening that format and its substr together.
constexpr int MaxPrecision = 18;

// Fields not assigned here, the separators among them, keep the defaults of TFormatSettings.
TFormatSettings makeJapaneseSettings()
{
    TFormatSettings s;
    s.CurrencyString = QStringLiteral("\u00A5");
    s.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    s.LongDateFormat = QStringLiteral("yyyy'\u5E74'm'\u6708'd'\u65E5'");
    s.ShortTimeFormat = QStringLiteral("h:nn");
    s.LongTimeFormat = QStringLiteral("h:nn:ss");
    s.TimeAMString = QStringLiteral("\u5348\u524D");
    s.TimePMString = QStringLiteral("\u5348\u5F8C");
    for (int m = 0; m < 12; ++m) {
        s.ShortMonthNames[m] = QString::number(m + 1) + QStringLiteral("\u6708");
        s.LongMonthNames[m] = s.ShortMonthNames[m];
    }
    // The string is indexed by day with Sunday first, so index 0 gives the Sunday name; the long
    // names add the common ending to the same character.
    static const char16_t days[] = u"\u65E5\u6708\u706B\u6C34\u6728\u91D1\u571F";
    for (int d = 0; d < 7; ++d) {
        s.ShortDayNames[d] = QString(QChar(days[d]));
        s.LongDayNames[d] = s.ShortDayNames[d] + QStringLiteral("\u66DC\u65E5");
    }
    // The eras with the first days a Japanese system's calendar gives them: Meiji counts from
    // the first day of its first year.
    s.EraInfo = {
        {QStringLiteral("\u660E\u6CBB"), QStringLiteral("M"), 1868, 1, 1},
        {QStringLiteral("\u5927\u6B63"), QStringLiteral("T"), 1912, 7, 30},
        {QStringLiteral("\u662D\u548C"), QStringLiteral("S"), 1926, 12, 25},
        {QStringLiteral("\u5E73\u6210"), QStringLiteral("H"), 1989, 1, 8},
        {QStringLiteral("\u4EE4\u548C"), QStringLiteral("R"), 2019, 5, 1},
    };
    return s;
}

// "NAN", "INF" or "-INF" for a value that is not finite; empty otherwise.
UnicodeString nonFiniteText(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return UnicodeString();
}

// The integer and fraction digits of a rounded value, without sign or separators.
void splitDigits(const TFloatRec& rec, UnicodeString* intDigits, UnicodeString* fracDigits)
{
    // A record means 0.DIGITS times ten to the Exponent, so Exponent counts the digits before the
    // point. 123.45 is "12345" with 3 and splits into "123" and "45"; 1200 is "12" with 4 and is
    // padded to "1200"; 0.05 is "5" with -1 and gives no integer digits and the fraction "05".
    const UnicodeString digits = QString::fromLatin1(rec.Digits.data(), static_cast<qsizetype>(rec.Digits.size()));
    if (rec.Exponent > 0) {
        *intDigits = digits.left(rec.Exponent);
        while (intDigits->size() < rec.Exponent)
            intDigits->append(u'0');
        *fracDigits = digits.mid(rec.Exponent);
    } else {
        intDigits->clear();
        *fracDigits = UnicodeString(-rec.Exponent, u'0') + digits;
    }
}

// Takes bare digits without a sign. A separator goes in wherever the digits still to come are a
// multiple of three: with seven digits that is before index 1 and index 4, as in 1,234,567. The
// test for i > 0 keeps "123" from starting with one.
UnicodeString groupThousands(const UnicodeString& digits)
{
    UnicodeString r;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            r += QChar(FormatSettings().ThousandSeparator);
        r += digits[i];
    }
    return r;
}

// "d.dddE+xxx": `precision` significant digits, the exponent signed with at least `expDigits`.
UnicodeString exponentText(const TFloatRec& rec, int precision, int expDigits)
{
    UnicodeString digits = QString::fromLatin1(rec.Digits.data(), static_cast<qsizetype>(rec.Digits.size()));
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    // FloatToDecimal strips trailing zeros, so they are put back here: 1.5 at precision 4 becomes
    // "1500" and, with three exponent digits, reads 1.500E+000.
    while (digits.size() < precision)
        digits.append(u'0');
    // The record puts the point before the first digit and this form puts it after, hence one
    // less. Zero has no digits and gets exponent 0.
    const int exp10 = rec.Digits.empty() ? 0 : rec.Exponent - 1;
    UnicodeString out = digits.left(1);
    if (digits.size() > 1)
        out += QChar(FormatSettings().DecimalSeparator) + digits.mid(1);
    out += exp10 < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    // Justifying pads a short exponent but does not cut a long one.
    out += QString::number(std::abs(exp10)).rightJustified(expDigits, u'0');
    return out;
}

// General form: fixed where it fits `precision` digits and the value is at least 0.0001.
UnicodeString generalText(const TFloatRec& rec, int precision)
{
    if (rec.Digits.empty())
        return QStringLiteral("0");
    const UnicodeString digits = QString::fromLatin1(rec.Digits.data(), static_cast<qsizetype>(rec.Digits.size()));
    // At precision 15, 1e14 has Exponent 15 and stays fixed, while 1e15 has 16 and becomes "1E15".
    // At the small end 0.0001 has Exponent -3 and stays fixed, and 0.00001 has -4 and becomes
    // "1E-5".
    if (rec.Exponent > precision || rec.Exponent < -3) {
        UnicodeString out = digits.left(1);
        if (digits.size() > 1)
            out += QChar(FormatSettings().DecimalSeparator) + digits.mid(1);
        return out + u'E' + QString::number(rec.Exponent - 1);
    }
    UnicodeString intDigits, fracDigits;
    splitDigits(rec, &intDigits, &fracDigits);
    if (intDigits.isEmpty())
        intDigits = QStringLiteral("0");
    // No trailing zeros need removing, since the record holds none; a whole number therefore shows
    // no separator.
    return fracDigits.isEmpty() ? intDigits : intDigits + QChar(FormatSettings().DecimalSeparator) + fracDigits;
}

// Fixed form with exactly `digits` decimals, grouped when asked; no sign.
UnicodeString fixedText(const TFloatRec& rec, int digits, bool grouped)
{
    UnicodeString intDigits, fracDigits;
    splitDigits(rec, &intDigits, &fracDigits);
    if (intDigits.isEmpty())
        intDigits = QStringLiteral("0");
    if (grouped)
        intDigits = groupThousands(intDigits);
    if (digits <= 0)
        return intDigits;
    // This pads but does not cut, so the record must already be rounded to at most `digits`
    // decimals, as FloatToStrF does by passing the same count to FloatToDecimal.
    while (fracDigits.size() < digits)
        fracDigits.append(u'0');
    return intDigits + QChar(FormatSettings().DecimalSeparator) + fracDigits;
}

// An amount placed in the settings' currency pattern.
UnicodeString currencyText(const UnicodeString& amount, bool negative)
{
    // The class library's patterns, "$" standing for the sign and "1" for the amount.
    static const char* const positive[] = {"$1", "1$", "$ 1", "1 $"};
    // The position in each table is the value of the format setting, so the order must not change.
    // Minus signs and parentheses are copied as they stand; pattern 1 turns 1,234 into the minus,
    // the currency string and then 1,234.
    static const char* const negativePatterns[] = {"($1)", "-$1", "$-1", "$1-", "(1$)", "-1$", "1-$", "1$-",
                                                   "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    const TFormatSettings& fs = FormatSettings();
    // The clamps match the table sizes, 16 and 4, and keep an out-of-range setting from reading
    // past the end.
    const char* pattern = negative ? negativePatterns[std::clamp(fs.NegCurrFormat, 0, 15)]
                                   : positive[std::clamp(fs.CurrencyFormat, 0, 3)];
    UnicodeString out;
    // One pass over the pattern, not text replacement, so a "1" or "$" inside the inserted amount
    // or currency string is not taken for a placeholder.
    for (const char* p = pattern; *p; ++p) {
        if (*p == '$')
            out += fs.CurrencyString;
        else if (*p == '1')
            out += amount;
        else
            out += QChar(QLatin1Char(*p));
    }
    return out;
}

// -- numeric masks ---------------------------------------------------------------------------

// Splits a mask at ";" outside quotes; an unterminated quote runs to the end of the mask.
std::vector<UnicodeString> splitSections(const UnicodeString& mask)
{
    std::vector<UnicodeString> sections;
    UnicodeString current;
    // A null character means outside quotes; otherwise it holds the quote that opened, so the
    // other kind of quote inside is plain text.
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections.push_back(current);
            current.clear();
            continue;
        }
        // Quotes stay in the section text, because parseSection needs them to tell literals from
        // placeholders.
        current += c;
    }
    // The last piece is added even when empty, so the result has at least one section, and "0;"
    // gives two.
    sections.push_back(current);
    return sections;
}

// Tokens are built by position as kind, text, expDigits, so the order of the members matters.
struct Token {
    enum Kind { Digit0, DigitHash, Point, Literal, Exponent } kind;
    UnicodeString text;  // literal text, or "E+" / "e-" and the like
    int expDigits = 0;
};

// One section of a mask read into placeholders and literals.
struct Section {
    std::vector<Token> tokens;
    bool grouping = false;
    int intSlots = 0;   // digit placeholders before the point
    int minInt = 0;     // of which "0"
    int fracSlots = 0;  // digit placeholders after the point
    int minFrac = 0;    // position of the last "0" after the point
    bool exponent = false;
};

// Works in two passes: the first cuts the text into tokens, the second counts the digit
// placeholders that rounding and layout depend on.
Section parseSection(const UnicodeString& s)
{
    Section sec;
    bool seenPoint = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            qsizetype end = s.indexOf(c, i + 1);
            if (end < 0)
                end = s.size();
            sec.tokens.push_back({Token::Literal, s.mid(i + 1, end - i - 1)});
            // The loop's own increment then steps past the closing quote, or ends the loop when
            // the quote was not closed.
            i = end;
        } else if (c == u'0') {
            sec.tokens.push_back({Token::Digit0, {}});
        } else if (c == u'#') {
            sec.tokens.push_back({Token::DigitHash, {}});
        } else if (c == u'.' && !seenPoint) {
            // A second point fails the test above and falls through to the last branch as a
            // literal.
            seenPoint = true;
            sec.tokens.push_back({Token::Point, {}});
        } else if (c == u',') {
            // A comma is not printed where it stands; before the point it turns grouping on, and
            // after it has no effect.
            if (!seenPoint)
                sec.grouping = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            // An "E" counts as an exponent only with a sign after it, otherwise it is a literal.
            // "E+00" gives the text "E+" and expDigits 2.
            Token t{Token::Exponent, UnicodeString(c) + s[i + 1]};
            i += 2;
            while (i < s.size() && s[i] == u'0') {
                ++t.expDigits;
                ++i;
            }
            // The zero loop stopped one character past the exponent; this gives it back to the
            // outer increment, which would otherwise skip it.
            --i;
            sec.tokens.push_back(t);
        } else {
            sec.tokens.push_back({Token::Literal, UnicodeString(c)});
        }
    }
    bool afterPoint = false;
    bool afterExponent = false;
    for (const Token& t : sec.tokens) {
        if (t.kind == Token::Point) {
            afterPoint = true;
        } else if (t.kind == Token::Exponent) {
            // Placeholders after the exponent are left out of the counts, and formatSection prints
            // nothing for them either.
            afterExponent = true;
        } else if ((t.kind == Token::Digit0 || t.kind == Token::DigitHash) && !afterExponent) {
            if (afterPoint) {
                ++sec.fracSlots;
                if (t.kind == Token::Digit0)
                    sec.minFrac = sec.fracSlots;
            } else {
                ++sec.intSlots;
                if (t.kind == Token::Digit0)
                    ++sec.minInt;
            }
        }
    }
    sec.exponent = afterExponent;
    return sec;
}

// Rounds |value| as the section shows it.
TFloatRec roundForSection(const Section& sec, long double value)
{
    TFloatRec rec;
    // Every placeholder is one significant digit, so "0.00E+00" keeps three. The 999 decimals
    // leave that count in charge for any magnitude a double can hold.
    if (sec.exponent)
        FloatToDecimal(rec, value, std::clamp(sec.intSlots + sec.fracSlots, 1, MaxPrecision), 999);
    else
        FloatToDecimal(rec, value, 15, sec.fracSlots);
    return rec;
}

// The section's text for a rounded value, without sign.
UnicodeString formatSection(const Section& sec, const TFloatRec& rec)
{
    // The digits are settled first, as two strings, and then dealt out to the tokens from left to
    // right.
    UnicodeString intDigits, fracDigits;
    int exp10 = 0;
    if (sec.exponent) {
        // The leading placeholders take the first digits; the exponent says where the point was.
        const int lead = std::max(sec.intSlots, 1);
        UnicodeString digits = QString::fromLatin1(rec.Digits.data(), static_cast<qsizetype>(rec.Digits.size()));
        // For "00.0E+0" the value 1234 is rounded to "123" with Exponent 4; two leading digits
        // give "12", "3" and exponent 2, shown as 12.3E+2. Zero keeps exponent 0.
        if (!rec.Digits.empty())
            exp10 = rec.Exponent - lead;
        while (digits.size() < lead)
            digits.append(u'0');
        intDigits = digits.left(lead);
        fracDigits = digits.mid(lead);
    } else {
        splitDigits(rec, &intDigits, &fracDigits);
    }
    while (fracDigits.size() > sec.minFrac && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    // With "0.0##", 1.5 shows as 1.5 and 2 as 2.0: the "0" places are filled and the "#" places
    // stay empty.
    while (fracDigits.size() < sec.minFrac)
        fracDigits.append(u'0');
    // Leading zeros are removed and then restored up to the count of "0" placeholders, so "000"
    // shows 7 as 007 and "#.##" shows 0.5 as .5.
    while (intDigits.startsWith(u'0'))
        intDigits.remove(0, 1);
    while (intDigits.size() < sec.minInt)
        intDigits.prepend(u'0');
    // Grouping comes after the padding so that padded zeros are grouped too: with a comma
    // separator, "0,000" shows 7 as 0,007.
    if (sec.grouping)
        intDigits = groupThousands(intDigits);

    UnicodeString out;
    int intSeen = 0;
    int fracSeen = 0;
    bool afterPoint = false;
    bool expDone = false;
    // Integer digits are right-aligned on the placeholders; extra digits go to the first one.
    const qsizetype extra = sec.grouping ? intDigits.size() : std::max<qsizetype>(0, intDigits.size() - sec.intSlots);
    // Index of the next integer digit to place. For "00-00" and 12345 one digit is extra: the
    // first placeholder writes "12", the second "3", then the literal and "45", giving 123-45.
    // Grouped text is written whole at the first placeholder, since its separators have no slots.
    qsizetype nextInt = 0;
    for (const Token& t : sec.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Point:
            afterPoint = true;
            // Without fraction digits the separator is dropped as well, so "0.##" shows 5 as 5.
            if (!fracDigits.isEmpty())
                out += QChar(FormatSettings().DecimalSeparator);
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
                if (!sec.grouping) {
                    const qsizetype slotFromRight = sec.intSlots - intSeen;  // 0 for the last slot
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
            // A minus is shown whatever the mask says; a plus only when the mask has "E+" or "e+".
            if (exp10 < 0)
                out += u'-';
            else if (t.text[1] == u'+')
                out += u'+';
            out += QString::number(std::abs(exp10)).rightJustified(t.expDigits, u'0');
            break;
        }
        }
    }
    // A mask such as ".00" has no place for integer digits, so they go in front of everything,
    // literals included: 12.5 gives 12.50.
    if (sec.intSlots == 0 && !intDigits.isEmpty() && intSeen == 0)
        out.prepend(intDigits);
    return out;
}

} // namespace

// Built on the first call and shared as one constant object from then on.
const TFormatSettings& FormatSettings()
{
    static const TFormatSettings settings = makeJapaneseSettings();
    return settings;
}

void FloatToDecimal(TFloatRec& result, long double value, int precision, int decimals)
{
    // Clears what the caller's record held, so each early return below leaves no old digits
    // behind. NaN and infinity are marked by the Exponent values -32768 and 32767, without digits.
    result = TFloatRec();
    if (std::isnan(value)) {
        result.Exponent = -32768;
        return;
    }
    if (std::isinf(value)) {
        result.Exponent = 32767;
        result.Negative = value < 0;
        return;
    }
    if (value == 0)
        return;
    // Eighteen significant digits first, then one rounding of halves away from zero: so an
    // amount like 0.125 shows as 0.13, and binary noise below the 18th digit never decides.
    const std::string text = CFormat("%.17Le", std::fabs(value));
    // Skips the point at index 1 to join the 18 digits. 0.125 is printed as 1.25 with exponent -1,
    // which becomes the digits "125", zeros after them, and Exponent 0.
    std::string digits = text.substr(0, 1) + text.substr(2, 17);
    int exponent = std::atoi(text.c_str() + text.find('e') + 1) + 1;
    // The tighter limit wins. 1234.567 at precision 15 with two decimals has four integer digits,
    // so six digits are kept and round to "123457".
    const long long wanted = std::min<long long>(std::clamp(precision, 1, MaxPrecision),
                                                 static_cast<long long>(exponent) + std::max(decimals, 0));
    // Below zero even the first digit lies beyond the rounding place. Exactly zero must go on:
    // 0.05 at one decimal keeps no digits, but its 5 rounds up to 0.1.
    if (wanted < 0)
        return;
    const size_t count = static_cast<size_t>(wanted);
    std::string kept = digits.substr(0, count);
    if (count < digits.size() && digits[count] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        // Nines turn to zeros while the carry moves left. If it runs off the front the number
        // gains a digit: 9.996 at two decimals goes from "999" to "1000" and its Exponent from 1
        // to 2, which is 10.
        while (i >= 0 && kept[static_cast<size_t>(i)] == '9')
            kept[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++kept[static_cast<size_t>(i)];
        } else {
            kept.insert(kept.begin(), '1');
            ++exponent;
        }
    }
    while (!kept.empty() && kept.back() == '0')
        kept.pop_back();
    // A value rounded away leaves before Negative is set, so -0.001 at two decimals shows as 0.00
    // with no minus.
    if (kept.empty())
        return;
    result.Digits = kept;
    result.Exponent = exponent;
    result.Negative = value < 0;
}

UnicodeString FloatToStrF(long double value, TFloatFormat format, int precision, int digits)
{
    const UnicodeString special = nonFiniteText(value);
    if (!special.isEmpty())
        return special;
    precision = std::clamp(precision, 1, MaxPrecision);
    TFloatRec rec;
    UnicodeString body;
    switch (format) {
    case ffGeneral:
        // So many decimals are allowed that the precision alone limits the digits; the exponent
        // form does the same.
        FloatToDecimal(rec, value, precision, 9999);
        body = generalText(rec, precision);
        break;
    case ffExponent:
        FloatToDecimal(rec, value, precision, 9999);
        body = exponentText(rec, precision, std::clamp(digits, 0, 4));
        break;
    case ffFixed:
    case ffNumber:
    case ffCurrency:
        digits = std::clamp(digits, 0, MaxPrecision);
        FloatToDecimal(rec, value, precision, digits);
        // For example 12345 at precision 3 leaves "123" with Exponent 5 and shows as 1.23E4.
        // Currency amounts that end here get no currency string.
        if (rec.Exponent > precision) {
            // Too many integer digits for the precision: the general form, as the library does.
            body = generalText(rec, precision);
            break;
        }
        body = fixedText(rec, digits, format != ffFixed);
        // The pattern places the minus or parentheses itself, so this returns before the sign is
        // added below.
        if (format == ffCurrency)
            return currencyText(body, rec.Negative);
        break;
    }
    return rec.Negative ? u'-' + body : body;
}

UnicodeString FloatToStr(long double value)
{
    // Fifteen digits hide the binary noise of a double: the sum of 0.1 and 0.2 shows as 0.3.
    return FloatToStrF(value, ffGeneral, 15, 0);
}

UnicodeString FormatFloat(const UnicodeString& format, long double value)
{
    const UnicodeString special = nonFiniteText(value);
    if (!special.isEmpty())
        return special;
    if (format.isEmpty())
        return FloatToStr(value);
    std::vector<UnicodeString> sections = splitSections(format);
    // Sections not given become empty, which the tests below read as absent, and those past the
    // third are dropped.
    sections.resize(3);
    // A negative value takes the second section when there is one; its sign is then the
    // section's business. A value that rounds to zero takes the third.
    int chosen = value < 0 && !sections[1].isEmpty() ? 1 : 0;
    if (value == 0 && !sections[2].isEmpty())
        chosen = 2;
    if (sections[chosen].isEmpty())
        return FloatToStr(value);
    Section sec = parseSection(sections[chosen]);
    TFloatRec rec = roundForSection(sec, value);
    // More than 18 integer digits is too many for a fixed mask, so 1e18, with Exponent 19, shows
    // as 1E18.
    if (!sec.exponent && rec.Exponent > 18)
        return FloatToStr(value);
    // The value was not zero or no zero section exists, and no digits are left. With
    // "0.00;(0.00)", -0.001 starts in the second section, rounds to nothing and goes back to the
    // first as 0.00; the blank record carries no sign.
    if (rec.Digits.empty() && chosen != 2) {
        chosen = sections[2].isEmpty() ? 0 : 2;
        sec = parseSection(sections[chosen]);
        rec = TFloatRec();
    }
    const UnicodeString text = formatSection(sec, rec);
    // Only the first section gets an automatic minus: -5 is -5 under "0", but (5) under "0;(0)".
    return chosen == 0 && rec.Negative ? u'-' + text : text;
}
