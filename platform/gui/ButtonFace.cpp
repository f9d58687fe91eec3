/*
 * Draws a button's face in two layers: the frame, which also fills the background, and then the
 * glyph and caption over it, so the frame has to be drawn first. Both functions change the
 * canvas's brush, pen or font colour and do not restore them. A disabled button gets a washed-out
 * copy of its glyph, and the source picture is left alone.
 */
#include "ButtonFace.h"

#include "platform/graphics/DrawText.h"

#include <QPainter>

#include <cmath>

QImage DisabledImage(const QImage& source)
{
    // This format stores each pixel as a QRgb with unpremultiplied colour, so the loop can write
    // grey and alpha independently.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(source.devicePixelRatio());
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Squeezes the greys into the upper half of the range: black becomes 128 and white 128
            // + 127 = 255.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
    return image;
}

void DrawButtonFrame(TCanvas* canvas, const TRect& r, bool down, bool flat)
{
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(r);
    if (flat && !down)
        return;
    const TColor topLeft = down ? clBtnShadow : clBtnHighlight;
    const TColor bottomRight = down ? clBtnHighlight : clBtnShadow;
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(topLeft);
    // Right and Bottom lie just outside the rectangle, hence the - 1. The first colour runs up the
    // left side and along the top, the second down the right side and back along the bottom.
    canvas->MoveTo(r.Left, r.Bottom - 1);
    canvas->LineTo(r.Left, r.Top);
    canvas->LineTo(r.Right - 1, r.Top);
    canvas->Pen()->SetColor(bottomRight);
    canvas->LineTo(r.Right - 1, r.Bottom - 1);
    canvas->LineTo(r.Left, r.Bottom - 1);
}

void DrawButtonContent(TCanvas* canvas, const TRect& r, const QImage& glyph, const UnicodeString& caption,
                       bool glyphAbove, bool down, bool enabled)
{
    const int shift = down ? 1 : 0;
    TRect textSize = Rect(0, 0, 0, 0);
    const bool hasText = !caption.isEmpty();
    canvas->Brush()->SetStyle(bsClear);
    if (hasText)
        DrawText(canvas, caption, &textSize, DT_CALCRECT | DT_SINGLELINE);
    const int gap = !glyph.isNull() && hasText ? 2 : 0;
    // A picture drawn for a high-density screen is laid out at its size in the button's pixels.
    const QSizeF glyphSize = glyph.isNull() ? QSizeF() : glyph.deviceIndependentSize();
    const int glyphW = int(std::lround(glyphSize.width()));
    const int glyphH = int(std::lround(glyphSize.height()));
    // A 16 x 16 glyph left of a 40 x 13 caption gives 16 + 2 + 40 = 58 by 16. In a 100 x 22 button
    // at the origin, left is 21 and top is 3, or 22 and 4 while down.
    const int totalW = glyphAbove ? std::max(glyphW, textSize.Width()) : glyphW + gap + textSize.Width();
    const int totalH = glyphAbove ? glyphH + gap + textSize.Height() : std::max(glyphH, textSize.Height());
    const int left = r.Left + (r.Width() - totalW) / 2 + shift;
    const int top = r.Top + (r.Height() - totalH) / 2 + shift;
    if (!glyph.isNull()) {
        const QImage image = enabled ? glyph : DisabledImage(glyph);
        const int gx = glyphAbove ? left + (totalW - glyphW) / 2 : left;
        const int gy = glyphAbove ? top : top + (totalH - glyphH) / 2;
        if (QPainter* painter = canvas->Painter())
            painter->drawImage(QPoint(gx, gy), image);
    }
    if (hasText) {
        const int tx = glyphAbove ? left + (totalW - textSize.Width()) / 2 : left + glyphW + gap;
        const int ty = glyphAbove ? top + glyphH + gap : top + (totalH - textSize.Height()) / 2;
        TRect textRect = Rect(tx, ty, tx + textSize.Width(), ty + textSize.Height());
        canvas->Font()->SetColor(enabled ? clBtnText : clGrayText);
        DrawText(canvas, caption, &textRect, DT_SINGLELINE | DT_LEFT);
    }
}
