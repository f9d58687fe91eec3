// The font families installed on the machine, as a word processor's font table names them:
// each with the family number of the old pitch-and-family byte (0 any, 1 serif, 2 sans serif,
// 3 fixed pitch).
#pragma once

#include "platform/rtl/System.h"

#include <QStringList>

#include <vector>

// One installed family.
struct TInstalledFontFamily {
    UnicodeString Name;
    int Family = 0;
};

// Fontconfig's families (fixed pitch 3, names of serif faces 1, of sans-serif faces 2, else 0),
// followed by the Japanese document faces the program maps onto installed fonts, so a
// document's face names stay as they were written. Unsorted; a name may come twice.
std::vector<TInstalledFontFamily> InstalledFontFamilies();

// The families the window system offers, as a desktop's font list names them: each once, by its
// own name (where two foundries make a family of one name, the font database tells them apart
// by the foundry in brackets, "C059 [urw]"; a desktop lists the family once), sorted without
// regard to case.
QStringList FontFamilyNames();
