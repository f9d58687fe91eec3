/*
 * Holds the measure a font hands out to the results of Qt's own metrics for the same font. One
 * test compares width and per-character advances over lines of mixed scripts, several faces and
 * heights. Another checks which faces are measured by character and when two fonts yield the same
 * measure object. The last changes one font back and forth and measures the same words again, so
 * that a width remembered for an earlier state of the font would show up.
 */
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/TextMeasure.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The advances of each character as the line's shaping gives them, the long way.
std::vector<std::int32_t> shapedAdvances(const QFontMetrics& fm, const QString& text)
{
    // Entries that the loop skips stay 0, and an empty line gives an empty vector.
    std::vector<std::int32_t> dx(static_cast<size_t>(text.size()), 0);
    int done = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair counts as one character: its high half keeps 0 and its low half takes
        // the whole advance, since a prefix ending between the two would measure half a pair. A
        // high surrogate at the very end has no partner and is measured as it is.
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            continue;
        // Each prefix is measured whole, so kerning and ligatures count, and the entry is what
        // this character added. The entries therefore add up to the advance of the full line.
        const int upTo = fm.horizontalAdvance(text.left(i + 1));
        dx[static_cast<size_t>(i)] = upTo - done;
        done = upTo;
    }
    return dx;
}

const QStringList lines{
    QStringLiteral("請求書 No.00123"),
    QStringLiteral("御請求金額 ¥1,234,567-"),
    QStringLiteral("品目名 数量 単位 単価 金額"),
    QStringLiteral("office fine flow AV Wa To"),
    QStringLiteral("ｶﾞｷﾞｸﾞ ガギグ ＡＢＣ１２３"),
    QStringLiteral("か\u3099き\u3099 (combining marks)"),
    QStringLiteral("𠮷野家 \U0001F600"),
    QStringLiteral("tab\there"),
    QStringLiteral("שלום مرحبا नमस्ते"),
    QString(),
};

} // namespace

TEST(TextMeasure, LinesMeasureAsTheirShapingWhateverThePath)
{
    for (const char* face : {"ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ ゴシック", "IPAPMincho", "DejaVu Sans", "Arial"}) {
        for (int height : {-9, -13, -16, -40}) {
            TFont font;
            font.SetName(QString::fromUtf8(face));
            font.SetHeight(height);
            for (const QString& line : lines) {
                const QFontMetrics fm(font.ToQFont());
                std::vector<std::int32_t> dx;
                const int width = font.Measure().Advances(line, &dx);
                EXPECT_EQ(width, fm.horizontalAdvance(line)) << face << " " << height << " " << line.toStdString();
                EXPECT_EQ(dx, shapedAdvances(fm, line)) << face << " " << height << " " << line.toStdString();
                EXPECT_EQ(font.Measure().Width(line), width) << face << " " << line.toStdString();
            }
        }
    }
}

TEST(TextMeasure, FacesWithLigaturesAreShapedAndAChangedFontMeasuresAfresh)
{
    TFont japanese;
    japanese.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_TRUE(japanese.Measure().MeasuresByCharacter()) << "the Japanese faces substitute nothing in a line";
    TFont latin;
    latin.SetName(QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(latin.Measure().MeasuresByCharacter()) << "this face has ligatures";

    TFont font;
    font.SetName(QStringLiteral("IPAGothic"));
    font.SetHeight(-12);
    const int small = font.Measure().Width(QStringLiteral("請求書"));
    font.SetHeight(-24);
    EXPECT_EQ(font.Measure().Width(QStringLiteral("請求書")), 2 * small);
    font.SetColor(clRed);  // colour does not change the measure
    EXPECT_EQ(font.Measure().Width(QStringLiteral("請求書")), 2 * small);
    TFont copy(font);
    EXPECT_EQ(&copy.Measure(), &font.Measure()) << "fonts of one shape share the thread's measure";
    copy.SetHeight(-12);
    EXPECT_NE(&copy.Measure(), &font.Measure());
}

// Line breaking measures the same words again and again, on the screen and on paper, while the
// font changes between labels: every width, remembered or not, stays the shaper's own.
TEST(TextMeasure, WordsMeasuredAgainAfterAFontChangeKeepTheShapersWidths)
{
    const QStringList words{QStringLiteral("office"), QStringLiteral("fine flow"), QStringLiteral("請求書 No.00123"),
                            QStringLiteral("AV Wa To")};
    struct Shape {
        int height;
        bool bold;
        int pixelsPerInch;
    };
    // The second to fourth shapes each differ from the first in one value, and the fifth is the
    // first again, so a width remembered without regard to height, weight or resolution would come
    // back wrong. The second round measures every shape once more.
    const Shape shapes[] = {{-13, false, 96}, {-26, false, 96}, {-13, true, 96}, {-13, false, 600}, {-13, false, 96}};
    TFont font;
    font.SetName(QStringLiteral("DejaVu Sans"));
    for (int round = 0; round < 2; ++round) {
        for (const Shape& shape : shapes) {
            font.SetPixelsPerInch(shape.pixelsPerInch);
            font.SetHeight(shape.height);
            font.SetStyle(shape.bold ? TFontStyles() << fsBold : TFontStyles());
            // Qt's own metrics of the font; paper text in exact advances, scaled as it is drawn.
            const QFontMetrics screen(font.ToQFont());
            const QFontMetricsF paper(font.ToQFont());
            const double scale = font.DrawScale();
            for (const QString& word : words) {
                // Scaled text is rounded once, after scaling. Were the scale 6, an advance of 10.4
                // would give 62, while rounding it first would give 60.
                const int expected = scale == 1 ? screen.horizontalAdvance(word)
                                                : int(std::lround(paper.horizontalAdvance(word) * scale));
                EXPECT_EQ(font.Measure().Width(word), expected)
                    << shape.height << " " << shape.bold << " " << shape.pixelsPerInch << " " << word.toStdString();
            }
        }
    }
}
