// The shell's folder picker: the request, its callback and the picker's answer. The GUI layer
// shows the real dialog by installing a handler; without one the picker answers "no folder".
#pragma once

#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

#include <cstdint>
#include <functional>

// Request flags.
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
// Notices to the callback and messages to the picker window.
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SETSELECTIONW = 0x0467;

// The open picker as its callback sees it.
struct TBrowseWindow {
    UnicodeString selection;  // the folder shown selected
};

// The request's callback: window, notice, notice value, the request's application value.
using BFFCALLBACK = int (*)(TBrowseWindow* window, UINT message, intptr_t messageValue, intptr_t data);

// A folder-picker request.
struct TBrowseInfo {
    void* owner = nullptr;         // the asking form's window
    UnicodeString title;           // text shown above the folder tree
    UINT flags = 0;                // BIF_ values
    BFFCALLBACK callback = nullptr;
    intptr_t data = 0;             // handed to the callback
};

// What the GUI layer implements: shows the picker over `owner` with `initialFolder` selected
// and returns true with *chosen set when the user picked a folder.
using TFolderDialogHandler = std::function<bool(void* owner, const UnicodeString& title,
                                                const UnicodeString& initialFolder, bool newStyle,
                                                UnicodeString* chosen)>;

// Installs the handler that shows the picker (an empty one removes it).
void SetFolderDialogHandler(TFolderDialogHandler handler);
// True while a handler is installed.
bool FolderDialogHandlerInstalled();

// Shows the picker: runs the callback's BFFM_INITIALIZED notice, then the handler. Returns
// true with *item set to the chosen item; false when cancelled or when no handler is installed.
bool SHBrowseForFolder(const TBrowseInfo& info, UnicodeString* item);

// Sends a message to an open picker: BFFM_SETSELECTIONW with messageValue TRUE selects the
// folder whose NUL-terminated UTF-16 path `value` points to.
void SendBrowseMessage(TBrowseWindow* window, UINT message, intptr_t messageValue, intptr_t value);

// The file-system path of a chosen item: true only for an existing folder.
bool SHGetPathFromIDList(const UnicodeString& item, UnicodeString* path);
