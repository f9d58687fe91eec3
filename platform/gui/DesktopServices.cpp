#include "DesktopServices.h"

#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

void InstallDesktopShellOpen()
{
    TShellOpenHandler previous = SetShellOpenHandler(nullptr);
    if (previous) {
        SetShellOpenHandler(std::move(previous));
        return;
    }
    SetShellOpenHandler([](const UnicodeString& url) { return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)); });
}
