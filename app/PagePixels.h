// Conversion between the millimetres of page-object records and the pixels of the page.
#pragma once

#include "platform/rtl/System.h"

// Rounds a pixel value as the page does: the value printed with six decimals, its integer
// part, plus one when the first decimal is 5 to 9 (12.4999996 prints 12.500000 and gives 13).
// Negative values round by their magnitude, mirroring the positive rule.
int RoundPagePixel(Extended value);

// Millimetres to pixels along one axis of a page `pagePixels` wide (or high) for `paperMillimetres`;
// a page without size gives 0 and a value out of range is clamped to the int range.
// Pixel results are kept within ±PagePixelLimit, so no record can place a control out of reach.
constexpr int PagePixelLimit = 32767;

int MillimetresToPixels(Extended mm, int pagePixels, Extended paperMillimetres);

// Pixels to millimetres along one axis, unrounded; a page without size gives 0.
Extended PixelsToMillimetres(int px, int pagePixels, Extended paperMillimetres);
