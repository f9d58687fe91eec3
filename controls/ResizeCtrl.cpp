/*
 * Puts a frame with eight grips around a control and turns mouse drags into moves and size
 * changes. SetControl copies the control's bounds into the ctrl fields; the Grip mouse methods
 * pass each position to TrackDrag, which works out a step, and MoveBy limits that step and applies
 * it to the fields, the frame, the grips and the control. tracking_ spans the time from the left
 * press to the release, and busy_ keeps out mouse events that arrive while one is being handled.
 */
#include "ResizeCtrl.h"

#include <algorithm>

nsResizeCtrl::nsResizeCtrl(TComponent* owner) : TShape(owner)
{
    SetVisible(false);
    SetShape(stRectangle);
    Brush()->SetColor(color_);
    Brush()->SetStyle(bsClear);
    SetCursor(crSizeAll);
    SetTag(ResizeBodyTag);
    SetBounds(0, 0, 0, 0);
    // The grips belong to the frame, so a failure half way frees the ones already made.
    for (int k = 0; k < 8; ++k) {
        auto* grip = new TResizeGrip(this, this);
        grips_[size_t(k)] = grip;
        grip->SetVisible(false);
        grip->Canvas()->Brush()->SetColor(clBlack);
        grip->Canvas()->Brush()->SetStyle(bsSolid);
        grip->Canvas()->Pen()->SetColor(clWhite);
        grip->Canvas()->Pen()->SetMode(pmCopy);
        grip->Canvas()->Pen()->SetStyle(psSolid);
        grip->Canvas()->Pen()->SetWidth(1);
        grip->SetCursor(GripCursors[size_t(k)]);
        // The index k ties a grip to its cursor, its row in GripPositions and, through the tag,
        // its row in dragFactors_, so the tables must keep the same order.
        grip->SetTag(k);
        grip->SetBounds(0, 0, GripSize, GripSize);
    }
    busy_ = false;
}

nsResizeCtrl::~nsResizeCtrl()
{
    // When the page itself is being freed, its controls went first: leave the control alone.
    if (Parent() && Parent()->Dying())
        control_ = nullptr;
    if (OnHide)
        OnHide(this);
    SetVisible(false);
    // Each slot is emptied before its grip is deleted, so code that runs during the deletion, such
    // as Notification, finds nullptr and not a half-destroyed grip.
    for (TResizeGrip*& grip : grips_) {
        TResizeGrip* doomed = grip;
        grip = nullptr;
        delete doomed;
    }
    if (control_)
        control_->SetEnabled(true);
}

// A grip freed by someone else empties its slot here; this is why the loops over grips_ test for
// nullptr.
void nsResizeCtrl::Notification(TComponent* component, TOperation operation)
{
    TShape::Notification(component, operation);
    if (operation != opRemove)
        return;
    for (TResizeGrip*& grip : grips_) {
        if (grip == component)
            grip = nullptr;
    }
}

void nsResizeCtrl::SetColor(TColor color)
{
    color_ = color;
    Brush()->SetColor(color);
}

// Moving the frame to another parent lets go of the framed control, while a null parent leaves it
// attached.
void nsResizeCtrl::SetParent(TWinControl* parent)
{
    TShape::SetParent(parent);
    if (parent)
        SetControl(nullptr);
}

void nsResizeCtrl::placeAroundControl()
{
    SetBounds(ctrlLeft_ - FrameMargin, ctrlTop_ - FrameMargin, ctrlWidth_ + 2 * FrameMargin, ctrlHeight_ + 2 * FrameMargin);
}

// With nullptr the control is enabled again and the frame hidden, without OnHide, which HideFrame
// does fire. Otherwise the control's bounds are read afresh, so calling this again for the same
// control brings the frame back in line after an outside move.
void nsResizeCtrl::SetControl(TControl* control)
{
    if (!control) {
        if (control_)
            control_->SetEnabled(true);
        control_ = nullptr;
        SetVisible(false);
        HideGrips();
        return;
    }
    control_ = control;
    // The inherited assignment: the frame's own SetParent would detach it again.
    TShape::SetParent(control->Parent());
    ctrlLeft_ = control->Left();
    ctrlTop_ = control->Top();
    ctrlWidth_ = control->Width();
    ctrlHeight_ = control->Height();
    placeAroundControl();
    if (!Visible()) {
        control->SetEnabled(false);
        ShowGrips();
        SetVisible(true);
    } else {
        // Re-framing after the control was moved from outside: the grips follow the frame.
        PlaceGrips();
    }
}

