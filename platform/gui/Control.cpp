/*
 * Gives controls their shared behaviour: bounds and alignment, inherited colour and font,
 * coordinate mapping, and the turning of mouse input into handlers. A bounds change goes through
 * SetBounds, which lets the parent align the control before applyBounds passes the outcome to the
 * widget, the repaint and Resize. Input enters by the Dispatch methods, which call virtual methods
 * whose base versions run the assigned handler. File-level pointers hold the mouse capture and the
 * hover state for the whole program, and a control's destructor clears them. Where DispatchMouseUp
 * and DoContextPopup go on after a handler, a FreeWatch tells them whether the control still
 * exists.
 */
#include "Control.h"

#include "DragSession.h"

#include "Forms.h"
#include "Menus.h"
#include "PostedMessages.h"
#include "WinControl.h"

#include <QWidget>

#include <algorithm>
#include <utility>

namespace {
TControl* captureControl = nullptr;
// The control under the mouse and the window whose mouse events put it there. A window's
// events may name a control of another window (the capture's), so the pair is kept here,
// where a control's destruction can clear it, not in each window.
TControl* mouseControl = nullptr;
// Used only for comparison, never dereferenced.
const TWinControl* mouseWindow = nullptr;
}

TControl* GetCaptureControl()
{
    return captureControl;
}

void SetCaptureControl(TControl* control)
{
    // Only the pointer changes: neither the old nor the new control is notified.
    captureControl = control;
}

TControl* GetMouseControl()
{
    return mouseControl;
}

void SetMouseControl(TWinControl* window, TControl* control)
{
    // Recorded even when the control stays the same, since another window's events may now be
    // naming it; a late leave from the former window is then ignored by MouseLeftWindow.
    mouseWindow = window;
    if (control == mouseControl)
        return;
    // The new control is stored before MouseLeave runs, so a handler that calls GetMouseControl or
    // moves the mouse state again works on current values.
    TControl* left = std::exchange(mouseControl, control);
    if (left && !left->Destroying())
        left->MouseLeave();
    // The leave handler may have freed the control the mouse came onto.
    if (mouseControl == control && control && !control->Destroying())
        control->MouseEnter();
}

void MouseLeftWindow(TWinControl* window)
{
    // If the mouse goes from window A to B and B's move arrives before A's leave, mouseWindow is
    // already B, and A's leave must not take the hover from B's control.
    if (window != mouseWindow)
        return;
    mouseWindow = nullptr;
    if (TControl* left = std::exchange(mouseControl, nullptr); left && !left->Destroying())
        left->MouseLeave();
}

void ForgetMouseControl(TControl* control)
{
    // A windowed control can stand in either role, or both, so the two pointers are tested
    // separately.
    if (mouseControl == control)
        mouseControl = nullptr;
    if (mouseWindow == control)
        mouseWindow = nullptr;
}

TControl::TControl(TComponent* owner) : TComponent(owner), font_(new TFont)
{
    // Runs on every change of the font. A direct change ends the following of the parent's font,
    // while one made by InheritFont leaves parentFont_ alone. Children that follow receive a copy,
    // and their own OnChange hands it further down, so one change reaches the tree below as far as
    // controls with a font of their own.
    font_->OnChange = [this](TObject*) {
        if (!inheritingFont_)
            parentFont_ = false;
        FontChanged();
        if (auto* self = winControl()) {
            for (int i = 0; i < self->ControlCount(); ++i) {
                TControl* child = self->Controls(i);
                if (child->parentFont_)
                    child->InheritFont(font_);
            }
        }
    };
}

TControl::~TControl()
{
    if (messageId_)
        ForgetMessageReceiver(this);
    if (captureControl == this)
        captureControl = nullptr;
    ForgetMouseControl(this);
    ForgetDragControl(this);
    // The control leaves the parent's list before the layout runs, so its room goes to the aligned
    // siblings. An unaligned control held no such room, and a dying parent needs no layout.
    if (parent_) {
        parent_->removeChild(this);
        if (align_ != alNone && !parent_->Dying())
            parent_->AlignControls(nullptr);
    }
    // The handler captures this control, so it is detached before the font goes.
    font_->OnChange = nullptr;
    delete font_;
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_)
        parent_->removeChild(this);
    // The old parent lays out its children only after this one has left its list and parent_ names
    // the new parent.
    TWinControl* old = parent_;
    parent_ = parent;
    if (old)
        old->AlignControls(nullptr);
    if (parent_) {
        parent_->addChild(this);
        // A control that follows its parent takes on the new parent's colour and font here; values
        // set on the control itself survive the move.
        if (parentColor_)
            InheritColor(parent_->Color());
        if (parentFont_)
            InheritFont(parent_->Font());
        requestAlign();
    }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Taken before anything changes, so that applyBounds compares the starting bounds with the
    // final ones, whatever the parent's nested call stored in between.
    const TRect old = BoundsRect();
    left_ = left;
    top_ = top;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // An aligned control asks its parent where it goes; the parent's answer comes back as a
    // nested SetBounds, and this outer call applies the outcome once.
    if (settingBounds_)
        return;
    settingBounds_ = true;
    try {
        requestAlign();
    } catch (...) {
        // Left set, the flag would make every later SetBounds stop after storing its numbers,
        // without reaching applyBounds.
        settingBounds_ = false;
        throw;
    }
    settingBounds_ = false;
    applyBounds(old);
}

