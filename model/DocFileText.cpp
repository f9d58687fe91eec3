// Text forms of the document file's settings values.
#include "DocFileText.h"

#include "RowText.h"

UnicodeString EncodeDocText(const UnicodeString& text)
{
    if (!text.contains(QChar(u'\r')) && !text.contains(QChar(u'\n')))
        return text;
    // Lone CR or LF would otherwise survive the escape and split the value's line.
    UnicodeString normal;
    normal.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            normal += QStringLiteral("\r\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            normal += QStringLiteral("\r\n");
        } else {
            normal += c;
        }
    }
    return EscapeLineBreaks(normal);
}

UnicodeString DecodeDocText(const UnicodeString& text)
{
    return UnescapeLineBreaks(text);
}

UnicodeString QuoteCsvField(const UnicodeString& text)
{
    UnicodeString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}
