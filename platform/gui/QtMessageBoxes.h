// The message-box handler over Qt's standard message box.
#pragma once

#include "platform/win/MessageBox.h"

class QWidget;

// Installs the Qt message boxes for the rest of the run; the program calls it once at start.
// An owner HWND is the QWidget* of the window, as the GUI layer hands out window handles.
void InstallQtMessageBoxes();

// The widget a window handle stands for (null for a null handle).
inline QWidget* WidgetFromHandle(HWND handle)
{
    return static_cast<QWidget*>(handle);
}
