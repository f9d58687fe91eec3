// Drives any text through the chain of the page's figures: a typed quantity and price made
// plain, shown by their slots, the row's amount, subtotal, tax at any tax ratio, total and the
// billed amount with its yen sign, and the billed amount made plain for editing again. Whatever
// the text and the options (decimals and modes in and out of range), nothing crashes and every
// text shown is a number the chain reads back: no "nan", "inf", "-0", exponent or over-long text.
//
// Input: bytes 0-9 the five slots' decimals and modes (signed); the rest, as UTF-8, is cut at
// the first two NUL bytes into quantity, price and tax ratio.
#include "app/FigureRules.h"
#include "model/Globals.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

// A figure as the page shows it, with separators: "-1,234.5".
const QRegularExpression shownPattern(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*(\\.[0-9]{1,2})?$"));
// A figure as it is kept for editing: "-1234.5".
const QRegularExpression plainPattern(QStringLiteral("^-?[0-9]+(\\.[0-9]{1,2})?$"));

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Empty, or a figure of the pattern that reads back as a value and is no negative zero.
void checkFigure(const UnicodeString& text, const QRegularExpression& pattern)
{
    if (text.isEmpty())
        return;
    check(pattern.match(text).hasMatch());
    check(!IsNullAmount(ReadFigure(text)));
    check(!text.startsWith(u'-') || text.contains(QRegularExpression(QStringLiteral("[1-9]"))));
}

void checkShown(const UnicodeString& text)
{
    checkFigure(text, shownPattern);
}

void checkPlain(const UnicodeString& text)
{
    checkFigure(text, plainPattern);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 * RoundingSlotCount)
        return 0;
    for (int i = 0; i < RoundingSlotCount; ++i) {
        OptionSettings.RateAccuracy[size_t(i)] = int8_t(data[2 * i]) % 5;
        OptionSettings.RateType[size_t(i)] = int8_t(data[2 * i + 1]) % 5;
    }
    const QStringList parts = QString::fromUtf8(reinterpret_cast<const char*>(data) + 2 * RoundingSlotCount,
                                                 qsizetype(size) - 2 * RoundingSlotCount)
                                  .split(QChar(u'\0'));
    const UnicodeString quantityTyped = parts.value(0);
    const UnicodeString priceTyped = parts.value(1);
    const UnicodeString ratio = parts.value(2);

    // The row: typed figures kept plain, shown by their slots, the amount from what shows.
    const UnicodeString quantity = NormalizeCellFigure(quantityTyped);
    const UnicodeString price = NormalizeCellFigure(priceTyped);
    checkPlain(quantity);
    checkPlain(price);
    const UnicodeString quantityShown = SlotFigureText(ReadFigure(quantity), QuantitySlot);
    const UnicodeString priceShown = SlotFigureText(ReadFigure(price), UnitPriceSlot);
    checkShown(quantityShown);
    checkShown(priceShown);
    const UnicodeString amount = RowAmountText(quantityShown, priceShown);
    checkPlain(amount);

    // The totals, each step reading the text the step before wrote.
    const UnicodeString subtotal = SlotFigureText(ReadFigure(amount), AmountSlot);
    checkShown(subtotal);
    const typNullAmount ratioValue = ReadFigure(ratio);
    const typNullAmount subtotalValue = ReadFigure(subtotal);
    UnicodeString tax;
    if (!IsNullAmount(ratioValue) && !IsNullAmount(subtotalValue))
        tax = SlotFigureText(subtotalValue * ratioValue / 100, TaxSlot);
    checkShown(tax);
    const typNullAmount taxValue = ReadFigure(tax);
    UnicodeString total;
    if (!IsNullAmount(subtotalValue) || !IsNullAmount(taxValue))
        total = SlotFigureText((IsNullAmount(subtotalValue) ? 0 : subtotalValue) + (IsNullAmount(taxValue) ? 0 : taxValue), TotalSlot);
    checkShown(total);

    // The money fields show any text, typed or pasted, as a figure or nothing.
    for (const UnicodeString& text : {quantityTyped, total}) {
        for (int slot = AmountSlot; slot <= TotalSlot; ++slot)
            checkShown(MoneyDisplayText(text, slot, false));
        const UnicodeString billed = MoneyDisplayText(text, TotalSlot, true);
        if (!billed.isEmpty()) {
            check(billed.startsWith(QChar(YenSign)));
            checkShown(billed.mid(1));
        }
        checkPlain(BilledAmountEditText(text));
        checkPlain(BilledAmountEditText(billed));
    }
    return 0;
}
