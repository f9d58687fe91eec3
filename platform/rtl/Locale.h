// The system's default locale as the program asks for it: its identifier and whether it measures
// in inches. Read from the process locale; tests put another one in its place.
#pragma once

#include "WinTypes.h"

class QLocale;

using LCID = DWORD;

constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD LANG_JAPANESE = 0x11;

// The language part of a locale identifier.
constexpr WORD PRIMARYLANGID(LCID lcid) { return static_cast<WORD>(lcid & 0x3FF); }

// Identifier of the system's default locale: primary language in the low ten bits, the
// sub-language above (1, the language's main country); 0 for a language without a number here.
LCID GetSystemDefaultLCID();
// True when the default locale uses the U.S. system of measures (inches, Letter paper).
bool SystemLocaleUsesInches();
// Makes `locale` the system's default locale for the calls above (nullptr: the process locale).
void SetSystemLocaleOverride(const QLocale* locale);
