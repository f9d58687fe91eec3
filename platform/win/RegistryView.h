// The registry as this process sees it: the settings file as it stands, read again only when its
// inode, size or times show that someone changed it, and, while the file is gone (removed, say by
// a folder sync, or left empty), a view that loses nothing: the version the stores wrote last,
// read through its second name when the lock file's record names it, else what the process held,
// so that the next write puts it back. The file read or written last stays open, so that its
// inode cannot be freed and handed to a later file: the same inode then means the same file.
#pragma once

#include "RegistryFormat.h"
#include "RegistryLockRecord.h"

#include <memory>
#include <vector>

namespace regstore {

// The registry as this process sees it now. A file that is there and holds settings is taken as
// it is, whoever wrote it: a store of this program or another (deletions included), or another
// program that put a complete file there, which makes the stores' last version an old one (its
// second name goes, by a process that keeps every store from writing meanwhile). While the file
// is gone, a process keeps its view only as long as the lock file's record is the one it saw; a
// store that wrote meanwhile (and whose file was removed in turn) changed the record, and its
// version is read then. `lockFd` is the lock file held for a write, or -1 for a reader, which
// holds the lock shared while it reads. Throws ERegistryException when the file cannot be read,
// is not the store's own or is damaged.
std::shared_ptr<const TRegistryTree> CurrentView(const QString& path, int lockFd);

// The registry as the file held it when CurrentView last read it, or as it was last written:
// what a write compares its tree with.
std::shared_ptr<const TRegistryTree> FileTree();

// Takes `tree` as the file `path` now holds, just written as the version `written` and open as
// `fd` (which the view keeps), whatever happens to the file's names from now on.
void HoldWrittenVersion(const QString& path, std::shared_ptr<const TRegistryTree> tree, int fd, const VersionStamp& written);

// The keys beyond the registry's limits that the files read held, not taken yet; then forgotten.
std::vector<TRegistryKeyLeftOut> TakeKeysLeftOut();

} // namespace regstore
