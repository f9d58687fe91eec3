#include "TextMeasure.h"

#include <QRawFont>
#include <QtEndian>

#include <cmath>

namespace {

// True when the face substitutes glyphs by default in horizontal text of plain characters:
// ligatures and contextual forms. Kerning is never asked for; composition (ccmp) only joins
// combining marks, which are measured in context anyway.
bool substitutesGlyphs(const QRawFont& face)
{
    const QByteArray gsub = face.fontTable("GSUB");
    if (gsub.size() < 10)
        return false;
    const auto* data = reinterpret_cast<const uchar*>(gsub.constData());
    const qsizetype featureList = qFromBigEndian<quint16>(data + 6);
    if (featureList + 2 > gsub.size())
        return true;  // a table we cannot read: assume the worst
    const int count = qFromBigEndian<quint16>(data + featureList);
    if (featureList + 2 + qsizetype(count) * 6 > gsub.size())
        return true;
    for (int i = 0; i < count; ++i) {
        const QByteArray tag(reinterpret_cast<const char*>(data + featureList + 2 + i * 6), 4);
        if (tag == "liga" || tag == "clig" || tag == "calt" || tag == "rlig" || tag == "rclt")
            return true;
    }
    return false;
}

// Characters that a line lays out one by one: no marks, pairs, format or control characters,
// and none of the scripts whose letters join or reorder (Hebrew to Mongolian, Hangul jamo).
bool plainCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || c.isSurrogate() || c.isMark() || c.category() == QChar::Other_Format)
        return false;
    if (u >= 0x0590 && u < 0x1E00)
        return false;
    return u < 0xE000 || u >= 0xF900;
}

// Characters of the East Asian blocks, whose faces lay them out one by one: a face without them
// borrows them from one that has them, at that face's own advance.
bool eastAsianCharacter(char16_t u)
{
    return (u >= 0x2E80 && u < 0xA000) || (u >= 0xAC00 && u < 0xD7B0) || (u >= 0xF900 && u < 0xFB00) ||
           (u >= 0xFF00 && u < 0xFFF0);
}

} // namespace

TFontMeasure::TFontMeasure(const QFont& font, double scale)
    : font_(font), metrics_(font_), exactMetrics_(font_), scale_(scale), face_(QRawFont::fromFont(font_))
{
    // Scaled advances are fractional: whole characters' advances would not add up to a line's.
    byCharacter_ = scale_ == 1 && face_.isValid() && !substitutesGlyphs(face_);
}

int TFontMeasure::lineWidth(const QString& text) const
{
    if (scale_ == 1)
        return metrics_.horizontalAdvance(text);
    return int(std::lround(exactMetrics_.horizontalAdvance(text) * scale_));
}

int TFontMeasure::shapedWidth(const QString& text)
{
    // Long texts are seldom measured twice; the bound keeps a long session's memory flat.
    constexpr qsizetype LongestKept = 256;
    constexpr size_t MostKept = 2048;
    if (text.size() > LongestKept)
        return lineWidth(text);
    const auto it = shapedWidths_.find(text);
    if (it != shapedWidths_.end())
        return it->second;
    if (shapedWidths_.size() >= MostKept)
        shapedWidths_.clear();
    const int width = lineWidth(text);
    shapedWidths_.emplace(text, width);
    return width;
}

int TFontMeasure::charAdvance(char16_t c)
{
    const auto it = charAdvances_.find(c);
    if (it != charAdvances_.end())
        return it->second;
    int advance = -1;
    // Any other character the face lacks comes from a fallback face, which may shape.
    if (plainCharacter(QChar(c)) && (face_.supportsCharacter(QChar(c)) || eastAsianCharacter(c)))
        advance = metrics_.horizontalAdvance(QChar(c));
    charAdvances_.emplace(c, advance);
    return advance;
}

// Sums the characters' own advances when every one of them is plain; the first lines are also
// shaped whole, and a single disagreement (fractional advances, an unexpected substitution)
// turns the shortcut off for the font.
bool TFontMeasure::sumOfCharacters(const QString& text, std::vector<std::int32_t>* dx, int* width)
{
    if (!byCharacter_)
        return false;
    int sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int advance = charAdvance(text[i].unicode());
        if (advance < 0)
            return false;
        if (dx)
            (*dx)[static_cast<size_t>(i)] = advance;
        sum += advance;
    }
    if (checksLeft_ > 0) {
        --checksLeft_;
        if (shapedWidth(text) != sum) {
            byCharacter_ = false;
            return false;
        }
    }
    *width = sum;
    return true;
}

int TFontMeasure::Width(const QString& text)
{
    int width = 0;
    if (sumOfCharacters(text, nullptr, &width))
        return width;
    return shapedWidth(text);
}

int TFontMeasure::Advances(const QString& text, std::vector<std::int32_t>* dx)
{
    const int n = static_cast<int>(text.size());
    dx->assign(static_cast<size_t>(n), 0);
    int width = 0;
    if (sumOfCharacters(text, dx, &width))
        return width;
    dx->assign(static_cast<size_t>(n), 0);
    int done = 0;
    for (int i = 0; i < n; ++i) {
        if (text[i].isHighSurrogate() && i + 1 < n)
            continue;  // the pair's advance goes on its second unit
        const int upTo = lineWidth(text.left(i + 1));
        (*dx)[static_cast<size_t>(i)] = upTo - done;
        done = upTo;
    }
    return done;
}