void nsResizeCtrl::ShowGrips()
{
    PlaceGrips();
    for (TResizeGrip* grip : grips_) {
        if (!grip)
            continue;
        grip->SetParent(Parent());
        grip->Show();
    }
}

void nsResizeCtrl::HideGrips()
{
    for (TResizeGrip* grip : grips_) {
        if (grip)
            grip->Hide();
    }
}

void nsResizeCtrl::PlaceGrips()
{
    const int c = GripSize - 2 * GripInset - 1;
    for (size_t k = 0; k < grips_.size(); ++k) {
        TResizeGrip* grip = grips_[k];
        if (!grip)
            continue;
        const int px = GripPositions[k][0];
        const int py = GripPositions[k][1];
        // A px of 0 puts the grip GripInset pixels into the frame's left edge, 2 gives Left() +
        // Width() - GripInset - 1 at the right edge, and 1 falls midway; py does the same
        // vertically.
        const int left = Left() - GripSize + GripInset + ((Width() + c) * px) / 2;
        const int top = Top() - GripSize + GripInset + ((Height() + c) * py) / 2;
        grip->SetBounds(left, top, GripSize, GripSize);
        grip->Repaint();
    }
}

// The visibility test makes OnHide fire once per hiding, and it fires while the frame is still
// shown. control_ is kept.
void nsResizeCtrl::HideFrame()
{
    if (!Visible())
        return;
    if (control_)
        control_->SetEnabled(true);
    if (OnHide)
        OnHide(this);
    HideGrips();
    SetVisible(false);
}

void nsResizeCtrl::MoveBy(int dx, int dy, int dw, int dh, bool CtrlMove)
{
    if (!control_)
        return;
    // A control never gets narrower or lower than one pixel; when the step also moves the
    // left (top) edge by the same amount, that edge stops just before the opposite one.
    if (dw < 0 && ctrlWidth_ + dw < 1) {
        // For width 10, dx = 15 and dw = -15, kept is -9 and dx becomes 9, so the right edge stays
        // put. The min keeps a control of width 0 from being widened.
        const int kept = std::min(0, 1 - ctrlWidth_);
        if (dx > 0 && dx == -dw)
            dx = -kept;
        dw = kept;
    }
    if (dh < 0 && ctrlHeight_ + dh < 1) {
        const int kept = std::min(0, 1 - ctrlHeight_);
        if (dy > 0 && dy == -dh)
            dy = -kept;
        dh = kept;
    }
    // At least 4 pixels of the control stay inside its parent's client area.
    if (const TWinControl* parent = control_->Parent()) {
        const int cw = parent->ClientWidth();
        const int ch = parent->ClientHeight();
        const int l = control_->Left();
        const int t = control_->Top();
        const int w = control_->Width();
        const int h = control_->Height();
        // With cw = 200, l = 180 and dx = 30, dx becomes 16 and the left edge stops at 196. A
        // control already beyond the limit, say at 198, gets 0: it is not pulled back, only kept
        // from going further.
        if (dx > 0 && l + dx > cw - 4)
            dx = cw - l < 4 ? 0 : cw - l - 4;
        if (dx < 0 && l + dx < 4 - w)
            dx = l + w < 4 ? 0 : 4 - l - w;
        if (dy > 0 && t + dy > ch - 4)
            dy = ch - t < 4 ? 0 : ch - t - 4;
        if (dy < 0 && t + dy < 4 - h)
            dy = t + h < 4 ? 0 : 4 - t - h;
    }
    ctrlLeft_ += dx;
    ctrlTop_ += dy;
    ctrlWidth_ += dw;
    ctrlHeight_ += dh;
    placeAroundControl();
    PlaceGrips();
    if (CtrlMove)
        control_->SetBounds(ctrlLeft_, ctrlTop_, ctrlWidth_, ctrlHeight_);
}

