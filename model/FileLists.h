// Entries of the lists of document paths that the settings keep: the recent files and the
// documents to reopen at the next start.
#pragma once

#include "PtrList.h"
#include "System.h"

// Slots of the recent-file list; an empty text marks a free slot.
constexpr int RecentFileCount = 5;

// Recent document paths, most recent first; the list owns its texts.
using typRecentFileList = typPtrList<UnicodeString>;

// One document to reopen at the next start.
struct typReopenEntry {
    // Path of the document file.
    UnicodeString Path;
};