void TControl::applyBounds(const TRect& old)
{
    auto* self = winControl();
    // A form's bounds are its frame's: the form places its window itself.
    if (self && self->widget_ && !dynamic_cast<TForm*>(self))
        self->widget_->setGeometry(left_, top_, width_, height_);
    // The widget's geometry is set before this test, so it is brought in line even when the stored
    // bounds did not change.
    if (old == BoundsRect())
        return;
    // Both areas need painting: the old one uncovers what lay beneath, the new one shows the
    // control.
    if (parent_ && parent_->HandleAllocated()) {
        parent_->ClientWidget()->update(old.Left, old.Top, old.Width(), old.Height());
        parent_->ClientWidget()->update(left_, top_, width_, height_);
    }
    // A pure move ends here: children keep their layout and Resize does not run.
    if (old.Width() == width_ && old.Height() == height_)
        return;
    if (self)
        self->AlignControls(nullptr);
    // Handlers wait until the whole description is read (the form binds its fields after).
    for (const TControl* c = this; c; c = c->parent_) {
        const auto* win = c->winControl();
        if (c->Loading() || (win && win->finishingRead_))
            return;
    }
    Resize();
}

// Tells the parent that this child moved, resized, showed or hid: aligned siblings and a
// scrolling parent's ranges follow.
void TControl::requestAlign()
{
    if (parent_)
        parent_->AlignControls(this);
}

void TControl::SetAlign(TAlign align)
{
    if (align == align_)
        return;
    align_ = align;
    // A child no longer aligned leaves room its aligned siblings take: the whole layout runs again.
    if (align == alNone && parent_)
        parent_->AlignControls(nullptr);
    else
        requestAlign();
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

namespace {

// Tells whether a component was freed while it ran one of its handlers.
class FreeWatch : public TComponent {
public:
    // The watch has no owner and lives on the stack around a handler call. FreeNotification links
    // both ways, so the watched component's destructor reports to Notification below.
    explicit FreeWatch(TComponent* watched) : TComponent(nullptr), watched_(watched) { watched_->FreeNotification(this); }
    ~FreeWatch() override
    {
        // Once freed, watched_ points at a destroyed object whose destructor has already undone
        // the link. Otherwise the link is withdrawn here, which also spares the watched component
        // a notice about the watch itself.
        if (!freed)
            watched_->RemoveFreeNotification(this);
    }
    bool freed = false;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        if (component == watched_ && operation == opRemove)
            freed = true;
    }

private:
    TComponent* watched_;
};

} // namespace

void TControl::WndProc(TMessage&) {}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

TPoint TControl::ClientToScreen(const TPoint& p) const
{
    // The nearest control with a window handle does the mapping; those below it only add their
    // offsets. Point (3, 4) of a windowless control at (10, 20) becomes (13, 24) in its parent and
    // is mapped from there. If no ancestor has a handle, the result is relative to the topmost
    // control.
    if (auto* self = winControl(); self && self->HandleAllocated()) {
        const QPoint g = self->ClientWidget()->mapToGlobal(QPoint(p.X, p.Y));
        return {g.x(), g.y()};
    }
    if (!parent_)
        return p;
    return parent_->ClientToScreen({p.X + left_, p.Y + top_});
}

TPoint TControl::ScreenToClient(const TPoint& p) const
{
    if (auto* self = winControl(); self && self->HandleAllocated()) {
        const QPoint l = self->ClientWidget()->mapFromGlobal(QPoint(p.X, p.Y));
        return {l.x(), l.y()};
    }
    if (!parent_)
        return p;
    // The reverse order of ClientToScreen: the parent converts first, then this control's offset
    // comes off, so (13, 24) in the parent becomes (3, 4) here.
    const TPoint q = parent_->ScreenToClient(p);
    return {q.X - left_, q.Y - top_};
}

