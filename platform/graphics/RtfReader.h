// Reading rich text in the Rich Text Format into a Qt text document: the text, its character
// and paragraph formats, the fonts and colours a platform rich edit or a word processor writes.
// Destinations that hold no text to show (pictures, objects, field instructions, document
// information, style sheets) are skipped whole; a field shows its result.
#pragma once

#include "platform/rtl/SysUtils.h"

class QTextDocument;

// Rich text that cannot be read at all (groups nested too deep).
class ERtfError : public Exception {
public:
    using Exception::Exception;
};

// The deepest group nesting read; deeper input is refused rather than read half.
constexpr int RtfMaxNesting = 1000;

// True when the bytes start as rich text does ("{\rtf").
bool LooksLikeRtf(const QByteArray& bytes);

// Replaces the document's contents by the rich text. Damaged input is read as far as it goes:
// a truncated or unbalanced text gives the text it holds, numbers out of range are clamped.
// Raises ERtfError (the document left empty) for groups nested deeper than RtfMaxNesting.
void ReadRtf(const QByteArray& rtf, QTextDocument* document);
