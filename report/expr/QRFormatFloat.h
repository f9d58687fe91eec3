// Numbers formatted with a numeric mask ("#,##0.00", "0.0E+00", "0;(0);'zero'"), with "." as the
// decimal separator and "," for grouping whatever the locale.
#pragma once

#include "platform/rtl/System.h"

// Formats `value` with `mask` as FormatFloat does: "0" a digit always shown, "#" a digit shown
// when significant, "." the decimal separator, "," grouping, "E+" "E-" "e+" "e-" an exponent,
// quoted text shown as it stands, and up to three sections (positive; negative; zero). The value
// is rounded, halves away from zero, to the digits shown. An empty mask gives the general format.
// False (and *out untouched) for a value that is not finite, a quote left open or more than
// three sections, which an expression reports as an error.
bool QRFormatFloat(const UnicodeString& mask, long double value, UnicodeString* out);
