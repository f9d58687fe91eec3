// Turns Qt's focus changes into the class library's enter and exit notices: when focus moves
// within a window, every control it leaves (innermost first) gets DoExit and every control it
// comes into (outermost first) gets DoEnter; controls containing both keep their state.
#pragma once

#include <QObject>

class QWidget;
class TWinControl;

class FocusTracker : public QObject {
public:
    // Starts tracking (once per process, after the application object exists).
    static void Ensure();
    // Forgets a control that is being freed, without exit notices.
    static void ControlDestroyed(TWinControl* control);
    // The control that last took the focus inside the window whose root control is `root`.
    static TWinControl* FocusedIn(const TWinControl* root);

private:
    void focusChanged(QWidget* old, QWidget* now);
};
