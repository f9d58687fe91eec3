// Number text of amounts, quantities and prices: rounding by mode, formatting with a fixed
// number of decimals, thousands separators, and the integer parse of stored dates.
// Number text always uses "." as the decimal point and "," as the only separator.
#pragma once

#include "NullTypes.h"

#include "platform/rtl/System.h"

// Rounding modes of the option record: 0 round up, 1 truncate, 2 round half up; any other
// value applies no rounding.
enum : int { RoundUpMode = 0, TruncateMode = 1, RoundHalfUpMode = 2 };

// The amount rounded at its `decimals`-th place by `mode` and printed with exactly that many
// decimals ("-" for negatives, no "+", no exponent, no separators); with `strip`, trailing
// zeros after the point and then a bare point are removed. Empty for an unset or non-finite
// amount. A value that rounds to zero never shows a minus sign.
UnicodeString FormatNumber(typNullAmount amount, int decimals, int mode, bool strip);

// The value rounded to an integer by `mode`, a negative one by its magnitude as a positive one
// is: 0 away from zero (round up), 1 toward zero, 2 half away from zero. The fraction is judged
// on the value printed with six decimals, which absorbs the representation error of decimal
// amounts held in binary.
Extended RoundByMode(Extended value, int mode);

// The number text with "," between groups of three integer digits ("-1234.5" → "-1,234.5").
UnicodeString InsertThousandsSeparators(const UnicodeString& source);

// Reads a stored integer: commas are skipped, a "-" counts only as the first character, any
// other character, an empty text or one of more than 32 characters gives the unset value.
// The digits wrap around modulo 2^32, so "4294967297" reads as 1.
void StrToNullInt(typNullInt& target, const UnicodeString& text);

// Reads the number at the start of a text as the C conversion does (leading blanks skipped,
// optional sign, digits with an optional ".", optional exponent). Sets *value (a double widened
// to extended) and returns true; *value is 0 when the text does not start with a number.
// Returns false, leaving *value alone, for what would not be a plain finite number: "inf",
// "nan", hexadecimal ("0x1A") and overflow.
bool ReadLeadingNumber(const UnicodeString& text, Extended* value);
