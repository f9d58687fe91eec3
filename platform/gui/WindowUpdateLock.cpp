/*
 * Turns off repainting of one widget at a time and remembers it, so that a later call with null
 * can restore it.
 */
#include "WindowUpdateLock.h"

#include "Component.h"
#include "WinControl.h"

#include <QPointer>
#include <QWidget>

namespace {
// Becomes null when the widget is destroyed, which also ends the lock.
QPointer<QWidget> lockedWidget;
}

bool LockWindowUpdate(TWinControl* control)
{
    if (!control) {
        if (QWidget* widget = lockedWidget.data()) {
            widget->setUpdatesEnabled(true);
            widget->update();
        }
        lockedWidget = nullptr;
        return true;
    }
    if (lockedWidget)
        return false;
    QWidget* widget = control->Widget();
    if (!widget)
        return false;
    lockedWidget = widget;
    widget->setUpdatesEnabled(false);
    return true;
}
