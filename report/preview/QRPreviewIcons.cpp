/*
 * Draws the tool-bar pictures from lines, rectangles, ellipses and polygons on a 32 by 32 grid.
 * The public function makes one mask-coloured bitmap per icon and passes its canvas to a switch
 * that composes the picture from a few shared shapes. Later shapes paint over earlier ones, so the
 * order of calls decides what lies in front.
 */
#include "report/preview/QRPreviewIcons.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GlyphDrawing.h"
#include "platform/graphics/TextModes.h"

namespace {

// A TColor holds blue in its high byte and red in its low one: 0x40C0F0 is red F0, green C0, blue
// 40. No colour here may equal the mask colour, or its pixels would turn transparent.
constexpr TColor ink = 0x202020;
constexpr TColor paper = clWhite;
constexpr TColor glass = 0xF0D8B0;    // light blue lens
constexpr TColor arrow = 0x8B4513;    // dark blue arrows
constexpr TColor folder = 0x40C0F0;   // yellow folder
constexpr TColor disk = 0x905020;     // blue disk
constexpr TColor stop = 0x2020D0;     // red stop sign

using glyph::brush;
using glyph::pen;

// A sheet of paper with a few text lines.
void sheet(TCanvas* c, int left, int top, int right, int bottom)
{
    pen(c, ink);
    brush(c, paper);
    c->Rectangle(left, top, right, bottom);
    pen(c, clGray);
    // Keeps the lines clear of the border: a sheet from 3 to 27 gets them at 8, 12, 16 and 20, one
    // from 3 to 14 only at 8.
    for (int y = top + 5; y < bottom - 3; y += 4) {
        c->MoveTo(left + 3, y);
        c->LineTo(right - 3, y);
    }
}

// A magnifying glass with its lens centred at (x, y).
void magnifier(TCanvas* c, int x, int y, int radius)
{
    // The handle goes first so that the lens covers its inner end. It reaches radius + 7 beyond
    // the centre, which must stay inside the 32 pixels: 18 + 6 + 7 = 31 for piFind.
    pen(c, ink, 3);
    c->MoveTo(x + radius - 1, y + radius - 1);
    c->LineTo(x + radius + 7, y + radius + 7);
    pen(c, ink, 2);
    brush(c, glass);
    c->Ellipse(x - radius, y - radius, x + radius, y + radius);
}

// A solid triangle pointing left (dir -1) or right (dir 1), centred at (x, y).
void triangle(TCanvas* c, int x, int y, int dir)
{
    pen(c, arrow);
    brush(c, arrow);
    // The tip lies at x - 5 * dir: with x 15 and dir 1 it is at 10 and the base at 20, the
    // previous-page arrow.
    c->Polygon({{x - 5 * dir, y}, {x + 5 * dir, y - 8}, {x + 5 * dir, y + 8}});
}

// A bar beside the arrows of the first and last page.
void bar(TCanvas* c, int x)
{
    brush(c, arrow);
    pen(c, arrow);
    // Spans the height of a triangle centred at y 16, which runs from 8 to 24.
    c->Rectangle(x, 8, x + 3, 25);
}

void printer(TCanvas* c)
{
    // The sheet ends at 14 and the body starts at 13, so the body must follow to hide the sheet's
    // lower edge.
    sheet(c, 9, 3, 23, 14);
    pen(c, ink);
    brush(c, clSilver);
    c->Rectangle(3, 13, 29, 25);
    brush(c, paper);
    c->Rectangle(8, 21, 24, 29);
    brush(c, clLime);
    c->Rectangle(24, 16, 27, 18);
}

void draw(TCanvas* c, TQRPreviewIcon icon)
{
    switch (icon) {
    case piZoomFit:
        sheet(c, 6, 3, 26, 29);
        magnifier(c, 14, 14, 6);
        break;
    case piZoomToWidth:
        sheet(c, 3, 6, 29, 26);
        pen(c, arrow, 2);
        c->MoveTo(5, 16);
        c->LineTo(27, 16);
        triangle(c, 8, 16, 1);
        triangle(c, 24, 16, -1);
        break;
    case piZoom100:
        magnifier(c, 13, 13, 9);
        c->Font()->SetSize(7);
        c->Font()->SetColor(ink);
        // Without this the text would fill its background box over the lens.
        c->SetBkMode(TRANSPARENT);
        c->TextOut(7, 8, QStringLiteral("1:1"));
        break;
    case piZoomPick:
        magnifier(c, 13, 13, 9);
        pen(c, ink);
        brush(c, ink);
        c->Polygon({{21, 24}, {29, 24}, {25, 29}});
        break;
    case piFirstPage:
        bar(c, 7);
        triangle(c, 16, 16, 1);
        triangle(c, 23, 16, 1);
        break;
    case piPreviousPage:
        triangle(c, 15, 16, 1);
        break;
    case piNextPage:
        triangle(c, 17, 16, -1);
        break;
    case piLastPage:
        triangle(c, 9, 16, -1);
        triangle(c, 16, 16, -1);
        bar(c, 22);
        break;
    case piGotoPage:
        sheet(c, 10, 3, 28, 29);
        pen(c, arrow, 3);
        c->MoveTo(3, 16);
        c->LineTo(14, 16);
        triangle(c, 17, 16, -1);
        break;
    case piFind:
        sheet(c, 3, 3, 21, 27);
        magnifier(c, 18, 17, 6);
        break;
    case piCopy:
        sheet(c, 3, 3, 19, 23);
        sheet(c, 12, 9, 28, 29);
        break;
    case piPrintSetup:
        printer(c);
        pen(c, ink, 2);
        brush(c, clSilver);
        c->Ellipse(19, 19, 30, 30);
        brush(c, paper);
        c->Ellipse(22, 22, 27, 27);
        break;
    case piPrint:
        printer(c);
        break;
    case piLoad:
        pen(c, ink);
        brush(c, folder);
        c->Polygon({{3, 8}, {11, 8}, {13, 11}, {27, 11}, {27, 27}, {3, 27}});
        brush(c, 0x80E0FF);
        c->Polygon({{3, 27}, {8, 15}, {30, 15}, {27, 27}});
        break;
    case piSave:
        pen(c, ink);
        brush(c, disk);
        c->Rectangle(4, 4, 28, 28);
        brush(c, paper);
        c->Rectangle(8, 4, 24, 14);
        brush(c, clSilver);
        c->Rectangle(10, 19, 22, 28);
        break;
    case piCancel:
        pen(c, ink);
        brush(c, stop);
        c->Ellipse(4, 4, 28, 28);
        pen(c, paper, 3);
        c->MoveTo(11, 11);
        c->LineTo(21, 21);
        c->MoveTo(21, 11);
        c->LineTo(11, 21);
        break;
    // Only the count of pictures, listed so that the switch names every enumerator.
    case piIconCount:
        break;
    }
}

} // namespace

std::vector<std::unique_ptr<TBitmap>> QRPreviewToolBarPictures(double scale)
{
    std::vector<std::unique_ptr<TBitmap>> pictures;
    // Runs in enumerator order, because a picture's place in the list is the image index the form
    // uses.
    for (int i = 0; i < piIconCount; ++i) {
        std::unique_ptr<TBitmap> bitmap = glyph::blank(QRPreviewIconSize, QRPreviewIconSize, QRPreviewIconMask, scale);
        draw(bitmap->Canvas(), TQRPreviewIcon(i));
        pictures.push_back(std::move(bitmap));
    }
    return pictures;
}
