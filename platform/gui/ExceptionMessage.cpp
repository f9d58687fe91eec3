// The one place that shows exception texts; it moves to the program's message boxes once those
// are in place.
#include "Application.h"

#include <QApplication>
#include <QMessageBox>

void ShowExceptionMessage(const UnicodeString& text)
{
    const QString title = Application ? Application->Title() : QCoreApplication::applicationName();
    QMessageBox::critical(QApplication::activeWindow(), title, text);
}