TRect TControl::ShownClientRect() const
{
    // The clipping is done in screen coordinates, where the areas of all parents can be compared.
    // A control 100 wide starting at screen x 500, in a parent whose client area starts at 520,
    // shows from 20 to 100 in its own coordinates.
    const TPoint origin = ClientToScreen({0, 0});
    TRect shown = Bounds(origin.X, origin.Y, ClientWidth(), ClientHeight());
    for (const TWinControl* p = Parent(); p; p = p->Parent()) {
        const TPoint at = p->ClientToScreen({0, 0});
        const TRect area = Bounds(at.X, at.Y, p->ClientWidth(), p->ClientHeight());
        shown = Rect(std::max(shown.Left, area.Left), std::max(shown.Top, area.Top), std::min(shown.Right, area.Right),
                     std::min(shown.Bottom, area.Bottom));
        // Stops at the first empty overlap, so that no inverted rectangle is returned.
        if (shown.Right <= shown.Left || shown.Bottom <= shown.Top)
            return Rect(0, 0, 0, 0);
    }
    return Rect(shown.Left - origin.X, shown.Top - origin.Y, shown.Right - origin.X, shown.Bottom - origin.Y);
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    // VisibleChanging still sees the old state; the repaint and the parent's layout come after the
    // flag changes, since they depend on the new one.
    VisibleChanging();
    visible_ = visible;
    VisibleChanged();
    requestAlign();
}

void TControl::VisibleChanged()
{
    // Invalidate skips a hidden control, so the parent's area is updated directly; hiding would
    // otherwise leave the old picture in place.
    if (parent_ && parent_->HandleAllocated())
        parent_->ClientWidget()->update(left_, top_, width_, height_);
}

bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->visible_)
            return false;
        // The topmost control must be a form: a visible control whose chain of parents ends
        // elsewhere is not showing.
        if (!c->parent_)
            return dynamic_cast<const TForm*>(c) != nullptr;
    }
    return false;
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    EnabledChanged();
}

void TControl::SetColor(TColor color)
{
    color_ = color;
    // There is no test for an equal colour, because setting even the same one must end the
    // following of the parent.
    parentColor_ = false;
    ColorChanged();
    if (auto* self = winControl()) {
        for (int i = 0; i < self->ControlCount(); ++i) {
            TControl* child = self->Controls(i);
            // InheritColor calls SetColor on the child, which repeats this for its own children; a
            // child with its own colour keeps it and shields what lies below.
            if (child->parentColor_)
                child->InheritColor(color);
        }
    }
}

void TControl::InheritColor(TColor color)
{
    // SetColor clears the flag, so it is put back afterwards.
    const bool keep = parentColor_;
    SetColor(color);
    parentColor_ = keep;
}

void TControl::SetParentColor(bool parentColor)
{
    // Switching it off keeps the present colour. Switched on without a parent, it takes effect
    // when SetParent supplies one.
    parentColor_ = parentColor;
    if (parentColor && parent_)
        InheritColor(parent_->Color());
}

void TControl::InheritFont(const TFont* font)
{
    // Tells the font's OnChange that this change comes from the parent, so parentFont_ stays as it
    // is.
    inheritingFont_ = true;
    font_->Assign(font);
    inheritingFont_ = false;
}

void TControl::SetParentFont(bool parentFont)
{
    parentFont_ = parentFont;
    if (parentFont && parent_)
        InheritFont(parent_->Font());
}

void TControl::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    CursorChanged();
}

void TControl::CursorChanged() {}

void TControl::SetHint(const UnicodeString& hint)
{
    hint_ = hint;
    HintChanged();
}

bool TControl::ShowHint() const
{
    // Climbs until a control has its own choice or no parent; that control's showHint_ decides.
    if (parentShowHint_ && parent_)
        return parent_->ShowHint();
    return showHint_;
}

void TControl::SetShowHint(bool showHint)
{
    showHint_ = showHint;
    parentShowHint_ = false;
    HintChanged();
}

void TControl::Invalidate()
{
    if (parent_ && visible_ && parent_->HandleAllocated())
        parent_->ClientWidget()->update(left_, top_, width_, height_);
}

void TControl::Repaint()
{
    if (parent_ && visible_ && parent_->HandleAllocated())
        parent_->ClientWidget()->repaint(left_, top_, width_, height_);
}

void TControl::SetName(const UnicodeString& name)
{
    if (name == Name())
        return;
    // Throws for a bad or duplicate name, in which case the parent is not told and its lookup
    // stays as it was.
    TComponent::SetName(name);
    if (parent_)
        parent_->childRenamed();
}

