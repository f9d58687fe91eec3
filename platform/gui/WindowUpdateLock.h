// Holding back the repaints of one window while many of its children change.
#pragma once

class TWinControl;

// Locks updates of one window (its children included) until LockWindowUpdate(nullptr); one
// window at a time: locking another unlocks the first. Unlocking repaints the window once.
// False when another window is already locked.
bool LockWindowUpdate(TWinControl* control);
