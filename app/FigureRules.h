// The number rules of the page's figures: how a field or cell text is read, how each figure is
// written by its option slot, the billed amount's yen sign and the money fields' key filter.
// Every text written here reads back through ReadFigure, so no step of the total chain shows a
// text that the next step cannot read.
#pragma once

#include "model/NullTypes.h"
#include "platform/rtl/System.h"

// The option slots of the figures, numbered as the options dialog numbers them.
enum FigureSlot : int { QuantitySlot = 1, UnitPriceSlot = 2, AmountSlot = 3, TaxSlot = 4, TotalSlot = 5 };

// The yen sign the billed amount shows before its figure.
constexpr char16_t YenSign = u'\u00A5';

// Decimals of a slot from the options, held to 0..2 (a hand-edited setting may say more).
int SlotDecimals(int slot);
// Rounding mode of a slot from the options; a mode the rounding does not know rounds nothing.
int SlotMode(int slot);

// A field's or cell's text as a figure: commas dropped, the leading number read; unset for an
// empty text, one of more than 129 characters, and what is no plain number ("nan", "inf").
typNullAmount ReadFigure(const UnicodeString& text);
// A figure as the page shows it: the slot's decimals and rounding, trailing zeros stripped,
// thousands separators. Empty for no value and for a text longer than ReadFigure takes.
UnicodeString SlotFigureText(typNullAmount value, int slot);
// A figure as it is kept for editing: two decimals cut, trailing zeros stripped, no separators.
// Empty for no value and for a text longer than ReadFigure takes.
UnicodeString PlainFigureText(typNullAmount value);

// A typed quantity, price or amount as the cell keeps it: full-width digits, commas, points
// and minus signs made half-width, then read and written as PlainFigureText.
UnicodeString NormalizeCellFigure(const UnicodeString& typed);
// The amount of a row from the shown quantity and price (PlainFigureText of the product), or
// empty when either has no value.
UnicodeString RowAmountText(const UnicodeString& quantityShown, const UnicodeString& priceShown);

// The billed amount's text made plain for editing: blanks trimmed, a leading currency mark
// (yen sign, full-width yen sign or backslash) and a trailing mark that is no digit, sign or
// point dropped, then read and written as PlainFigureText. Empty when nothing remains.
UnicodeString BilledAmountEditText(const UnicodeString& text);
// What a money field shows for its text: SlotFigureText of the slot, after the yen sign for the
// billed amount; empty when the text has no value.
UnicodeString MoneyDisplayText(const UnicodeString& text, int slot, bool withYen);
// True for the characters the money fields take from the keyboard and the input method:
// control characters but Return, digits, ",", "-" and ".".
bool MoneyFieldAccepts(char16_t c);

// The most digits a date field (year, month, day) takes: every such number fits the
// document's integer, so what the field shows is what the file keeps.
constexpr int DateFieldDigits = 9;
// The text a date field's user puts in, made half-width as the item grid reads its figures:
// full-width digits become digits.
UnicodeString DateFieldInput(const UnicodeString& text);
// A date field's text as the document keeps it: no value for an empty text or one that is no
// whole number.
typNullInt ReadDateField(const UnicodeString& text);
// A date field's number as the page shows and prints it and as it is put on the page: no
// leading zeros, empty for no value.
UnicodeString DateFieldText(typNullInt value);