void TControl::BringToFront()
{
    if (!parent_)
        return;
    // The end of this list is the front and its beginning the back; SendToBack inserts at the
    // other end.
    auto& list = parent_->graphicChildren_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    parent_->childReordered();
    Invalidate();
}

void TControl::SendToBack()
{
    if (!parent_)
        return;
    auto& list = parent_->graphicChildren_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(list.begin(), this);
    parent_->childReordered();
    Invalidate();
}

TForm* TControl::ParentForm() const
{
    const TControl* c = this;
    while (c->parent_)
        c = c->parent_;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::DispatchMouseDown(TMouseButton button, TShiftState shift, int x, int y, bool doubleClick)
{
    // A double click does not set clicked_, so its release causes no second Click: two quick
    // presses give Click, then DblClick. With doubleClicks_ off, both presses arm a click and
    // Click runs twice.
    if (doubleClick && doubleClicks_) {
        shift << ssDouble;
        if (button == mbLeft)
            DblClick();
    } else if (button == mbLeft) {
        clicked_ = true;
    }
    MouseDown(button, shift, x, y);
}

void TControl::DispatchMouseMove(TShiftState shift, int x, int y)
{
    MouseMove(shift, x, y);
}

void TControl::DispatchMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && clicked_) {
        clicked_ = false;
        // The press may have been dragged off the control; a release outside the client area
        // disarms the click without running it. Click comes before MouseUp.
        if (clickOnMouseUp_ && ClientRect().Contains({x, y}))
            Click();
    }
    if (button != mbRight) {
        MouseUp(button, shift, x, y);
        return;
    }
    // The release of the right button asks for the context menu after OnMouseUp, unless that
    // handler freed the control.
    FreeWatch watch(this);
    MouseUp(button, shift, x, y);
    if (!watch.freed)
        DoContextPopup(x, y);
}

void TControl::SetPopupMenu(TPopupMenu* menu)
{
    // SetReference registers for the menu's destruction, upon which Notification clears the
    // pointer.
    SetReference(popupMenu_, menu);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupMenu_)
        popupMenu_ = nullptr;
}

TPoint TControl::ShownClientPoint(TPoint at) const
{
    const TRect shown = ShownClientRect();
    const bool seen = at.X >= shown.Left && at.X <= shown.Right && at.Y >= shown.Top && at.Y <= shown.Bottom;
    // When no part shows there is no better place, so the point comes back unchanged. With a shown
    // part from (0, 40) to (100, 200), the point (0, 0) gives (0, 40).
    if (!seen && shown.Right > shown.Left && shown.Bottom > shown.Top)
        return {shown.Left, shown.Top};
    return at;
}

bool TControl::DoContextPopup(int x, int y)
{
    const bool keyboard = TPoint{x, y} == KeyboardContextPopup;
    TPoint p{x, y};
    for (TControl* c = this; c; c = c->Parent()) {
        if (c->OnContextPopup) {
            FreeWatch watch(c);
            bool handled = false;
            c->OnContextPopup(c, p, handled);
            // A freed control ends the search as if handled, since its menu and parent can no
            // longer be read.
            if (handled || watch.freed)
                return true;
        }
        // A menu with AutoPopup off is passed over, and the search goes on to the parent.
        if (TPopupMenu* menu = c->PopupMenu(); menu && menu->AutoPopup()) {
            // The keys open it at the top left of the part of its control that shows.
            const TPoint screen = c->ClientToScreen(keyboard ? c->ShownClientPoint({0, 0}) : p);
            menu->SetPopupComponent(c);
            menu->Popup(screen.X, screen.Y);
            return true;
        }
        // The point moves into the parent's coordinates: (5, 6) in a child at (10, 20) becomes
        // (15, 26). The keyboard marker must stay unchanged so that each handler can recognise it.
        if (!keyboard)
            p = {p.X + c->Left(), p.Y + c->Top()};
    }
    return false;
}

bool TControl::DispatchMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    return DoMouseWheel(shift, wheelDelta, mousePos);
}

void TControl::Click()
{
    // An override that does not call this version keeps OnClick from running; the other event
    // methods below work the same way.
    if (OnClick)
        OnClick(this);
}

void TControl::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    // Only the sign counts here: -120 and -240 each give one DoMouseWheelDown, and a positive
    // delta one DoMouseWheelUp. A delta of 0 reaches neither.
    if (!handled && wheelDelta != 0)
        handled = wheelDelta < 0 ? DoMouseWheelDown(shift, mousePos) : DoMouseWheelUp(shift, mousePos);
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, shift, mousePos, handled);
    // Stays false without a handler, so the caller learns that the wheel was not used here.
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, shift, mousePos, handled);
    return handled;
}
