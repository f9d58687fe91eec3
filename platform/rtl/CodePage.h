// Conversion between UTF-16 and the ANSI code page (code page 932), with the behaviour of the
// Windows conversion functions called without flags: characters the code page lacks become
// the default character, invalid input never fails, lengths are explicit.
#pragma once

#include "System.h"
#include "WinTypes.h"

// The system's ANSI code page; on this system always code page 932.
constexpr UINT CP_ACP = 0;
// Code page 932 named explicitly.
constexpr UINT CP_SHIFT_JIS = 932;
// UTF-8.
constexpr UINT CP_UTF8 = 65001;

// Converts UTF-16 to the code page. srcLen -1 means "up to and including the terminator".
// With dstLen 0 returns the bytes needed; returns 0 when dst is too small or the code page is
// unknown. A character the code page lacks (a surrogate pair counting as one) becomes
// defaultChar, or '?' when it is null; *usedDefault tells whether that happened.
int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* src, int srcLen, char* dst,
                        int dstLen, const char* defaultChar, BOOL* usedDefault);

// Converts code-page bytes to UTF-16. srcLen -1 means "up to and including the terminator".
// With dstLen 0 returns the code units needed; returns 0 when dst is too small. An invalid or
// truncated byte sequence becomes U+30FB, the code page's default wide character.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, char16_t* dst,
                        int dstLen);

// The class library's own ANSI conversion of a string: the same converter, whole strings.
AnsiString UnicodeToAnsi(const UnicodeString& text);
// The class library's own conversion of ANSI text back to UTF-16.
UnicodeString AnsiToUnicode(const AnsiString& text);
// Same as AnsiToUnicode for a raw byte range.
UnicodeString AnsiToUnicode(const char* bytes, int length);
// True when every character of the text exists in the ANSI code page.
bool IsAnsiRepresentable(const UnicodeString& text);
