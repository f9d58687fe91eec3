/*
 * Lets the user resize an aligned control by dragging the bar beside it. A left press finds the
 * neighbour and records the mouse position, the neighbour's size and the upper limit; moves and
 * the release hand the current position to dragTo, which sizes the neighbour from those starting
 * values. A non-null neighbour_ marks a running drag, so moves without one do nothing.
 */
#include "Splitter.h"

#include <algorithm>

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
    SetCursor(crSizeWE);
}

void TSplitter::SetMinSize(int minSize)
{
    minSize_ = std::max(1, minSize);
}

void TSplitter::Paint()
{
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// Edges must match exactly: a left-aligned control spanning 0 to 100 is the neighbour of a
// splitter whose Left is 100. The first match in child order wins.
TControl* TSplitter::findNeighbour() const
{
    TWinControl* parent = Parent();
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align())
            continue;
        const TRect r = c->BoundsRect();
        const bool touches = (Align() == alLeft && r.Right == Left()) || (Align() == alRight && r.Left == Left() + Width()) ||
                             (Align() == alTop && r.Bottom == Top()) || (Align() == alBottom && r.Top == Top() + Height());
        if (touches)
            return c;
    }
    return nullptr;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || Align() == alNone || Align() == alClient)
        return;
    neighbour_ = findNeighbour();
    if (!neighbour_)
        return;
    // x and y are relative to the splitter, which shifts as its neighbour is resized; adding Left
    // or Top gives a parent coordinate that does not depend on that shift.
    downPosition_ = horizontal() ? Left() + x : Top() + y;
    startSize_ = horizontal() ? neighbour_->Width() : neighbour_->Height();
    // The neighbour may take the room of the area left over after every control docked along
    // this axis, keeping MinSize of it.
    const TWinControl* parent = Parent();
    int docked = 0;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl* c = parent->Controls(i);
        if (c == neighbour_ || !c->Visible())
            continue;
        if (horizontal() && (c->Align() == alLeft || c->Align() == alRight))
            docked += c->Width();
        else if (!horizontal() && (c->Align() == alTop || c->Align() == alBottom))
            docked += c->Height();
    }
    const int extent = horizontal() ? parent->ClientWidth() : parent->ClientHeight();
    // The splitter's own width is part of docked: with an extent of 400, a 3 wide splitter and
    // MinSize 30, the limit is 367.
    maxSize_ = std::max(minSize_, extent - docked - minSize_);
}

void TSplitter::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (neighbour_)
        dragTo(horizontal() ? Left() + x : Top() + y);
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (neighbour_ && button == mbLeft) {
        dragTo(horizontal() ? Left() + x : Top() + y);
        // dragTo clears neighbour_ when the control has gone, and then OnMoved must not run.
        const bool moved = neighbour_ != nullptr;
        neighbour_ = nullptr;
        if (moved && OnMoved)
            OnMoved(this);
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TSplitter::dragTo(int position)
{
    // The neighbour may have been freed or moved elsewhere during the drag.
    TWinControl* parent = Parent();
    bool present = false;
    for (int i = 0; parent && i < parent->ControlCount() && !present; ++i)
        present = parent->Controls(i) == neighbour_;
    if (!present) {
        neighbour_ = nullptr;
        return;
    }
    // Splitters on the left and top grow their neighbour as they move away from the edge.
    const int delta = (Align() == alLeft || Align() == alTop) ? position - downPosition_ : downPosition_ - position;
    // A neighbour that starts outside the limits widens them: starting at 20 with MinSize 30, the
    // lower bound is 20, so it does not jump at the first move.
    const int size = std::clamp(startSize_ + delta, std::min(minSize_, startSize_), std::max(maxSize_, startSize_));
    if (horizontal())
        neighbour_->SetWidth(size);
    else
        neighbour_->SetHeight(size);
}
