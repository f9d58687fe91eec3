// Splitting of the comma-separated values that the document file, the input history, the
// postal-code table and the free edition's history store.
//
// Rules, the same for both forms: a comma separates fields and a double quote quotes; nothing
// is trimmed. An opening quote may stand anywhere in a field. Inside quotes, "" gives one quote,
// a quote directly followed by a comma ends the field and the quoting, any other quote is
// dropped and the quoting goes on. A NUL or the end of the text ends the line; an unbalanced
// quote is no error. An empty line gives no fields.
#pragma once

#include "platform/rtl/System.h"

#include <string>
#include <string_view>
#include <vector>

// Splits a line of ANSI (code page 932) text into its fields. The comma and the quote never
// occur inside a double-byte character, so a split never cuts one apart.
std::vector<std::string> SplitCsvLineA(std::string_view line);
// Splits a UTF-16 line into its fields, working on the UTF-16 text itself so that a character
// outside the ANSI code page survives. Only U+002C and U+0022 are special: the full-width
// comma and quote are ordinary characters.
std::vector<UnicodeString> SplitCsvLine(const UnicodeString& line);
