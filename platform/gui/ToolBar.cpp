/*
 * Keeps a row of tool buttons laid out on a bar and handles their pressing, grouping and drawing.
 * A button finds its bar through its parent, and joins or leaves the bar's list as that parent
 * changes. Changes to size, visibility or style end in ArrangeButtons, the one place that sets
 * positions from the list's order. A click settles the down state before the inherited click runs,
 * and Paint combines that state with the held mouse and the bar's flat, image and caption
 * settings.
 */
#include "ToolBar.h"

#include "ButtonFace.h"

#include <algorithm>

namespace {

constexpr int separatorWidth = 8;
// Space above the buttons, where the bar's top edge is drawn.
constexpr int topEdge = 2;

bool isSeparator(TToolButtonStyle style)
{
    return style == tbsSeparator || style == tbsDivider;
}

} // namespace

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner)
{
    doubleClicks_ = false;
    TGraphicControl::SetBounds(0, 0, 23, 22);
}

// Takes the button out of the bar's list while Parent() can still be read, so the bar keeps no
// pointer to a freed button. When the bar itself is being freed, its base destructor deletes the
// children; the cast in ToolBar() then finds no TToolBar and the list is left alone.
TToolButton::~TToolButton()
{
    if (TToolBar* bar = ToolBar())
        bar->removeButton(this);
}

// Gives nullptr without a parent or on another kind of parent; the button then keeps the bounds it
// was given.
TToolBar* TToolButton::ToolBar() const
{
    return dynamic_cast<TToolBar*>(Parent());
}

void TToolButton::SetParent(TWinControl* parent)
{
    if (parent == Parent())
        return;
    // The old bar must be left before the base call, since ToolBar() reads the current parent.
    if (TToolBar* bar = ToolBar())
        bar->removeButton(this);
    TGraphicControl::SetParent(parent);
    if (TToolBar* bar = ToolBar())
        bar->addButton(this);
}

void TToolButton::SetBounds(int left, int top, int width, int height)
{
    // Recorded before the bar lays out again, because ArrangeButtons reads it for separators. On a
    // bar the left and top given here are overwritten by that layout.
    ownWidth_ = std::max(0, width);
    TGraphicControl::SetBounds(left, top, width, height);
    if (TToolBar* bar = ToolBar())
        bar->ArrangeButtons();
}

void TToolButton::VisibleChanged()
{
    TGraphicControl::VisibleChanged();
    if (TToolBar* bar = ToolBar())
        bar->ArrangeButtons();
}

void TToolButton::SetStyle(TToolButtonStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    // A description sets the width it wants itself.
    if (isSeparator(style) && !Loading())
        SetWidth(separatorWidth);
    else if (TToolBar* bar = ToolBar())
        bar->ArrangeButtons();
    Invalidate();
}

void TToolButton::SetDown(bool down)
{
    if (down == down_)
        return;
    down_ = down;
    // The nested calls pass false and so stop here, which keeps the raising from recursing.
    if (down && grouped_ && style_ == tbsCheck)
        raiseOthersInGroup();
    Invalidate();
}

// The group is the run of grouped check buttons around this one, in the bar's order.
void TToolButton::raiseOthersInGroup()
{
    TToolBar* bar = ToolBar();
    if (!bar)
        return;
    const auto& buttons = bar->buttons_;
    const auto self = std::find(buttons.begin(), buttons.end(), this);
    if (self == buttons.end())
        return;
    auto inGroup = [](const TToolButton* b) { return b->grouped_ && b->style_ == tbsCheck; };
    // Walks outwards both ways until a button fails inGroup. With grouped checks A and B, a
    // separator, then grouped check C, pressing B raises A; the separator ends the run and C keeps
    // its state.
    for (auto it = self + 1; it != buttons.end() && inGroup(*it); ++it)
        (*it)->SetDown(false);
    for (auto it = self; it != buttons.begin() && inGroup(*(it - 1)); --it)
        (*(it - 1))->SetDown(false);
}

void TToolButton::SetImageIndex(int index)
{
    imageIndex_ = index;
    Invalidate();
}

void TToolButton::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    Invalidate();
}

