/*
 * Draws a bar of sunken text panels, or a single text while simplePanel_ is on. The bar owns the
 * panel list and the list owns its panels; both keep a pointer back to the bar, so a change to
 * either can ask for a repaint. Paint then takes positions from PanelRect, which adds up the
 * widths afresh each time.
 */
#include "StatusBar.h"

#include "platform/graphics/DrawText.h"

#include <algorithm>

namespace {

// A panel's text keeps this far from its frame on either side; the frame ends this far before
// the next panel.
constexpr int TextMargin = 3;
constexpr int PanelGap = 2;

} // namespace

void TStatusPanel::SetWidth(int width)
{
    width_ = std::max(0, width);
    bar_->Invalidate();
}

void TStatusPanel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    bar_->Invalidate();
}

void TStatusPanel::SetText(const UnicodeString& text)
{
    if (text == text_)
        return;
    text_ = text;
    bar_->Invalidate();
}

// Searched for on each call, so the result stays right after an earlier panel is deleted.
int TStatusPanel::Index() const
{
    const auto& items = bar_->Panels()->items_;
    return int(std::find(items.begin(), items.end(), this) - items.begin());
}

TStatusPanels::~TStatusPanels()
{
    for (TStatusPanel* p : items_)
        delete p;
}

TStatusPanel* TStatusPanels::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EComponentError(QStringLiteral("Panel index %1 out of range").arg(index));
    return items_[size_t(index)];
}

TStatusPanel* TStatusPanels::Add()
{
    items_.push_back(new TStatusPanel(bar_));
    bar_->Invalidate();
    return items_.back();
}

void TStatusPanels::Delete(int index)
{
    // Items throws for an index out of range, before anything is freed or erased.
    delete Items(index);
    items_.erase(items_.begin() + index);
    bar_->Invalidate();
}

void TStatusPanels::Clear()
{
    for (TStatusPanel* p : items_)
        delete p;
    items_.clear();
    bar_->Invalidate();
}

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner), panels_(new TStatusPanels(this))
{
    SetColor(clBtnFace);
    SetBounds(0, 0, 300, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar()
{
    delete panels_;
}

void TStatusBar::SetSimplePanel(bool simplePanel)
{
    simplePanel_ = simplePanel;
    Invalidate();
}

void TStatusBar::SetSimpleText(const UnicodeString& text)
{
    simpleText_ = text;
    Invalidate();
}

TRect TStatusBar::PanelRect(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += panels_->Items(i)->Width();
    const bool last = index == panels_->Count() - 1;
    // The last panel reaches to the bar's end whatever its own width: with widths 50 and 80 in a
    // bar of 300, the panels span 0 to 48 and 50 to 298.
    const int right = last ? std::max(left, Width()) : left + panels_->Items(index)->Width();
    return Rect(left, 2, right - PanelGap, Height());
}

int TStatusBar::PanelWidthFor(const UnicodeString& text)
{
    TCanvas* c = Canvas();
    c->SetFont(Font());
    // Adds back what PanelRect and Paint take off: a text 40 wide needs 40 + 6 + 2 = 48. The font
    // is set first so the measure matches the drawing.
    return c->TextWidth(text) + 2 * TextMargin + PanelGap;
}

void TStatusBar::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    c->SetFont(Font());
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    auto panel = [&](TRect r, const UnicodeString& text, TAlignment alignment) {
        // A panel no wider than the gap has no room for a frame and is skipped.
        if (r.Width() <= 0)
            return;
        // A sunken frame: shadow above and left, highlight below and right.
        c->Pen()->SetColor(clBtnShadow);
        c->MoveTo(r.Left, r.Bottom - 1);
        c->LineTo(r.Left, r.Top);
        c->LineTo(r.Right, r.Top);
        c->Pen()->SetColor(clBtnHighlight);
        c->MoveTo(r.Right - 1, r.Top + 1);
        c->LineTo(r.Right - 1, r.Bottom - 1);
        c->LineTo(r.Left, r.Bottom - 1);
        TRect inner = Rect(r.Left + TextMargin, r.Top + 1, r.Right - TextMargin, r.Bottom - 1);
        // The text goes over the background already painted. The style returns to solid afterwards
        // because the fill at the top of Paint sets only the colour.
        c->Brush()->SetStyle(bsClear);
        unsigned flags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
        flags |= alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
        DrawText(c, text, &inner, flags);
        c->Brush()->SetStyle(bsSolid);
    };
    if (simplePanel_) {
        panel(Rect(0, 2, Width() - 2, Height()), simpleText_, taLeftJustify);
        return;
    }
    for (int i = 0; i < panels_->Count(); ++i)
        panel(PanelRect(i), panels_->Items(i)->Text(), panels_->Items(i)->Alignment());
}
