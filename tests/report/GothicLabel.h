// The label the text-control tests print: transparent, not sized to its text, in 10-point
// "ＭＳ ゴシック" (IPA Gothic on this system), so that positions can be worked out by hand.
#pragma once

#include "platform/graphics/GraphicsObjects.h"
#include "report/controls/QRLabel.h"

// A label of class T owned by `owner` on `band`, 20 mm in and 5 mm down, 60 mm wide and
// `heightMM` high, with the caption when one is given.
template <class T = TQRLabel>
T* GothicLabel(TComponent* owner, TWinControl* band, const char16_t* caption, Extended heightMM)
{
    auto* l = new T(owner);
    l->SetParent(band);
    l->SetAutoSize(false);
    TFont font;
    font.SetName(QStringLiteral("ＭＳ ゴシック"));
    font.SetSize(10);
    l->SetFont(&font);
    l->SetTransparent(true);
    l->Size()->SetValue(TQRSizeValue::Left, 20);
    l->Size()->SetValue(TQRSizeValue::Top, 5);
    l->Size()->SetValue(TQRSizeValue::Width, 60);
    l->Size()->SetValue(TQRSizeValue::Height, heightMM);
    if (caption)
        l->SetCaption(QString::fromUtf16(caption));
    return l;
}
