// Nullable numbers of the document: an integer and an extended amount with a reserved unset value.
#pragma once

#include <cstdint>
#include <limits>

// A document date part: a signed 32-bit integer whose unset value is 0x80000001.
using typNullInt = std::int32_t;
// The unset value of a typNullInt (-2147483647, not the most negative integer).
constexpr typNullInt NullIntValue = -2147483647;
// True when the integer holds no value.
constexpr bool IsNullInt(typNullInt v) { return v == NullIntValue; }

// An amount, quantity or price: the 80-bit extended type.
using typNullAmount = long double;
// The unset value of a typNullAmount: the smallest positive normal extended value, 2^-16382.
constexpr typNullAmount NullAmountValue = std::numeric_limits<long double>::min();
// True when the amount holds no value.
constexpr bool IsNullAmount(typNullAmount v) { return v == NullAmountValue; }