void TToolButton::Click()
{
    if (isSeparator(style_))
        return;
    if (style_ == tbsCheck) {
        // The down button of a group without AllowAllUp stays down, yet the inherited click below
        // still runs.
        if (!down_)
            SetDown(true);
        else if (!grouped_ || allowAllUp_)
            SetDown(false);
    }
    TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && !isSeparator(style_)) {
        pressed_ = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Tests pressed_ and not the style, so a style changed during the press cannot leave the
    // button drawn as held. A release outside the button arrives here too, as the window sends it
    // to the control that captured the press.
    if (button == mbLeft && pressed_) {
        pressed_ = false;
        Invalidate();
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TToolButton::Paint()
{
    TCanvas* c = Canvas();
    const TToolBar* bar = ToolBar();
    const bool flat = bar && bar->Flat();
    if (isSeparator(style_)) {
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(ClientRect());
        if (style_ == tbsDivider || !flat) {
            // A two-pixel groove at the middle: a separator 8 wide has its shadow at x = 3 and its
            // highlight at x = 4. On a flat bar only a divider draws it.
            const int x = Width() / 2 - 1;
            c->Pen()->SetColor(clBtnShadow);
            c->MoveTo(x, 1);
            c->LineTo(x, Height() - 1);
            c->Pen()->SetColor(clBtnHighlight);
            c->MoveTo(x + 1, 1);
            c->LineTo(x + 1, Height() - 1);
        }
        return;
    }
    const bool down = down_ || pressed_;
    DrawButtonFrame(c, ClientRect(), down, flat);
    QImage glyph;
    if (bar && bar->Images())
        glyph = bar->Images()->Image(imageIndex_);
    c->SetFont(Font());
    DrawButtonContent(c, ClientRect(), glyph, bar && bar->ShowCaptions() ? caption_ : UnicodeString(), true, down, Enabled());
}

TToolBar::TToolBar(TComponent* owner) : TCustomControl(owner)
{
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 29);
}

TToolBar::~TToolBar()
{
    // The buttons are freed with the bar's other children; nothing is laid out any more.
    arranging_ = true;
    buttons_.clear();
    SetImages(nullptr);
}

void TToolBar::SetButtonWidth(int width)
{
    buttonWidth_ = std::max(0, width);
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int height)
{
    buttonHeight_ = std::max(0, height);
    ArrangeButtons();
}

void TToolBar::SetImages(TImageList* images)
{
    if (!SetReference(images_, images))
        return;
    Invalidate();
}

void TToolBar::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // The list is not owned, so the pointer is dropped before Paint could use a freed one.
    if (operation == opRemove && component == images_) {
        images_ = nullptr;
        Invalidate();
    }
}

void TToolBar::SetShowCaptions(bool show)
{
    showCaptions_ = show;
    Invalidate();
}

void TToolBar::SetFlat(bool flat)
{
    flat_ = flat;
    Invalidate();
}

void TToolBar::SetIndent(int indent)
{
    indent_ = std::max(0, indent);
    ArrangeButtons();
}

void TToolBar::addButton(TToolButton* button)
{
    buttons_.push_back(button);
    ArrangeButtons();
}

void TToolBar::removeButton(TToolButton* button)
{
    const auto it = std::find(buttons_.begin(), buttons_.end(), button);
    if (it == buttons_.end())
        return;
    buttons_.erase(it);
    ArrangeButtons();
}

void TToolBar::ArrangeButtons()
{
    // Stops a nested layout while one is running; the destructor sets the same flag to switch
    // layout off for good.
    if (arranging_)
        return;
    arranging_ = true;
    int x = indent_;
    for (TToolButton* b : buttons_) {
        if (!b->Visible())
            continue;
        const int width = isSeparator(b->Style()) ? b->ownWidth_ : buttonWidth_;
        // The base SetBounds is named on purpose: the button's own override would store the bar's
        // width in ownWidth_ and ask for another layout. With indent 4, a button of 23, a
        // separator of 8 and another button start at 4, 27 and 35.
        b->TGraphicControl::SetBounds(x, topEdge, width, buttonHeight_);
        x += width;
    }
    arranging_ = false;
    Invalidate();
}
