// A write of the settings file: the new version goes through the program's one road for
// replacing a file (checked, synced, renamed, the file's protection kept), with the second name
// "<file>.last" that keeps it should the file be removed, while the lock file's record names
// every version that may then stand under the file's names.
#pragma once

#include "RegistryFormat.h"

#include <QString>
#include <memory>

namespace regstore {

// Writes `tree` as the settings file `path`, under the lock `lockFd` held for writing; the
// process then holds the tree as the new file (RegistryView.h). A settings file made for the
// first time is private to its user, as the user's own registry is. The lock file's record names
// the new version before any name of the file does, beside the versions in place, so that a
// writer killed at any step leaves only versions the stores know as their own; once the new one
// is in place, the record names it alone. What writers killed half-way left beside the file goes,
// as after a document's save. Throws ERegistryWriteError, the file left as it was, also (Fault
// TooLarge) for a tree whose text would pass MaxRegistryFileBytes.
void WriteVersion(const QString& path, std::shared_ptr<const TRegistryTree> tree, int lockFd);

} // namespace regstore
