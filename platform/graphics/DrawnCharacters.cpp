/*
 * Works out which characters a text shows when its glyphs are placed one at a time.
 * NeedsDrawnCharacters is a cheap scan for marks and ignorable characters; DrawnCharacters does
 * the full pass, folding ignorable characters into a neighbour and composing marks with their
 * base. Both classify whole code points, joining surrogate pairs first, while positions and
 * lengths stay in UTF-16 units.
 */
#include "DrawnCharacters.h"

#include <QChar>

#include <cstring>

namespace {

// The code point at unit i, moving i past it; a lone surrogate is itself.
char32_t codePointAt(const UnicodeString& text, qsizetype& i)
{
    const char16_t u = text[i++].unicode();
    // The index already points past the first unit, so the low half is read only if it exists and
    // is consumed only when it completes the pair.
    if (QChar::isHighSurrogate(u) && i < text.size() && QChar::isLowSurrogate(text[i].unicode()))
        return QChar::surrogateToUcs4(u, text[i++].unicode());
    return u;
}

bool isMark(char32_t c)
{
    return QChar::isMark(c);
}

} // namespace

bool IsDefaultIgnorable(char32_t c)
{
    // Answers plain ASCII at once; 0xAD, the soft hyphen, is the lowest code point in the list.
    if (c < 0xAD)
        return false;
    return c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F || c == 0x1160 || (c >= 0x17B4 && c <= 0x17B5) ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
           (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

bool NeedsDrawnCharacters(const UnicodeString& text)
{
    return NeedsDrawnCharacters(reinterpret_cast<const char*>(text.utf16()), text.size());
}

bool NeedsDrawnCharacters(const char* units, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        char16_t u;
        // Copied bytewise because the address may be odd, where reading a char16_t directly is
        // undefined.
        std::memcpy(&u, units + 2 * i, sizeof u);
        if (u < 0xAD)
            continue;
        char32_t c = u;
        if (QChar::isHighSurrogate(u) && i + 1 < length) {
            char16_t low;
            std::memcpy(&low, units + 2 * (i + 1), sizeof low);
            if (QChar::isLowSurrogate(low)) {
                // The pair has to be joined: variation selector U+E0100 is recognised only as a
                // whole code point, not by its halves.
                c = QChar::surrogateToUcs4(u, low);
                ++i;
            }
        }
        if (IsDefaultIgnorable(c) || isMark(c))
            return true;
    }
    return false;
}

std::vector<TDrawnCharacter> DrawnCharacters(const UnicodeString& text, const std::function<bool(char32_t)>& Drawable)
{
    std::vector<TDrawnCharacter> drawn;
    drawn.reserve(size_t(text.size()));
    qsizetype pending = -1;  // start of characters drawn as nothing before the first drawn one
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype from = i;
        const char32_t c = codePointAt(text, i);
        if (IsDefaultIgnorable(c)) {
            // Parts touch one another, so stretching the last one to the current index covers the
            // ignorable character.
            if (!drawn.empty())
                drawn.back().Length = i - drawn.back().From;
            else if (pending < 0)
                pending = from;
            continue;
        }
        // か (U+304B) followed by U+3099 becomes one entry for が (U+304C) with length 2. The result
        // replaces Drawn, so a further mark composes with it in turn.
        if (isMark(c) && !drawn.empty() && drawn.back().Drawn) {
            TDrawnCharacter& before = drawn.back();
            const char32_t pair[] = {before.Drawn, c};
            const QString composed = QString::fromUcs4(pair, 2).normalized(QString::NormalizationForm_C);
            const QList<uint> points = composed.toUcs4();
            // When the pair stays two code points, or no face draws the result, the mark falls
            // through and gets an entry of its own.
            if (points.size() == 1 && Drawable(char32_t(points[0]))) {
                before.Drawn = char32_t(points[0]);
                before.Length = i - before.From;
                continue;
            }
        }
        // With U+200B before "A", the entry for "A" starts at 0 and has length 2.
        const qsizetype start = pending >= 0 ? pending : from;
        pending = -1;
        drawn.push_back({c, start, i - start});
    }
    // Reached with a pending start only if nothing was drawn: the whole text becomes one entry
    // with Drawn 0. Empty text gives an empty list.
    if (pending >= 0)
        drawn.push_back({0, pending, text.size() - pending});
    return drawn;
}
