/*
 * Draws a grip and forwards its mouse presses, moves and releases to the frame it was built with,
 * naming itself as sender; that frame must be non-null and still exist whenever input arrives.
 */
#include "ResizeGrip.h"

#include "ResizeCtrl.h"

TResizeGrip::TResizeGrip(TComponent* owner, nsResizeCtrl* frame) : TCustomControl(owner), frame_(frame) {}

TResizeGrip::~TResizeGrip() = default;

void TResizeGrip::Paint()
{
    Canvas()->Rectangle(0, 0, Width(), Height());
}

void TResizeGrip::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    frame_->GripMouseDown(this, button, shift, x, y);
}

void TResizeGrip::MouseMove(TShiftState shift, int x, int y)
{
    frame_->GripMouseMove(this, shift, x, y);
}

void TResizeGrip::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    frame_->GripMouseUp(this, button, shift, x, y);
}
