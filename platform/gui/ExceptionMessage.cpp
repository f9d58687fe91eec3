// The one place that shows exception texts: an error box through the program's message boxes,
// owned by the active window, with the application's title as caption.
#include "Application.h"

#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QWidget>

void ShowExceptionMessage(const UnicodeString& text)
{
    const QString title = Application ? Application->Title() : QCoreApplication::applicationName();
    ShowMessageBox(static_cast<HWND>(QApplication::activeWindow()), text, title, MB_OK | MB_ICONERROR);
}
