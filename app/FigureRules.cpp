/*
 * Turns figure texts into numbers, and numbers back into the texts the page shows or keeps for
 * editing. ReadFigure is the way in; SlotFigureText writes by an option slot's decimals and mode,
 * PlainFigureText cuts at two decimals whatever the options say. The cell, row and billed-amount
 * functions chain these. Both writers end in readable(), so a figure too long to read back becomes
 * empty.
 */
#include "FigureRules.h"

#include "model/Globals.h"
#include "model/HalfWidth.h"
#include "model/NumberText.h"
#include "model/RowText.h"

#include <algorithm>

namespace {

// A slot number as an index into the option arrays; a slot out of range reads slot 1.
size_t slotIndex(int slot)
{
    // Below 1 gives index 0, above RoundingSlotCount the last index, so the array access stays in
    // bounds.
    return size_t(std::clamp(slot, 1, RoundingSlotCount) - 1);
}

// The text, or empty when the reader would refuse it for its length.
UnicodeString readable(const UnicodeString& text)
{
    return text.size() > MaxAmountTextLength ? UnicodeString() : text;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

int SlotDecimals(int slot)
{
    return std::clamp(OptionSettings.RateAccuracy[slotIndex(slot)], 0, 2);
}

int SlotMode(int slot)
{
    return OptionSettings.RateType[slotIndex(slot)];
}

typNullAmount ReadFigure(const UnicodeString& text)
{
    typNullAmount value = NullAmountValue;
    return StrToNullAmount(value, text);
}

UnicodeString SlotFigureText(typNullAmount value, int slot)
{
    // The length is tested after the separators go in, since they count towards what ReadFigure is
    // given.
    return readable(InsertThousandsSeparators(FormatNumber(value, SlotDecimals(slot), SlotMode(slot), true)));
}

UnicodeString PlainFigureText(typNullAmount value)
{
    return readable(FormatNumber(value, 2, TruncateMode, true));
}

UnicodeString NormalizeCellFigure(const UnicodeString& typed)
{
    return PlainFigureText(ReadFigure(ToHalfWidthText(typed)));
}

UnicodeString RowAmountText(const UnicodeString& quantityShown, const UnicodeString& priceShown)
{
    const typNullAmount quantity = ReadFigure(quantityShown);
    const typNullAmount price = ReadFigure(priceShown);
    if (IsNullAmount(quantity) || IsNullAmount(price))
        return UnicodeString();
    return PlainFigureText(quantity * price);
}

UnicodeString BilledAmountEditText(const UnicodeString& text)
{
    // For "¥1,200円" the yen sign and the last character go, "1,200" is read and "1200" comes back.
    // At most one character goes from each end.
    UnicodeString plain = text.trimmed();
    // Only currency marks go: a sign or a point before the digits belongs to the number.
    if (!plain.isEmpty() && (plain[0] == QChar(YenSign) || plain[0] == u'\uFFE5' || plain[0] == u'\\'))
        plain.remove(0, 1);
    if (!plain.isEmpty()) {
        const QChar last = plain.back();
        if (!isDigit(last) && last != u'-' && last != u'+' && last != u'.')
            plain.chop(1);
    }
    // Trimmed again because blanks may have stood between the marks, as in "¥ 円".
    if (plain.trimmed().isEmpty())
        return UnicodeString();
    return PlainFigureText(ReadFigure(plain));
}

UnicodeString MoneyDisplayText(const UnicodeString& text, int slot, bool withYen)
{
    const UnicodeString figure = SlotFigureText(ReadFigure(text), slot);
    if (figure.isEmpty() || !withYen)
        return figure;
    return QChar(YenSign) + figure;
}

bool MoneyFieldAccepts(char16_t c)
{
    // Return is below 0x20 too, so it must be refused before the control characters are let
    // through.
    if (c == u'\r')
        return false;
    return c < 0x20 || (c >= u'0' && c <= u'9') || c == u',' || c == u'-' || c == u'.';
}

UnicodeString DateFieldInput(const UnicodeString& text)
{
    return ToHalfWidthText(text);
}

typNullInt ReadDateField(const UnicodeString& text)
{
    typNullInt value = NullIntValue;
    StrToNullInt(value, text);
    return value;
}

UnicodeString DateFieldText(typNullInt value)
{
    return IsNullInt(value) ? UnicodeString() : UnicodeString::number(value);
}
