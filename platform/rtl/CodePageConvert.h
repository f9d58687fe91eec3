// The Windows code pages a font's character set names (874, 932, 936, 950, 1250-1258), byte by
// byte and text by text, through glibc's iconv tables. The PDF writer draws the bytes of its
// texts through these and names every byte of a font's encoding by the character it stands for.
#pragma once

#include "CodePage.h"

#include <QByteArray>

// The OEM code page as a font's character set 255 asks for it; here it is code page 932.
constexpr UINT CP_OEMCP = 1;
// The code page a symbol font's character set (2) names: its bytes are glyph numbers.
constexpr UINT CP_SYMBOL = 42;

// The code page a font's character set names, as the desktop maps the one to the other (the
// Macintosh set to 10000, the OEM set to CP_OEMCP, the symbol set to CP_SYMBOL); 0 for a set
// that names none. Not every page named is converted here: see CodePageKnown.
UINT CharsetToCodePage(int charset);

// True for a code page converted here (CP_OEMCP counting as 932).
bool CodePageKnown(UINT codePage);
// True for the double-byte code pages 932, 936 and 950.
bool IsDoubleByteCodePage(UINT codePage);
// The character one byte of the code page stands for on its own, or 0 when the byte alone is
// none (a lead byte of a double-byte code page, or a byte the code page leaves undefined).
char16_t CodePageByteToUnicode(UINT codePage, unsigned char byte);
// The text in the code page: one "?" for each character the code page lacks (a surrogate pair
// counting as one character). An unknown code page gives code page 1252.
QByteArray UnicodeToCodePage(const UnicodeString& text, UINT codePage);
// True when every character of the text is in the code page as one byte.
bool FitsSingleBytes(const UnicodeString& text, UINT codePage);
