/*
 * Paints an etched frame with a caption over its top edge and keeps aligned children inside it;
 * both take the text height from the current font, so they agree on the caption's space.
 */
#include "GroupBox.h"

#include "platform/graphics/DrawText.h"

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner)
{
    SetColor(clBtnFace);
    SetParentColor(true);
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    Invalidate();
}

void TGroupBox::FontChanged()
{
    TCustomControl::FontChanged();
    // AlignRect depends on the font's text height, so aligned children must be placed again.
    Realign();
}

TRect TGroupBox::AlignRect() const
{
    Canvas()->SetFont(Font());
    const int textHeight = Canvas()->TextHeight(QStringLiteral("0"));
    // With a text height of 16, children start at 17; std::max keeps a tiny box from giving an
    // inverted rectangle.
    return Rect(2, textHeight + 1, std::max(2, Width() - 2), std::max(textHeight + 1, Height() - 2));
}

void TGroupBox::Paint()
{
    TCanvas* c = Canvas();
    c->SetFont(Font());
    const int textHeight = c->TextHeight(QStringLiteral("0"));
    // An etched line: shadow, then highlight one pixel in.
    const TRect frame = Rect(0, textHeight / 2, Width(), Height());
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(clBtnHighlight);
    c->Rectangle(Rect(frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom));
    c->Pen()->SetColor(clBtnShadow);
    c->Rectangle(Rect(frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1));
    if (caption_.isEmpty())
        return;
    TRect text = Rect(8, 0, Width() - 8, textHeight);
    DrawText(c, caption_, &text, DT_CALCRECT | DT_SINGLELINE);
    // Filling from two pixels before the measured text hides the frame line, which would otherwise
    // run through the letters.
    text = Rect(6, 0, std::min(Width() - 6, text.Right + 2), textHeight);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(text);
    c->Brush()->SetStyle(bsClear);
    text.Left = 8;
    DrawText(c, caption_, &text, DT_SINGLELINE | DT_LEFT | DT_NOCLIP);
}
