#include "TextFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void SetFittedFont(TCanvas* canvas, const TFont* font, const TTextFit& fit, int room)
{
    canvas->SetFont(font);
    if (fit.Scale == 1 && canvas->TextWidth(fit.Text) <= room)
        return;
    TFont* drawn = canvas->Font();
    // A negative height counts the character's pixels, a positive one the whole cell's.
    const int sign = font->Height() > 0 ? 1 : -1;
    // A height of 0 is the face's default, which Qt draws 12 pixels high.
    const int own = font->Height() != 0 ? std::abs(font->Height()) : 12;
    int pixels = std::max(1, int(std::lround(own * fit.Scale)));
    drawn->SetHeight(sign * pixels);
    while (pixels > 1 && canvas->TextWidth(fit.Text) > room)
        drawn->SetHeight(sign * --pixels);
}
