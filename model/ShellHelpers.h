// Small services over the shell: running a program and waiting for it while the window stays
// responsive, picking a folder, creating one folder and deleting a folder tree.
#pragma once

#include "platform/rtl/System.h"
#include "platform/win/ShellFolderDialog.h"
#include "platform/win/ShellProcess.h"

// Starts a program hidden and waits until it has ended, in steps of 100 ms between which the
// pending events are handled (once more after the end). False only when the program cannot be
// started; a program that ends with a failure code still gives true. "makecab" and "expand"
// are our own cabinet tools (see ShellExecuteProgram).
bool RunAndWait(const UnicodeString& program, const UnicodeString& parameters, int showCommand);

// Lets the user pick a folder, starting at `initialFolder`. Returns 1 and writes the chosen
// folder in code page 932 to *chosenPath; 0 when cancelled, when no picker is available, when
// the item is no file-system folder, or when code page 932 cannot express its path (it would
// name another folder), leaving *chosenPath untouched.
int SelectFolder(void* owner, const AnsiString& title, const AnsiString& initialFolder, AnsiString* chosenPath,
                 bool newStyle);

// The same with UTF-16 texts, for callers that keep paths whole.
int SelectFolderW(void* owner, const UnicodeString& title, const UnicodeString& initialFolder,
                  UnicodeString* chosenPath, bool newStyle);

// The picker's callback: selects the initial folder of the picker that SelectFolder opened.
int BrowseFolderCallback(TBrowseWindow* window, UINT message, intptr_t messageValue, intptr_t applicationValue);

// Creates folders for the document reader; holds no state.
class TempDirHelper {
public:
    // Creates the one folder named (not missing parents); false when it exists already, its
    // parent is missing or it cannot be made.
    bool CreateDir(const UnicodeString& path);
};

// Deletes a folder with everything in it, outright and without asking; one trailing "/" or "\"
// is ignored. Links inside are removed, not followed. True when everything was deleted.
bool DeleteFolderTree(const UnicodeString& path);
