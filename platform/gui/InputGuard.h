// Keeps a window from taking input while a long step pumps messages under it: a report run lets
// messages through between records, and a click or key reaching the window then would start a
// second command on top of the running one.
#pragma once

class QObject;
class QWidget;
class TWinControl;

// While it lives, an application event filter drops mouse, key, wheel, shortcut, drag-and-drop
// and close input aimed at the window (and at every control and menu on it); other windows, such
// as a progress window with its Cancel button or a message box, keep theirs. Freeing it lifts the
// guard, so a scope holding it lifts it on every path, an exception included. Guards nest.
class TInputGuard {
public:
    // Guards the window `window` is on; nothing when it is nullptr.
    explicit TInputGuard(TWinControl* window);
    ~TInputGuard();
    TInputGuard(const TInputGuard&) = delete;
    TInputGuard& operator=(const TInputGuard&) = delete;

    // True when an input event for `receiver` is dropped by some guard now in place.
    static bool Blocks(QObject* receiver);

private:
    class Filter;
    Filter* filter_ = nullptr;
};
