// The output encodings the export filters offer for their text files. Named TExportTextEncoding
// here because TTextEncoding already names the class library's text-file encodings (Classes.h);
// the values keep the names the filters' settings use.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/TextEncoders.h"

// An export filter unit's text encoding, in its fixed order. What DefaultEncoding means is the
// unit's own choice.
enum TExportTextEncoding {
    AnsiEncoding,              // code page 1252
    ASCIIEncoding,             // 7-bit ASCII
    BigEndianUnicodeEncoding,  // UTF-16 big-endian with its mark
    DefaultEncoding,           // the unit's default
    UnicodeEncoding,           // UTF-16 little-endian with its mark
    UTF7Encoding,              // UTF-7
    UTF8Encoding,              // UTF-8 with its mark
};

// The bytes of an encoding of the simple filters' unit, where DefaultEncoding is the ANSI code page.
TByteEncoding QRExportByteEncoding(TExportTextEncoding encoding);
// A list of lines as a file in the encoding: its byte-order mark, then every line followed by
// CR LF.
QByteArray EncodeLines(const TStrings& lines, TByteEncoding encoding);
