// Work queued behind a window's first paint: what need not come before the window shows (learning
// how the start's settings write went) no longer keeps it from showing.
#pragma once

#include <functional>

class TWinControl;

// Runs `action` once the window of `control` (a form) has painted: queued behind the first paint
// of any part of it, so that the paint reaches the screen first. A window that does not paint
// within `latestMilliseconds` (shown minimised, or not shown at all) runs it then. Nothing runs
// once the control's window is freed; the caller does the work itself then if it must.
void RunAfterFirstPaint(TWinControl* control, std::function<void()> action, int latestMilliseconds);
