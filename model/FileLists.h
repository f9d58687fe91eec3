// Entries of the lists of document paths that the settings keep: the recent files and the
// documents to reopen at the next start.
#pragma once

#include "PtrList.h"

#include "platform/rtl/System.h"

// Slots of the recent-file list; an empty text marks a free slot.
constexpr int RecentFileCount = 5;

// Recent document paths, most recent first; the list owns its texts.
using typRecentFileList = typPtrList<UnicodeString>;

// One document to reopen at the next start.
struct typReopenEntry {
    // Path of the document file.
    UnicodeString Path;
};

// The documents to reopen; the list owns its entries.
using typReopenList = typPtrList<typReopenEntry>;

// The program's recent files: empty at start, five slots once the settings are read.
extern typRecentFileList RecentFiles;

// Puts a path at the front of the list. The same path (compared exactly, as file names are)
// moves to the front; otherwise a free slot, else the oldest path, makes room. The list ends
// with exactly RecentFileCount slots. An empty path changes nothing.
void AddRecentFile(typRecentFileList& list, const UnicodeString& path);
