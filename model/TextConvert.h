// Text across the border between UTF-16 and the ANSI code page (code page 932).
#pragma once

#include <string>

// UTF-16 text in the ANSI code page; a character the code page lacks becomes its default
// character '?'. Never fails: input that cannot be converted gives an empty result.
std::string WideToAnsi(const std::u16string& text);
// ANSI text in UTF-16; an invalid or truncated byte sequence becomes the code page's default
// wide character. Never fails: input that cannot be converted gives an empty result.
std::u16string AnsiToWide(const std::string& text);
