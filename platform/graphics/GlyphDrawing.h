// Drawing steps shared by the pictures the program draws in code (tool-bar and menu glyphs).
#pragma once

#include "Bitmap.h"
#include "Canvas.h"

#include <cmath>
#include <memory>

namespace glyph {

// A solid pen of the colour and width.
inline void pen(TCanvas* c, TColor color, int width = 1)
{
    c->Pen()->SetColor(color);
    c->Pen()->SetWidth(width);
    c->Pen()->SetStyle(psSolid);
}

// A solid brush of the colour.
inline void brush(TCanvas* c, TColor color)
{
    c->Brush()->SetColor(color);
    c->Brush()->SetStyle(bsSolid);
}

// A line in the current pen, its end point left out as the canvas does.
inline void line(TCanvas* c, int x1, int y1, int x2, int y2)
{
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}

// A bitmap of the size filled with the mask colour, which image lists and buttons leave out.
// At a scale above 1 it has that many pixels to each of its own, and drawing on it takes its own
// pixels (a high-density screen's picture, sharp there).
inline std::unique_ptr<TBitmap> blank(int width, int height, TColor mask, double scale = 1)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(int(std::lround(width * scale)), int(std::lround(height * scale)));
    if (scale != 1)
        bitmap->MutableImage().setDevicePixelRatio(scale);
    TCanvas* canvas = bitmap->Canvas();
    brush(canvas, mask);
    canvas->FillRect(Rect(0, 0, width, height));
    return bitmap;
}

} // namespace glyph
