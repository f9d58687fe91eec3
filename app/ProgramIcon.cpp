#include "ProgramIcon.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GlyphDrawing.h"

#include <algorithm>

namespace {

constexpr TColor ink = 0x303030;
constexpr TColor rule = 0xC8B8A8;    // grey-blue rows
constexpr TColor heading = 0x9C5A1E; // blue title bar
constexpr TColor seal = 0x2828C8;    // vermilion seal
constexpr TColor ground = 0xF6EEE6;  // pale blue panel

using glyph::brush;
using glyph::line;
using glyph::pen;

// The icon drawn into the square at (left, top) of side `size`, scaled from a 32-unit design.
void drawIcon(TCanvas* c, int left, int top, int size)
{
    auto at = [&](double units) { return int(units * size / 32.0 + 0.5); };
    const int x0 = left + at(5), y0 = top + at(2), x1 = left + at(27), y1 = top + at(30);
    const int fold = at(6);
    const int width = std::max(1, size / 32);
    // The sheet with its folded corner.
    pen(c, ink, width);
    brush(c, clWhite);
    c->Polygon({{x0, y0}, {x1 - fold, y0}, {x1, y0 + fold}, {x1, y1}, {x0, y1}});
    brush(c, rule);
    c->Polygon({{x1 - fold, y0}, {x1 - fold, y0 + fold}, {x1, y0 + fold}});
    // The title bar and the item rows.
    pen(c, heading);
    brush(c, heading);
    c->Rectangle(x0 + at(3), y0 + at(4), x1 - fold - at(1), y0 + at(7));
    pen(c, rule, width);
    for (int row = 0; row < 5; ++row) {
        const int y = y0 + at(11 + row * 3);
        line(c, x0 + at(3), y, x1 - at(3), y);
    }
    // The seal in the lower right.
    pen(c, seal, std::max(1, size / 24));
    brush(c, clWhite);
    c->Ellipse(x1 - at(11), y1 - at(10), x1 - at(2), y1 - at(1));
    brush(c, seal);
    c->Ellipse(x1 - at(9), y1 - at(8), x1 - at(4), y1 - at(3));
}

} // namespace

std::unique_ptr<TBitmap> ProgramIconPicture(int width, int height)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    TCanvas* c = bitmap->Canvas();
    brush(c, ground);
    c->FillRect(Rect(0, 0, width, height));
    const int size = std::min(width, height) * 3 / 4;
    drawIcon(c, (width - size) / 2, std::max(0, height / 3 - size / 2), size);
    return bitmap;
}
