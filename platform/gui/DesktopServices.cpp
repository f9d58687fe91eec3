/*
 * Fills the shell-open and folder-dialog handlers of platform/win with Qt's versions, each only
 * when none is installed.
 */
#include "DesktopServices.h"

#include "QtMessageBoxes.h"

#include "platform/win/ShellFolderDialog.h"
#include "platform/win/ShellOpen.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

void InstallDesktopShellOpen()
{
    // Swapping in an empty handler is how the current one is read, so one found here must be put
    // back.
    TShellOpenHandler previous = SetShellOpenHandler(nullptr);
    if (previous) {
        SetShellOpenHandler(std::move(previous));
        return;
    }
    SetShellOpenHandler([](const UnicodeString& url) { return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)); });
}

void InstallDesktopFolderDialog()
{
    if (FolderDialogHandlerInstalled())
        return;
    SetFolderDialogHandler([](void* owner, const UnicodeString& title, const UnicodeString& initialFolder, bool,
                              UnicodeString* chosen) {
        // An empty path means the user cancelled, and `chosen` then stays as it was.
        const QString folder = QFileDialog::getExistingDirectory(WidgetFromHandle(owner), title, initialFolder);
        if (folder.isEmpty())
            return false;
        *chosen = folder;
        return true;
    });
}
