// Mapping of full-width text typed with a Japanese input method to half-width form: kana to
// half-width katakana, full-width letters, digits and symbols to ASCII.
#pragma once

#include "platform/rtl/System.h"

#include <string>

// Writes the half-width form of one UTF-16 code unit into `out` (one or two characters, then a
// terminating zero) and returns `out`. A character outside the tables is copied unchanged.
char16_t* ToHalfWidthChar(char16_t c, char16_t out[3]);
// The half-width form of ANSI (code page 932) text, as ANSI text: every half-width character
// is one byte. A character the code page lacks comes back as '?'.
std::string ToHalfWidthAnsi(const std::string& text);
// The same for a UTF-16 text: converted to the ANSI code page, mapped, and converted back.
UnicodeString ToHalfWidthText(const UnicodeString& text);
