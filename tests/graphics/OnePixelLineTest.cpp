// One-pixel lines: every pattern, direction, length and start lands on exactly the pixels of a
// point-by-point walk, whatever way the canvas hands them to the painter.
#include "platform/graphics/Canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The on/off runs of each pattern, starting with "on"; empty for a solid pen.
std::vector<int> patternOf(TPenStyle style)
{
    // Runs alternate on and off, and each list has an even count, so parity still tells ink from
    // gap when the pattern repeats. One round is 24 pixels for each style but psDot, whose round
    // is 6.
    switch (style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// Reduces the step to one round of the pattern, then takes runs off until the step falls inside
// one; even-numbered runs are ink. For psDashDot, step 40 becomes 16, then 7 after the 9, then 1
// after the 6, which lies in the run of 3 at index 2, so it is on.
bool onAt(const std::vector<int>& pattern, int step)
{
    // A solid pen has to leave here: its total would be 0, and the modulo below would divide by
    // it.
    if (pattern.empty())
        return true;
    int total = 0;
    for (int run : pattern)
        total += run;
    step %= total;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (step < pattern[i])
            return i % 2 == 0;
        step -= pattern[i];
    }
    return true;
}

// The pixels a line from (x0, y0) to (x1, y1), end left out, covers: Bresenham's walk.
std::vector<QPoint> walk(TPenStyle style, int x0, int y0, int x1, int y1)
{
    const std::vector<int> pattern = patternOf(style);
    std::vector<QPoint> points;
    // dy is kept negative, so err holds both distances in one sum. From (1, 3) to (84, 20), dx is
    // 83, dy is -17 and err starts at 66; the first pixels are (1, 3), (2, 3), (3, 3), (4, 4).
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy, x = x0, y = y0;
    // step counts pixels, gaps included, not distance, so a diagonal uses up the pattern at one
    // entry per pixel. Equal ends give no points.
    for (int step = 0; x != x1 || y != y1; ++step) {
        if (onAt(pattern, step))
            points.emplace_back(x, y);
        // Taken once before both tests: the first changes err, and the second must still judge the
        // old value for a diagonal step to come out right.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return points;
}

// A background of stripes, so that a pen mode that reads the destination shows its effect.
QImage background(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, (x / 2 + y) % 3 == 0 ? QColor(40, 200, 90) : QColor(Qt::white));
    return image;
}

// Ends are in canvas coordinates, before any shift of the origin; the pixel at (x1, y1) is not
// expected to be drawn.
struct LineCase {
    const char* name;
    TPenStyle style;
    TPenMode mode;
    int x0, y0, x1, y1;
};

} // namespace

