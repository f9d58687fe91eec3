// The HTML export's small writers of colours, names and escaped text: what each context of a
// page (element text, attribute value, script string, CSS address) needs so that a report's own
// texts and settings can never close that context early.
#pragma once

#include "report/export/ExportTextEncoding.h"

#include "platform/graphics/Colors.h"

class TFont;

namespace Qrwebscript {
// A colour as "#rrggbb" in lower-case hexadecimal, a system colour resolved first.
UnicodeString ColTrans(TColor Color);
} // namespace Qrwebscript

namespace Qrwebfilt {
// The output name without the extension of its last part: "my.dir/r.htm" gives "my.dir/r"; a
// name whose last part has no "." stays whole. Page files append their number and ".html".
UnicodeString basename(const UnicodeString& FileName);
} // namespace Qrwebfilt

// Text for an element's content or an attribute value: & < > ' " and the pound sign as entities.
UnicodeString HtmlEscape(const UnicodeString& Text);
// A printed line as page text: & < > and the pound sign as entities, every blank a fixed space.
UnicodeString HtmlTextEscape(const UnicodeString& Text);
// "font-style:italic;" for italic, then "font-weight:bold;" for bold, then always the colour.
UnicodeString HtmlFontStyle(const TFont* Font);
// The text as a double-quoted JavaScript string literal: quotes, backslashes, line breaks,
// control characters, "<" and ">" escaped, so it may stand inside a script element or an
// attribute value without ending either.
UnicodeString JsString(const UnicodeString& Text);
// An address for an attribute or a CSS url(): blanks, quotes, brackets, backslashes and controls
// percent-encoded, then escaped as an attribute value.
UnicodeString HtmlUrl(const UnicodeString& Address);
// A file's path as an address: also "%", "#" and "?" percent-encoded, so no part of the name
// reads as a query or a fragment.
UnicodeString HtmlFileUrl(const UnicodeString& Path);

// How a character an output encoding lacks is written instead.
enum class TUnencodableStyle {
    CharacterReference,  // "&#N;", for markup
    ScriptEscape,        // "\uXXXX" (both halves of a pair), for script text
};
// The line with every character the encoding lacks written in the given style.
UnicodeString ReplaceUnencodable(const UnicodeString& Line, TByteEncoding Encoding, TUnencodableStyle Style);
// The bytes of a page of lines (CR LF after each, the encoding's mark first) where characters
// the encoding lacks become character references, or script escapes between a line opening a
// script element and its "</script>" line.
QByteArray EncodeHtmlLines(const TStrings& Lines, TByteEncoding Encoding);
// The charset name a page in the encoding declares.
UnicodeString HtmlCharsetName(TByteEncoding Encoding);
