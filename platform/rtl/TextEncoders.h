// Writers of UTF-16 text into the byte encodings that text files are saved in, with the
// byte-order mark each one starts with, and the byte length of a text in a code page.
#pragma once

#include "CodePage.h"

// Windows code page 1252 (Western European) named explicitly.
constexpr UINT CP_WINDOWS_1252 = 1252;

// A byte encoding of text. Distinct from the text-file encodings of Classes.h, which choose
// between the ANSI code page and Unicode for files this program reads back itself.
enum class TByteEncoding {
    CodePage1252,  // Windows code page 1252
    Ascii,         // 7-bit ASCII
    Utf16BE,       // UTF-16 big-endian
    Utf16LE,       // UTF-16 little-endian
    Utf7,          // UTF-7 (RFC 2152)
    Utf8,          // UTF-8
    CodePage932,   // the ANSI code page, 932
};

// The text in the encoding, without a byte-order mark. A character the encoding lacks becomes one
// "?" (a surrogate pair counting as one character).
QByteArray EncodeText(const UnicodeString& text, TByteEncoding encoding);
// True when the encoding can write the character (a code point; a surrogate pair's whole value)
// as itself rather than as "?". The Unicode encodings hold every character but lone surrogates.
bool EncodingHoldsCharacter(char32_t character, TByteEncoding encoding);
// The byte-order mark a file in the encoding starts with: FE FF, FF FE and EF BB BF for UTF-16
// big- and little-endian and UTF-8; none for the others.
QByteArray ByteOrderMark(TByteEncoding encoding);
// Bytes the text takes in a code page (CP_ACP, 932, 1252 or CP_UTF8), counted as EncodeText
// converts it; -1 for a code page not known here.
int CodePageByteLength(const UnicodeString& text, UINT codePage);
