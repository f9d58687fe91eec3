/*
 * Paints a bevelled panel with a caption, a geometric shape and a picture box. The setters store a
 * value and call Invalidate, and Paint works out the drawing from the stored fields and the
 * current size. The shape's pen and brush and the image's picture are owned objects whose OnChange
 * also invalidates, so editing them directly repaints the control. The panel passes one rectangle
 * through its bevels and border, which shrink it step by step to the area of the face and caption.
 */
#include "ExtCtrls.h"

#include "platform/graphics/DrawText.h"

namespace {

// Draws `width` nested frames: top and left edges in `top`, bottom and right in `bottom`;
// shrinks the rectangle by the frames drawn.
void frame3D(TCanvas* canvas, TRect& r, TColor top, TColor bottom, int width)
{
    // Stops when the rectangle is used up: one of 4 by 4 takes two frames, however large `width`
    // is.
    for (int i = 0; i < width && r.Width() > 0 && r.Height() > 0; ++i) {
        canvas->Pen()->SetColor(top);
        canvas->MoveTo(r.Left, r.Bottom - 1);
        canvas->LineTo(r.Left, r.Top);
        canvas->LineTo(r.Right - 1, r.Top);
        canvas->Pen()->SetColor(bottom);
        canvas->LineTo(r.Right - 1, r.Bottom - 1);
        // As with GDI lines, the end point is not drawn, so the line runs one pixel past the left
        // edge to fill the corner.
        canvas->LineTo(r.Left - 1, r.Bottom - 1);
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
}

void bevel(TCanvas* canvas, TRect& r, TBevelCut cut, int width)
{
    if (cut == bvNone)
        return;
    if (cut == bvSpace) {
        // Only shrinks the rectangle, so the contents sit where a drawn bevel of this width would
        // put them.
        r = Rect(r.Left + width, r.Top + width, r.Right - width, r.Bottom - width);
        return;
    }
    const bool raised = cut == bvRaised;
    // The light comes from the top left, so a lowered bevel is a raised one with its two colours
    // swapped.
    frame3D(canvas, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, width);
}

} // namespace

TPanel::TPanel(TComponent* owner) : TCustomControl(owner)
{
    SetColor(clBtnFace);
    SetParentColor(true);
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    Invalidate();
}

void TPanel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut bevel)
{
    bevelOuter_ = bevel;
    Invalidate();
}

void TPanel::SetBevelInner(TBevelCut bevel)
{
    bevelInner_ = bevel;
    Invalidate();
}

void TPanel::SetBevelWidth(int width)
{
    bevelWidth_ = width;
    Invalidate();
}

void TPanel::SetBorderWidth(int width)
{
    borderWidth_ = width;
    Invalidate();
}

void TPanel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    // frame3D moves in one pixel per frame, so its lines must be solid and one pixel wide to leave
    // no gaps or overlaps.
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    bevel(c, r, bevelOuter_, bevelWidth_);
    // Using the face colour for both edges makes the border a plain band. Bevels of 1 around a
    // border of 2 take 4 pixels from each side.
    frame3D(c, r, Color(), Color(), borderWidth_);
    bevel(c, r, bevelInner_, bevelWidth_);
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    if (caption_.isEmpty())
        return;
    // Lets the face show through behind the caption's letters.
    c->Brush()->SetStyle(bsClear);
    c->SetFont(Font());
    unsigned flags = DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS;
    flags |= alignment_ == taRightJustify ? DT_RIGHT : alignment_ == taCenter ? DT_CENTER : DT_LEFT;
    DrawText(c, caption_, &r, flags);
}

TShape::TShape(TComponent* owner) : TGraphicControl(owner), pen_(new TPen), brush_(new TBrush)
{
    SetBounds(0, 0, 65, 65);
    pen_->OnChange = [this](TObject*) { Invalidate(); };
    brush_->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape()
{
    delete pen_;
    delete brush_;
}

void TShape::SetShape(TShapeType shape)
{
    shape_ = shape;
    Invalidate();
}

void TShape::Paint()
{
    TCanvas* c = Canvas();
    c->SetPen(pen_);
    c->SetBrush(brush_);
    // The outline stays inside the control whatever the pen's width.
    const int x = pen_->Width() / 2;
    // A pen of width 3 on a 65-pixel control gives x = 1 and w = 63, leaving room for half the pen
    // on either side.
    int w = Width() - pen_->Width() + 1;
    int h = Height() - pen_->Width() + 1;
    // Width 0 would give 66 on a 65-pixel control; this brings it to 65, the same as width 1.
    if (pen_->Width() == 0) {
        --w;
        --h;
    }
    int left = x, top = x;
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        // The largest square that fits is centred: an area of 100 by 60 gives a side of 60, moved
        // 20 to the right.
        const int side = std::min(w, h);
        left += (w - side) / 2;
        top += (h - side) / 2;
        w = h = side;
    }
    switch (shape_) {
    case stRectangle:
    case stSquare: c->Rectangle(left, top, left + w, top + h); break;
    case stRoundRect:
    case stRoundSquare: c->RoundRect(left, top, left + w, top + h, std::min(w, h) / 4, std::min(w, h) / 4); break;
    case stEllipse:
    case stCircle: c->Ellipse(left, top, left + w, top + h); break;
    }
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(new TPicture)
{
    SetBounds(0, 0, 105, 105);
    picture_->OnChange = [this](TObject*) { Invalidate(); };
}

TImage::~TImage()
{
    // Detached first, so no change notice from the picture can reach an image that is being
    // destroyed.
    picture_->OnChange = nullptr;
    delete picture_;
}

void TImage::SetStretch(bool stretch)
{
    stretch_ = stretch;
    Invalidate();
}

void TImage::SetCenter(bool center)
{
    center_ = center;
    Invalidate();
}

void TImage::SetProportional(bool proportional)
{
    proportional_ = proportional;
    Invalidate();
}

void TImage::Paint()
{
    const TGraphic* g = picture_->Graphic();
    if (!g || g->Empty())
        return;
    int w = g->Width(), h = g->Height();
    const int cw = Width(), ch = Height();
    // Proportional alone only shrinks a picture that is too large; together with Stretch it also
    // enlarges a small one.
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            // Fit inside the control, keeping the picture's proportions.
            if (qint64(cw) * h < qint64(ch) * w) {
                // A 200 by 100 picture in a 105 by 105 control becomes 105 wide and 52 high. The
                // 64-bit products keep large pictures from overflowing.
                h = int(qint64(h) * cw / w);
                w = cw;
            } else {
                w = int(qint64(w) * ch / h);
                h = ch;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = 0, y = 0;
    if (center_) {
        // An unscaled picture larger than the control gets a negative offset, so its middle shows.
        x = (cw - w) / 2;
        y = (ch - h) / 2;
    }
    if (w == g->Width() && h == g->Height())
        Canvas()->Draw(x, y, g);
    else
        Canvas()->StretchDraw(Bounds(x, y, w, h), g);
}
