/*
 * Maps an export encoding setting to a byte encoding and turns a list of lines into the bytes of a
 * file. An empty list gives the byte-order mark alone.
 */
#include "report/export/ExportTextEncoding.h"

TByteEncoding QRExportByteEncoding(TExportTextEncoding encoding)
{
    switch (encoding) {
    case AnsiEncoding:
        return TByteEncoding::CodePage1252;
    case ASCIIEncoding:
        return TByteEncoding::Ascii;
    case BigEndianUnicodeEncoding:
        return TByteEncoding::Utf16BE;
    case DefaultEncoding:
        return TByteEncoding::CodePage932;
    case UnicodeEncoding:
        return TByteEncoding::Utf16LE;
    case UTF7Encoding:
        return TByteEncoding::Utf7;
    case UTF8Encoding:
        return TByteEncoding::Utf8;
    }
    // Reached only by a value outside the enumeration, such as a cast integer; it gets the same
    // code page as DefaultEncoding.
    return TByteEncoding::CodePage932;
}

QByteArray EncodeLines(const TStrings& lines, TByteEncoding encoding)
{
    // Encoded as one text, so that UTF-7 runs and code-page state never straddle a call.
    UnicodeString text;
    for (int i = 0; i < lines.Count(); ++i) {
        text += lines.Get(i);
        text += QStringLiteral("\r\n");
    }
    return ByteOrderMark(encoding) + EncodeText(text, encoding);
}