void nsResizeCtrl::TrackDrag(TObject* Sender, int X, int Y)
{
    const auto* part = dynamic_cast<const TComponent*>(Sender);
    if (!part || part->Tag() < 0 || part->Tag() > ResizeBodyTag)
        return;
    // Each row holds the factors for left, top, width and height. Factors 1 and -1 for left and
    // width turn a mouse offset of 5 into dx = 5 and dw = -5, the pair MoveBy recognises as a
    // dragged left edge. The tag check above guards this index.
    const auto& f = dragFactors_[size_t(part->Tag())];
    // The start point stays fixed during a drag: positions are relative to the dragged part, which
    // follows the mouse, so the difference is only the step still to make.
    const int ddx = X - dragStartX_;
    const int ddy = Y - dragStartY_;
    const int dx = f[0] * ddx;
    const int dy = f[1] * ddy;
    const int dw = f[2] * ddx;
    const int dh = f[3] * ddy;
    if (OnResizeCtrlMove) {
        // A handler that sets isUserMove takes over the step, and MoveBy is not called here.
        bool isUserMove = false;
        OnResizeCtrlMove(this, isUserMove, dx, dy, dw, dh, true);
        if (isUserMove)
            return;
    }
    MoveBy(dx, dy, dw, dh, true);
}

void nsResizeCtrl::GripMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown) {
        // The handler may free the frame. The weak pointer is a local, so it can still tell, and
        // no member may be touched once it has expired.
        const std::weak_ptr<bool> alive = alive_;
        OnMouseDown(this, Button, Shift, X, Y);
        if (alive.expired())
            return;
    }
    if (busy_)
        return;
    busy_ = true;
    try {
        if (Button == mbLeft) {
            tracking_ = true;
            dragStartX_ = X;
            dragStartY_ = Y;
            // Dragging the body hides the grips until GripMouseUp shows them again; a dragged grip
            // stays visible.
            if (const auto* part = dynamic_cast<const TComponent*>(Sender); part && part->Tag() == ResizeBodyTag)
                HideGrips();
            // The offset is zero here, so nothing moves, but OnResizeCtrlMove hears of the drag's
            // start.
            TrackDrag(Sender, X, Y);
        }
    } catch (...) {
        // Left set, busy_ would make the frame ignore every later drag.
        busy_ = false;
        throw;
    }
    busy_ = false;
}

void nsResizeCtrl::GripMouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    // Fires without a drag too, and passes on the real Sender, whereas OnMouseDown and OnMouseUp
    // get the frame.
    if (OnMouseMove)
        OnMouseMove(Sender, Shift, X, Y);
    if (busy_ || !tracking_)
        return;
    busy_ = true;
    try {
        TrackDrag(Sender, X, Y);
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
}

void nsResizeCtrl::GripMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (busy_ || !tracking_)
        return;
    busy_ = true;
    try {
        TrackDrag(Sender, X, Y);
        ShowGrips();
    } catch (...) {
        // The button is up whatever failed: the mouse must not go on dragging without it.
        tracking_ = false;
        busy_ = false;
        if (OnEndEditing)
            OnEndEditing(Sender);
        throw;
    }
    // Both flags are cleared before the handlers run, so a handler sees the drag as finished.
    tracking_ = false;
    busy_ = false;
    if (OnEndEditing)
        OnEndEditing(Sender);
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

// The frame's own surface takes the same path as the grips; its tag, ResizeBodyTag, selects the
// body's factors.
void nsResizeCtrl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    GripMouseDown(this, button, shift, x, y);
}

void nsResizeCtrl::MouseMove(TShiftState shift, int x, int y)
{
    GripMouseMove(this, shift, x, y);
}

void nsResizeCtrl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    GripMouseUp(this, button, shift, x, y);
}
