/*
 * Runs programs, picks folders, and creates or deletes folders by handing each task to the
 * platform layer. The code-page folder picker converts its texts and goes through the UTF-16 one,
 * which leaves the start folder in a file-wide pointer for the dialog's callback to read. That
 * pointer is shared and unguarded by a lock, so pickers belong on one thread.
 */
#include "ShellHelpers.h"

#include "platform/rtl/CodePage.h"
#include "platform/win/ShellFiles.h"

#include <QCoreApplication>

namespace {

// The initial folder of the open picker, for BrowseFolderCallback; set only while SelectFolderW runs.
const UnicodeString* initialFolderSlot = nullptr;

void pumpEvents()
{
    // Without an application object there are no events to handle, and the wait goes on without
    // them.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

bool RunAndWait(const UnicodeString& program, const UnicodeString& parameters, int showCommand)
{
    std::unique_ptr<TProcessHandle> process = ShellExecuteProgram(program, parameters, showCommand);
    if (!process)
        return false;
    DWORD result;
    // Handlers run inside this loop, so a caller can be re-entered before it returns. Any result
    // but WAIT_TIMEOUT ends the loop, a failed wait included.
    do {
        result = process->Wait(100);
        pumpEvents();
    } while (result == WAIT_TIMEOUT);
    return true;
}

int SelectFolderW(void* owner, const UnicodeString& title, const UnicodeString& initialFolder,
                  UnicodeString* chosenPath, bool newStyle)
{
    TBrowseInfo info;
    info.owner = owner;
    info.title = title;
    info.flags = newStyle ? (BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE) : BIF_RETURNONLYFSDIRS;
    info.callback = BrowseFolderCallback;
    info.data = 0;

    // The slot must not outlive this call, also when the picker throws.
    struct SlotScope {
        explicit SlotScope(const UnicodeString* folder) { initialFolderSlot = folder; }
        ~SlotScope() { initialFolderSlot = nullptr; }
        SlotScope(const SlotScope&) = delete;
        SlotScope& operator=(const SlotScope&) = delete;
    };
    UnicodeString item;
    bool picked = false;
    {
        // Holds the address of the caller's string, not a copy; the inner block clears it as soon
        // as the picker closes.
        const SlotScope slot(&initialFolder);
        picked = SHBrowseForFolder(info, &item);
    }
    UnicodeString path;
    if (!picked || !SHGetPathFromIDList(item, &path))
        return 0;
    *chosenPath = path;
    return 1;
}

int SelectFolder(void* owner, const AnsiString& title, const AnsiString& initialFolder, AnsiString* chosenPath,
                 bool newStyle)
{
    UnicodeString path;
    if (!SelectFolderW(owner, AnsiToUnicode(title), AnsiToUnicode(initialFolder), &path, newStyle))
        return 0;
    if (!IsAnsiRepresentable(path))
        return 0;
    *chosenPath = UnicodeToAnsi(path);
    return 1;
}

int BrowseFolderCallback(TBrowseWindow* window, UINT message, intptr_t /*messageValue*/, intptr_t /*applicationValue*/)
{
    // TRUE says that the last argument is a path text, not an item list.
    if (message == BFFM_INITIALIZED && initialFolderSlot)
        SendBrowseMessage(window, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<intptr_t>(initialFolderSlot->utf16()));
    return 0;
}

bool TempDirHelper::CreateDir(const UnicodeString& path)
{
    return CreateDirectory(path);
}

bool DeleteFolderTree(const UnicodeString& path)
{
    UnicodeString p = path;
    // Cuts a single separator, so "a//" becomes "a/"; the size test keeps a lone "/" from becoming
    // an empty path.
    if (p.size() > 1 && (p.endsWith(u'\\') || p.endsWith(u'/')))
        p.chop(1);
    return RemoveFolderTree(p);
}
