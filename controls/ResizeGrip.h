// One handle of the move-and-resize frame.
#pragma once

#include "platform/gui/WinControl.h"

class nsResizeCtrl;

// A small window at a corner or edge midpoint of a frame: it paints one rectangle over its
// whole client area with its canvas's pen and brush (the frame sets a black fill and a white
// outline) and hands every press, move and release to its frame. Its Tag is its grip number.
class TResizeGrip : public TCustomControl {
public:
    // A hidden grip that reports its mouse input to `frame`.
    TResizeGrip(TComponent* owner, nsResizeCtrl* frame);
    ~TResizeGrip() override;

protected:
    void Paint() override;
    // The mouse goes to the frame's handlers, with the grip as sender.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    nsResizeCtrl* frame_;
};
