// How texts are kept inside the single-line values of a document's settings text.
#pragma once

#include "platform/rtl/System.h"

// A free text as a settings value: every line break (CR LF, or a lone CR or LF as some editors
// give) is written as the four characters \r\n, so no text can end its line or start a section.
// A text without line breaks is written exactly as it stands.
UnicodeString EncodeDocText(const UnicodeString& text);
// The reverse of EncodeDocText: every \r\n becomes CR LF.
UnicodeString DecodeDocText(const UnicodeString& text);
// A field of a comma-separated value between double quotes, inner quotes doubled.
UnicodeString QuoteCsvField(const UnicodeString& text);
