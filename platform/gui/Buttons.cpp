/*
 * Keeps a speed button's state in plain fields and repaints from them: a change of look calls
 * Invalidate, and Paint joins pressed_ (left mouse button held) and down_ (staying down in a
 * group) into one sunken look. Click settles the group before it calls the inherited Click.
 */
#include "Buttons.h"

#include "ButtonFace.h"

namespace {

// A glyph without alpha is transparent wherever it has the colour of its bottom-left pixel, as
// glyphs of this kind of button have always been drawn.
QImage transparentGlyph(const QImage& glyph)
{
    if (glyph.isNull() || glyph.hasAlphaChannel())
        return glyph;
    QImage image = glyph.convertToFormat(QImage::Format_ARGB32);
    // The mask drops the alpha byte, so only colours are compared; matching pixels are set to 0,
    // which is fully transparent.
    const QRgb key = image.pixel(0, image.height() - 1) & 0x00FFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0x00FFFFFF) == key)
                line[x] = 0;
        }
    }
    return image;
}

} // namespace

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(new TBitmap)
{
    doubleClicks_ = false;
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton()
{
    // Detached first, so that no change notice reaches the button while it is being destroyed.
    glyph_->OnChange = nullptr;
    delete glyph_;
}

void TSpeedButton::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    Invalidate();
}

void TSpeedButton::SetFlat(bool flat)
{
    flat_ = flat;
    Invalidate();
}

void TSpeedButton::SetDown(bool down)
{
    // Without a group a button cannot stay down, so a request to lower it counts as one to raise
    // it.
    if (groupIndex_ == 0)
        down = false;
    if (down == down_)
        return;
    down_ = down;
    // Raised siblings come back through SetDown(false), which skips this loop, so the recursion
    // ends after one level.
    if (down && Parent()) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
            if (other && other != this && other->groupIndex_ == groupIndex_)
                other->SetDown(false);
        }
    }
    Invalidate();
}

void TSpeedButton::Click()
{
    if (groupIndex_ != 0) {
        // A click on the button that is already down leaves it down unless allowAllUp_ is set; the
        // inherited Click runs either way.
        if (!down_)
            SetDown(true);
        else if (allowAllUp_)
            SetDown(false);
    }
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        pressed_ = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && pressed_) {
        pressed_ = false;
        Invalidate();
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::Paint()
{
    TCanvas* c = Canvas();
    const bool down = down_ || pressed_;
    DrawButtonFrame(c, ClientRect(), down, flat_);
    c->SetFont(Font());
    DrawButtonContent(c, ClientRect(), transparentGlyph(glyph_->Image()), caption_, false, down, Enabled());
}
