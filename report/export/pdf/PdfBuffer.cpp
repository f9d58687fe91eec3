/*
 * Appends numbers and escaped strings by writing straight into the buffer's room.
 */
#include "report/export/pdf/PdfBuffer.h"

#include <charconv>

void TPdfBuffer::AppendNumber(long long value)
{
    // The longest 64-bit value takes 20 characters with its sign, so 24 suffice.
    char* at = Room(24);
    size_ += std::to_chars(at, at + 24, value).ptr - at;
}

void AppendPdfLiteral(TPdfBuffer& out, const char* bytes, qsizetype n)
{
    char* p = out.Room(4 * n + 2);
    char* const start = p;
    *p++ = '(';
    for (qsizetype i = 0; i < n; ++i)
        p = PdfEscapedByte(p, static_cast<unsigned char>(bytes[i]));
    *p++ = ')';
    out.Advance(p - start);
}