// Draws each case through the canvas, builds the same picture from walk(), and compares the whole
// image, so a stray pixel away from the line fails as well as a missing one.
TEST(OnePixelLine, EveryPatternAndDirectionCoversThePixelsOfItsWalk)
{
    constexpr int W = 90, H = 70, Ox = 3, Oy = 2;
    const LineCase cases[] = {
        {"solid across, even start", psSolid, pmCopy, 2, 4, 80, 4},
        {"solid down, odd start", psSolid, pmCopy, 5, 1, 5, 60},
        {"solid backwards", psSolid, pmCopy, 70, 9, 3, 9},
        {"solid up", psSolid, pmCopy, 12, 60, 12, 5},
        {"solid shallow", psSolid, pmCopy, 1, 3, 84, 20},
        {"solid steep upwards", psSolid, pmCopy, 40, 66, 47, 2},
        {"dotted across, odd start", psDot, pmCopy, 3, 7, 61, 7},
        {"dotted across, even start", psDot, pmCopy, 4, 7, 62, 7},
        {"dotted short", psDot, pmCopy, 10, 10, 12, 10},
        {"dotted up", psDot, pmCopy, 9, 60, 9, 11},
        {"dotted diagonal", psDot, pmCopy, 2, 2, 50, 50},
        {"dotted shallow backwards", psDot, pmCopy, 85, 30, 2, 41},
        {"dashed", psDash, pmCopy, 0, 12, 87, 12},
        {"dash dot", psDashDot, pmCopy, 6, 5, 80, 33},
        {"dash dot dot down", psDashDotDot, pmCopy, 30, 0, 36, 68},
        {"one pixel", psSolid, pmCopy, 20, 20, 21, 20},
        {"xor solid", psSolid, pmXor, 1, 15, 88, 15},
        {"xor dotted", psDot, pmXor, 2, 15, 2, 66},
        {"not", psDashDot, pmNot, 0, 0, 87, 67},
    };
    for (const LineCase& c : cases) {
        // The second pass moves the painter's origin by an odd x and an even y, so a line's start
        // changes parity across but not down.
        for (const bool shifted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (shifted ? ", origin moved" : ""));
            QImage drawn = background(W, H);
            {
                QPainter painter(&drawn);
                if (shifted)
                    painter.translate(Ox, Oy);
                TCanvas canvas;
                canvas.Attach(&painter);
                canvas.Pen()->SetColor(RGB(200, 30, 160));
                canvas.Pen()->SetStyle(c.style);
                canvas.Pen()->SetMode(c.mode);
                canvas.MoveTo(c.x0, c.y0);
                canvas.LineTo(c.x1, c.y1);
                // Detached while the painter still exists; the painter then ends with the block,
                // before the image is read.
                canvas.Attach(nullptr);
            }
            QImage expected = background(W, H);
            const QRgb ink = QColor(200, 30, 160).rgb();
            for (QPoint p : walk(c.style, c.x0, c.y0, c.x1, c.y1)) {
                if (shifted)
                    p += QPoint(Ox, Oy);
                // The shifted "xor solid" line reaches x = 87 + 3 = 90, one past the last column,
                // and is cut there.
                if (!expected.rect().contains(p))
                    continue;
                const QRgb under = expected.pixel(p);
                // Xor of two opaque values clears the alpha, and so does the complement, so it is
                // put back for the comparison. White under the ink (200, 30, 160) gives (55, 225,
                // 95) in xor; pmNot ignores the ink.
                const QRgb out = c.mode == pmXor  ? (under ^ ink) | 0xff000000u
                                 : c.mode == pmNot ? (~under) | 0xff000000u
                                                   : ink;
                expected.setPixel(p, out);
            }
            int differing = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    differing += drawn.pixel(x, y) != expected.pixel(x, y);
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(OnePixelLine, OnAScreenOfMorePixelsLinesKeepTheirWeightAndDotsTheirLook)
{
    // A page drawn for a screen at 1.5 or 2 device pixels a pixel: a solid line has no gaps and
    // is as thick as one page pixel there; a dotted one has as many dots as at scale 1.
    constexpr int W = 90, H = 40;
    // The screen's scale as the image's pixel ratio, or as the painter's own enlargement (the
    // road the page's window takes).
    bool byPainter = false;
    // byPainter is captured by reference, so its value at the time of each call picks the road.
    const auto draw = [&byPainter](qreal scale, QPointF origin, TPenStyle style, QPoint from, QPoint to) {
        QImage image(int(std::ceil(W * scale)), int(std::ceil(H * scale)), QImage::Format_RGB32);
        if (!byPainter)
            image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        QPainter painter(&image);
        if (byPainter)
            painter.scale(scale, scale);
        // Comes after the scaling, so the origin counts in page pixels: (3, 2) at scale 2 moves
        // the line by (6, 4) image pixels.
        painter.translate(origin);
        TCanvas canvas;
        canvas.Attach(&painter);
        canvas.Pen()->SetStyle(style);
        canvas.MoveTo(from.x(), from.y());
        canvas.LineTo(to.x(), to.y());
        canvas.Attach(nullptr);
        return image;
    };
    const auto inked = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // Runs of ink along row y of the image.
    const auto dotsAlong = [&](const QImage& image, int y) {
        // Counts the left edge of each run; testing x == 0 first keeps the look at x - 1 inside
        // the image.
        int runs = 0;
        for (int x = 0; x < image.width(); ++x)
            runs += inked(image, x, y) && (x == 0 || !inked(image, x - 1, y));
        return runs;
    };
    for (const qreal scale : {1.5, 2.0}) {
        for (const QPointF origin : {QPointF(0, 0), QPointF(3, 2)}) {
          for (const bool painterScales : {false, true}) {
            byPainter = painterScales;
            SCOPED_TRACE(testing::Message() << "scale " << scale << (byPainter ? " by the painter" : "") << ", origin "
                                            << origin.x() << "," << origin.y());
            const QImage solid = draw(scale, origin, psSolid, {5, 10}, {80, 10});
            // The image rows that page row 10 touches. At scale 1.5 with origin y 2 it spans 18 to
            // 19.5, so rows 18 and 19 are looked at.
            const int top = int(std::floor((10 + origin.y()) * scale)), bottom = int(std::ceil((11 + origin.y()) * scale));
            int gaps = 0, thin = 0;
            // Columns the line covers only in part are left out at both ends: at 1.5 without a
            // shift it starts at 7.5, so the check starts at 8.
            for (int x = int(std::ceil((5 + origin.x()) * scale)); x < int((80 + origin.x()) * scale); ++x) {
                int rows = 0;
                for (int y = top; y < bottom; ++y)
                    rows += inked(solid, x, y);
                gaps += rows == 0;
                // The fraction is dropped: one inked row is enough at 1.5, two are needed at 2.
                thin += rows < int(scale);
            }
            EXPECT_EQ(gaps, 0);
            EXPECT_EQ(thin, 0);
            const QImage dotted = draw(scale, origin, psDot, {5, 10}, {80, 10});
            // The reference is drawn at scale 1 by the plain road; the loop sets the flag again on
            // its next pass.
            byPainter = false;
            const QImage plain = draw(1, origin, psDot, {5, 10}, {80, 10});
            // The 10.5 aims at the middle of the enlarged row: at 1.5 with origin y 2, 18.75 gives
            // row 18, against row 12 in the plain image.
            EXPECT_EQ(dotsAlong(dotted, int((10.5 + origin.y()) * scale)), dotsAlong(plain, int(10 + origin.y())));
          }
        }
    }
}
