// File and folder services of the system as the program calls them: one-level folder creation,
// copying with replacement, deleting a folder tree, the current folder and the program's folder.
#pragma once

#include "platform/rtl/System.h"

// Creates one folder; false when it exists already, its parent is missing or it cannot be made.
bool CreateDirectory(const UnicodeString& path);

// Copies a file; with failIfExists false an existing target of this user is replaced, read-only
// or not (another user's that this user may not write is refused). The copy gets the original's
// mode and is written beside the target, synced and renamed over it, so a failure leaves the
// target as it was. A link at the target is replaced by the copy, never written through. False with *error
// (when given) set, with the system's reason, on failure.
bool CopyFile(const UnicodeString& existing, const UnicodeString& target, bool failIfExists,
              UnicodeString* error = nullptr);

// Deletes a folder with everything in it, outright. Symbolic links are removed, never followed,
// so nothing outside the folder is touched; a path that is itself a link loses only the link.
// Goes on past errors and returns false (with *error set, when given) if anything stayed or
// the folder did not exist.
bool RemoveFolderTree(const UnicodeString& path, UnicodeString* error = nullptr);

// The process's current folder.
UnicodeString GetCurrentFolder();
// Makes a folder the process's current folder; false when it cannot.
bool SetCurrentFolder(const UnicodeString& path);
