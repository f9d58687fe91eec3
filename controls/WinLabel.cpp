/*
 * Draws one line of text in its own window, aligned inside an optional border. The setters store a
 * value and repaint; the pens and fonts repaint through change handlers, so editing an object
 * returned by a getter shows too. Paint chooses between caption and placeholder, with the font and
 * frame pen to match.
 */
#include "WinLabel.h"

TWinLabel::TWinLabel(TComponent* owner)
    : TCustomControl(owner), pen_(new TPen), labelFont_(new TFont), noCaptionFont_(new TFont), noCaptionPen_(new TPen)
{
    SetBounds(0, 0, 65, 17);
    noCaptionFont_->SetColor(clSilver);
    noCaptionPen_->SetColor(clSilver);
    noCaptionPen_->SetStyle(psDot);
    // Attached after the placeholder's colours and dot style are set, so those first changes do
    // not call it.
    auto repaint = [this](TObject*) { Repaint(); };
    pen_->OnChange = repaint;
    labelFont_->OnChange = repaint;
    noCaptionFont_->OnChange = repaint;
    noCaptionPen_->OnChange = repaint;
}

TWinLabel::~TWinLabel()
{
    delete pen_;
    delete noCaptionPen_;
    delete labelFont_;
    delete noCaptionFont_;
}

void TWinLabel::SetAlignment(TAlignment value)
{
    alignment_ = value;
    Repaint();
}

void TWinLabel::SetBorderDraw(bool value)
{
    borderDraw_ = value;
    Repaint();
}

void TWinLabel::SetLayout(TTextLayout value)
{
    layout_ = value;
    Repaint();
}

void TWinLabel::SetCaption(const UnicodeString& value)
{
    caption_ = value;
    Repaint();
}

void TWinLabel::SetNoCaptionDraw(bool value)
{
    noCaptionDraw_ = value;
    Repaint();
}

void TWinLabel::SetNoCaption(const UnicodeString& value)
{
    noCaption_ = value;
    Repaint();
}

bool TWinLabel::CaptionShownWhole()
{
    // A line break fails at once, whatever the width.
    if (caption_.contains(QChar(u'\r')) || caption_.contains(QChar(u'\n')))
        return false;
    TCanvas* c = Canvas();
    c->SetFont(labelFont_);
    // The border costs 2 pixels on both sides: a bordered label 65 wide has room for 61.
    return c->TextWidth(caption_) <= Width() - (borderDraw_ ? 4 : 0);
}

void TWinLabel::Paint()
{
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    const int m = borderDraw_ ? 2 : 0;
    const bool placeholder = noCaptionDraw_ && caption_.isEmpty();
    const UnicodeString text = placeholder ? noCaption_ : caption_;
    c->SetFont(placeholder ? noCaptionFont_ : labelFont_);
    const int tw = c->TextWidth(text), th = c->TextHeight(text);

    // With a width of 65, a margin of 2 and text 20 wide, right alignment gives 43 and centring
    // 22. Text that leaves no spare room starts at the margin, so its beginning stays visible.
    int x = m;
    if (alignment_ == taLeftJustify)
        x = m;
    else if (alignment_ == taRightJustify)
        x = w > tw + 2 * m ? w - tw - m : m;
    else
        x = w > tw + 2 * m ? (w - tw) / 2 : m;
    int y = m;
    if (layout_ == tlTop)
        y = m;
    else if (layout_ == tlBottom)
        y = h > th + 2 * m ? h - th - m : m;
    else
        y = h > th + 2 * m ? (h - th) / 2 : m;

    // The text sits on an opaque white cell, as on a fresh canvas.
    c->Brush()->SetColor(clWhite);
    c->Brush()->SetStyle(bsSolid);
    c->TextOut(x, y, text);

    // The border's pen wins over the placeholder's; a caption without a border gets no frame.
    const TPen* framePen = borderDraw_ ? pen_ : placeholder ? noCaptionPen_ : nullptr;
    if (framePen) {
        c->SetPen(framePen);
        c->MoveTo(0, 0);
        c->LineTo(w - 1, 0);
        c->LineTo(w - 1, h - 1);
        c->LineTo(0, h - 1);
        c->LineTo(0, 0);
    }
}
