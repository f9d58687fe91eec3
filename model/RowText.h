// Text helpers of item rows: reading an amount back from its text, the decimal text of an
// integer, replace-all, and the line-break escape of item texts in the document file.
#pragma once

#include "NullTypes.h"

#include "platform/rtl/System.h"

#include <string>

// Longest amount text that is read; a longer one (commas counted) gives the unset value.
constexpr int MaxAmountTextLength = 129;

// Sets `result` from the text and returns it. An empty text or one of more than 129
// characters gives the unset value; otherwise every "," is dropped and the leading number is
// read as a double (a text without a number gives 0). "inf", "nan", hexadecimal and overflow
// give the unset value, never a non-finite amount.
typNullAmount& StrToNullAmount(typNullAmount& result, const UnicodeString& text);

// Sets `result` to the decimal text of the value ("-15", "2147483647").
void LongToStr(UnicodeString& result, std::int32_t value);

// Every occurrence of `find` in the text replaced by `replace`, left to right; replaced text
// is not searched again. The result is the text as the ANSI code page holds it: a character
// the code page lacks comes back as '?', also when `find` does not occur. An empty `find`
// replaces nothing.
UnicodeString ReplaceAllText(const UnicodeString& text, const UnicodeString& find, const UnicodeString& replace);
// The same on ANSI byte strings, by plain byte comparison.
std::string ReplaceAllAnsi(const std::string& text, const std::string& find, const std::string& replace);

// Item texts in the document file: CR LF becomes the four characters \r\n. Works on UTF-16
// directly, so every character survives and a lone CR or LF passes unchanged.
UnicodeString EscapeLineBreaks(const UnicodeString& text);
// The reverse of EscapeLineBreaks: every \r\n becomes CR LF.
UnicodeString UnescapeLineBreaks(const UnicodeString& text);
