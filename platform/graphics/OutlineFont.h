// Faces for the characters a document's face lacks: the installed face the desktop falls back to
// for a character, and a TrueType font made of the outlines such a face draws some characters
// with, whatever its own outlines are (TrueType, or CFF as the Noto CJK faces have), which is the
// form a PDF library embeds.
#pragma once

#include "FontData.h"

#include <vector>

// The face that draws the character for the family: the family's own face when it has a glyph
// for it, else the first face fontconfig falls back to for the family (Japanese first, as the
// screen does) that has one; an empty file name when no installed face has it.
TFontFileRef FontFileForCharacter(const UnicodeString& Family, char32_t Char);
// The first face of pictures (colour or bitmap glyphs, as colour emoji faces have) in fontconfig's
// order for the family that has the character, by its family name: the screen may draw the
// character with it, but no PDF font can be made of it. Empty when none has it.
UnicodeString PictureFaceForCharacter(const UnicodeString& Family, char32_t Char);
// The family name fontconfig reads from the face's file, or the file's own name without it.
UnicodeString FontFileFamily(const TFontFileRef& File);

// A TrueType font of the face's outlines for `Characters`: glyph 0 is empty, glyph i + 1 draws
// Characters[i] with the face's advance and is reached through Codes[i] (one code each, in the
// Basic Multilingual Plane) in the font's Unicode character map, so a character past that plane
// is reached through a code of the caller's choosing. The map is the 16-bit one every reader
// takes, holding every code where its size allows (up to 8,188 codes however they lie, many more
// where they lie close); where it cannot, the 32-bit map beside it holds them all. Cubic curves are cut into quadratic
// ones within half a unit of the em. Every glyph is one a reader draws: at most 32,767 points
// (a glyph of more is simplified, its cubics cut coarser), every step between two points within
// 16 bits (a face reaching further is written at a smaller em). A glyph that cannot be held so,
// or that the face cannot give, is left empty and its character added to *LeftOut. Empty when
// the face cannot be read or the lists differ.
QByteArray BuildOutlineFont(const TFontFileRef& Face, const std::vector<char32_t>& Characters,
                            const std::vector<char16_t>& Codes, std::vector<char32_t>* LeftOut = nullptr);
