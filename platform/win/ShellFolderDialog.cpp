/*
 * Keeps one process-wide handler and routes a folder request through it: the callback runs first
 * and may preselect a folder by sending a message to a window record that lives only for the call,
 * then the handler gets that selection.
 */
#include "ShellFolderDialog.h"

#include <QFileInfo>

namespace {

TFolderDialogHandler& handler()
{
    static TFolderDialogHandler h;
    return h;
}

} // namespace

void SetFolderDialogHandler(TFolderDialogHandler h)
{
    handler() = std::move(h);
}

bool FolderDialogHandlerInstalled()
{
    return bool(handler());
}

bool SHBrowseForFolder(const TBrowseInfo& info, UnicodeString* item)
{
    if (!handler())
        return false;
    TBrowseWindow window;
    if (info.callback)
        info.callback(&window, BFFM_INITIALIZED, 0, info.data);
    // The answer goes through a local, so *item keeps its value when the handler reports a cancel.
    UnicodeString chosen;
    if (!handler()(info.owner, info.title, window.selection, (info.flags & BIF_NEWDIALOGSTYLE) != 0, &chosen))
        return false;
    *item = chosen;
    return true;
}

void SendBrowseMessage(TBrowseWindow* window, UINT message, intptr_t messageValue, intptr_t value)
{
    if (!window || message != BFFM_SETSELECTIONW || !messageValue || !value)
        return;
    window->selection = QString::fromUtf16(reinterpret_cast<const char16_t*>(value));
}

bool SHGetPathFromIDList(const UnicodeString& item, UnicodeString* path)
{
    if (item.isEmpty() || !QFileInfo(item).isDir())
        return false;
    *path = item;
    return true;
}
