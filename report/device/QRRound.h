// The rounding of lengths to device pixels and whole numbers throughout the engine.
#pragma once

#include "platform/rtl/System.h"

#include <cmath>
#include <limits>

// Nearest integer, halves to even; beyond int's range the nearest end of it, NaN as 0.
inline int QRRound(Extended value)
{
    // Measures are bounded where they enter; this guards every other conversion.
    if (!(value > -2147483648.0L && value < 2147483647.0L))
        return std::isnan(value) ? 0 : value > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    // rint rounds halves to even in the default rounding mode, as nearbyint does, without
    // saving and restoring the floating-point environment on every call. The whole number it
    // gives goes to int through double, which holds it exactly: a cast straight from the
    // extended float would switch the x87 rounding mode to truncation and back around every
    // conversion, and the layout code converts millions of lengths in a long run.
    return static_cast<int>(static_cast<double>(std::rint(value)));
}
