#include "FieldFit.h"

#include "PageRecords.h"
#include "PrintControls.h"

#include "model/CatalogueLookup.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/TextMeasure.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Texts are measured at a reference size on a device of a hundredth of a millimetre a pixel, as
// paper lays them out (unhinted), and scaled: a face's widths grow with its size.
constexpr int MeasurePixelsPerInch = 2540;
constexpr int MeasurePoints = 72;
constexpr Extended MillimetresPerPixel = 25.4 / MeasurePixelsPerInch;
// The most characters measured in one piece: a thousand, even of several ems each, stay far
// below what Qt can add up at the reference size.
constexpr qsizetype MeasuredWhole = 1024;

// The record's size, as the page takes it.
int boundedPoints(const typFontInfo& font)
{
    return std::clamp(font.Size, 1, MaxFontPoints);
}

// Measures texts of one font at the reference size.
class TMillimetreMeasure {
public:
    explicit TMillimetreMeasure(const typFontInfo& font)
    {
        font_.SetPixelsPerInch(MeasurePixelsPerInch);
        font_.SetName(font.Name);
        font_.SetSize(MeasurePoints);
        TFontStyles style;
        if (font.Bold)
            style << fsBold;
        if (font.Italic)
            style << fsItalic;
        font_.SetStyle(style);
    }
    // The text's width at `points`, in millimetres.
    Extended Width(const UnicodeString& text, int points) const
    {
        // Qt adds up a line's advances in fixed point, which overflows past 2^25 pixels, some
        // 13,000 ems at the reference size: a longer text would measure as a few millimetres or
        // less than nothing, and a field would keep thousands of characters more than it shows.
        // A text is measured in pieces of MeasuredWhole characters, cut between characters.
        Extended pixels = 0;
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = std::min(text.size(), from + MeasuredWhole);
            while (to < text.size() && (text[to].isLowSurrogate() || text[to].isMark()))
                ++to;
            pixels += font_.Measure().Width(text.mid(from, to - from));
            from = to;
        }
        return pixels * MillimetresPerPixel * points / MeasurePoints;
    }

private:
    TFont font_;
};

// The text up to its first line break (or NUL): what a field's one line shows.
UnicodeString firstLine(const UnicodeString& text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n' && text[end] != u'\0')
        ++end;
    return text.left(end);
}

// Where each character starts (a surrogate pair is one character), and the text's end.
std::vector<qsizetype> characterStarts(const UnicodeString& text)
{
    std::vector<qsizetype> starts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            continue;
        starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

bool currencyOrBlank(QChar c)
{
    return c == u'\u00A5' || c == u'\uFFE5' || c == u'\\' || c.isSpace();
}

} // namespace

TFieldFit FitFigure(const UnicodeString& figure, const typFontInfo& font, Extended roomMM)
{
    const int size = boundedPoints(font);
    if (figure.isEmpty())
        return {figure, size, false, size};
    const TMillimetreMeasure measure(font);
    const Extended room = roomMM / (1 + FitMargin);
    const Extended width = measure.Width(figure, size);
    if (width <= room)
        return {figure, size, false, size};
    const int floor = std::min(size, std::max(int(std::ceil(size * FigureFloorShare)), FigureFloorPoints));
    // Widths grow with the size: the largest size that holds the figure, at or above the floor
    // (and below the field's own, which did not hold it). A room that is no number holds none.
    const Extended fitting = std::floor(room / width * size);
    if (fitting >= floor)
        return {figure, int(fitting), false, size};
    // As many marks as the room holds, one at least: a mark for each figure's character at most.
    const Extended marks = room / measure.Width(UnicodeString(QChar(NoFitMark)), size);
    const int count = marks >= 1 ? int(std::min<Extended>(marks, Extended(figure.size()) + 1)) : 1;
    return {UnicodeString(count, QChar(NoFitMark)), size, true, size};
}

