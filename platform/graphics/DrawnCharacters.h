// What a line of text draws, character by character, for writers that place glyphs one by one
// (the PDF writers): the screen shapes a text whole, so a decomposed が shows composed and a
// joiner or a variation selector shows as nothing; a writer that drew each code point would print
// か ゛ and a mark for every joiner.
#pragma once

#include "platform/rtl/System.h"

#include <functional>
#include <vector>

// One drawn character and the part of the text it stands for.
struct TDrawnCharacter {
    char32_t Drawn = 0;    // the character a face draws; 0 when nothing is drawn
    qsizetype From = 0;    // its text, in UTF-16 units of the text
    qsizetype Length = 0;
};

// True for a code point that is drawn as nothing where a face has no glyph for it (joiners,
// variation selectors, bidirectional marks, the soft hyphen, tags ...).
bool IsDefaultIgnorable(char32_t c);

// True when the text holds a combining mark or a character drawn as nothing, so that drawing it
// code point by code point would not draw what the screen shows.
bool NeedsDrawnCharacters(const UnicodeString& text);
// The same for `length` UTF-16 units in host order at any address.
bool NeedsDrawnCharacters(const char* units, qsizetype length);

// The characters the text draws, in order: a character drawn as nothing stands with the one
// before it (or, at the start, the one after it); a combining mark composes with the character
// before it when the composed character is one `Drawable` says a face draws, else it is drawn
// on its own. The parts cover the whole text.
std::vector<TDrawnCharacter> DrawnCharacters(const UnicodeString& text, const std::function<bool(char32_t)>& Drawable);
