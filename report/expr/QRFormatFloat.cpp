/*
 * Screens a value and its numeric mask before handing both to FormatFloat.
 */
#include "report/expr/QRFormatFloat.h"

#include "platform/rtl/SysUtils.h"

#include <cmath>

bool QRFormatFloat(const UnicodeString& mask, long double value, UnicodeString* out)
{
    if (!std::isfinite(value))
        return false;
    int sections = 1;
    QChar quote;
    for (const QChar c : mask) {
        // Only the quote character that opened the text closes it, so "a;'b" counts as one
        // section.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            ++sections;
        }
    }
    if (!quote.isNull() || sections > 3)
        return false;
    *out = FormatFloat(mask, value);
    return true;
}