TFieldFit FitText(const UnicodeString& text, const typFontInfo& font, Extended roomMM, int alignment)
{
    const int size = boundedPoints(font);
    const UnicodeString line = firstLine(text);
    if (line.isEmpty())
        return {line, size, false, size};
    const TMillimetreMeasure measure(font);
    const Extended room = roomMM / (1 + FitMargin);
    if (measure.Width(line, size) <= room)
        return {line, size, false, size};
    const std::vector<qsizetype> starts = characterStarts(line);
    const int count = int(starts.size()) - 1;
    const auto part = [&](int from, int to) { return line.mid(starts[size_t(from)], starts[size_t(to)] - starts[size_t(from)]); };
    const auto fits = [&](int from, int to) { return measure.Width(part(from, to), size) <= room; };
    if (alignment == 2) {
        // A centred text overflows on both sides alike: it keeps its middle, taking characters off
        // the side that has given up less of its width so far. The order they come off in follows
        // from their own widths; the first step that fits is then found by halving, so that a long
        // text is measured whole a few times, not once for every character it gives up.
        std::vector<Extended> widths(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            widths[size_t(i)] = measure.Width(part(i, i + 1), size);
        std::vector<std::pair<int, int>> steps{{0, count}};
        Extended leftOff = 0, rightOff = 0;
        for (int from = 0, to = count; from < to;) {
            const Extended left = widths[size_t(from)], right = widths[size_t(to - 1)];
            if (leftOff + left <= rightOff + right)
                leftOff += left, ++from;
            else
                rightOff += right, --to;
            steps.emplace_back(from, to);
        }
        // The last step keeps nothing, which fits.
        size_t low = 0, high = steps.size() - 1;
        while (low < high) {
            const size_t mid = (low + high) / 2;
            if (fits(steps[mid].first, steps[mid].second))
                high = mid;
            else
                low = mid + 1;
        }
        return {part(steps[low].first, steps[low].second), size, false, size};
    }
    // The longest run from the kept end that fits: widths grow with every character added.
    const bool fromRight = alignment == 1;
    int low = 0, high = count;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (fromRight ? fits(count - mid, count) : fits(0, mid))
            low = mid;
        else
            high = mid - 1;
    }
    return {fromRight ? part(count - low, count) : part(0, low), size, false, size};
}

bool FigureFitsDigitBoxes(const UnicodeString& figure, int boxes)
{
    const qsizetype left = figure.size() - std::max(boxes, 0);
    for (qsizetype i = 0; i < left; ++i)
        if (!currencyOrBlank(figure[i]))
            return false;
    return true;
}

TFieldFit FitDigitBoxes(const UnicodeString& figure, const typFontInfo& font, int boxes)
{
    const int size = boundedPoints(font);
    if (FigureFitsDigitBoxes(figure, boxes))
        return {figure, size, false, size};
    return {UnicodeString(std::max(boxes, 0), QChar(NoFitMark)), size, true, size};
}

bool IsFigureField(const UnicodeString& name)
{
    const typCompoDef* def = FindCompoDef(name);
    return def && (def->ObjectType == otNumEdit || def->ObjectType == otMoneyEdit);
}

Extended CellWidthMM(const typDocCompo& table, const typDocCompo* column, int cols)
{
    return column ? column->Width : table.Width / std::max(cols, 1);
}

bool IsFigureCell(int row, int col)
{
    return row > 0 && (col == 2 || col == 4 || col == 5);
}

TFieldFit FitField(const typDocCompo& record, const UnicodeString& dispText, bool digitBoxes)
{
    if (digitBoxes)
        return FitDigitBoxes(dispText, record.Font, BoundedDigitBoxes(record.Figures));
    const Extended room = record.Width - (record.Border ? 2 * TextInsetMM : 0);
    if (IsFigureField(record.Name))
        return FitFigure(dispText, record.Font, room);
    return FitText(dispText, record.Font, room, record.Alignment);
}

TFieldFit FitCell(const typFontInfo& tableFont, const typDocCompo* column, Extended widthMM, const UnicodeString& dispText)
{
    if (column && column->FigureLine && column->Figures >= 1)
        return FitDigitBoxes(dispText, tableFont, BoundedDigitBoxes(column->Figures));
    return FitFigure(dispText, tableFont, widthMM - 2 * TextInsetMM);
}
