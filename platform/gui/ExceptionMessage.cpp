// The one place that shows exception texts: an error box through the program's message boxes,
// owned by the active window, titled as the program's messages are.
#include "Application.h"

#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QWidget>

UnicodeString MessageTitle()
{
    const UnicodeString caption = MessageBoxCaption();
    if (!caption.isEmpty())
        return caption;
    return Application ? Application->Title() : QCoreApplication::applicationName();
}

void ShowExceptionMessage(const UnicodeString& text)
{
    ShowMessageBox(static_cast<HWND>(QApplication::activeWindow()), text, MessageTitle(), MB_OK | MB_ICONERROR);
}
