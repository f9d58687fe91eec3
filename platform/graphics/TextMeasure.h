// Text measuring in one font state: the Qt font, its metrics and the advances of characters
// measured so far, kept by a TFont until one of its attributes changes.
#pragma once

#include "platform/rtl/System.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRawFont>

#include <cstdint>
#include <unordered_map>
#include <vector>

class TFontMeasure {
public:
    // Measures in `font` drawn scaled by `scale` (a paper font's exact height over its whole
    // pixels); heights stay the font's own.
    explicit TFontMeasure(const QFont& font, double scale = 1);
    // The Qt font.
    const QFont& Font() const { return font_; }
    // Its metrics, in the pixels its size counts (the device's of the font it was made for).
    const QFontMetrics& Metrics() const { return metrics_; }
    // What the font's text is scaled by when drawn.
    double Scale() const { return scale_; }
    // Advance width of the text laid out in one line.
    int Width(const QString& text);
    // The advance of each character as one line lays them out (a surrogate pair's on its second
    // unit, 0 on the first) in *dx; returns the line's width, the sum of the advances.
    int Advances(const QString& text, std::vector<std::int32_t>* dx);
    // True while lines of plain characters are measured character by character (see the source).
    bool MeasuresByCharacter() const { return byCharacter_; }

private:
    int charAdvance(char16_t c);
    int shapedWidth(const QString& text);
    int lineWidth(const QString& text) const;
    bool sumOfCharacters(const QString& text, std::vector<std::int32_t>* dx, int* width);

    QFont font_;
    QFontMetrics metrics_;
    QFontMetricsF exactMetrics_;
    double scale_;
    QRawFont face_;  // the face the font resolves to, for its tables and character map
    bool byCharacter_ = false;
    int checksLeft_ = 16;
    std::unordered_map<char16_t, int> charAdvances_;  // -1: the character needs the line's shaping
    // Widths of lines shaped so far: line breaking measures the same words again and again.
    std::unordered_map<QString, int> shapedWidths_;
};
