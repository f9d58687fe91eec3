// The settings store's files as it finds and trusts them: the settings file, its lock file and
// the second name of the version the stores wrote last. Each is found as TFilePlace finds a file
// (another user's link in a shared folder is not followed) and opened without waiting; it must
// be a regular file, and where others may put files in its folder, the user's own, the lock file
// with no other name.
#pragma once

#include "RegistryFailures.h"

#include <QString>
#include <sys/stat.h>

namespace regstore {

// What the second name of the version a store wrote last adds to the file's name: that name
// keeps the version when the file itself is removed (by a folder sync, say).
inline constexpr const char* LastVersionSuffix = ".last";

// Who may put a file into a folder under a name of the store's.
enum class FolderKeeper {
    User,       // the user alone, or the superuser, who may do anything anyway
    OtherUser,  // another user alone
    Shared,     // a group or everyone (a shared folder such as /tmp)
};

// Who keeps a folder, and which user owns it.
struct Keeping {
    FolderKeeper keeper = FolderKeeper::Shared;
    uid_t owner = 0;
};

// Who keeps the open folder `folder`; Shared when it cannot be told.
Keeping KeepingOf(int folder);

// How many names a file of the store may have where others may put files: the lock file, whose
// record is written in place, one alone, so that it is never another file linked under its name.
enum class Names { Any, One };

// Why a file under one of the store's names is not the store's own: its failure's Refusal is None
// when it is; else the failure and the words of the store's message ("is not a regular file").
struct Distrust {
    TRegistryFailure failure;
    QString words;
};

// Judges the file `st` found as `part` of the settings file `path` in a folder kept so. A folder
// only the user or the superuser may write holds nothing planted.
Distrust DistrustOf(const struct stat& st, const Keeping& keeping, Names names, const QString& path, TRegistryPart part);

// A file of the store opened where its folder is found under the rule for links in shared folders.
struct OpenedFile {
    // -1 with errno set when the file could not be opened, or when it is distrusted.
    int fd = -1;
    struct stat st {};
    // Why the file under that name is not the store's own; Refusal None when it is.
    Distrust distrusted;

    // Whether the file found (if any) is the store's own.
    bool trusted() const { return !distrusted.failure.Refusal; }
};

// Opens `part` of the settings file `path` (the file itself or its lock) where its folder is
// found under the rule for links in shared folders, so that another user's link there is never
// read or written through, and as TRegularFile opens a file, so that a named pipe or a device
// planted there is refused for what it is, never opened.
// A file that is not the store's own is not opened (its `distrusted` says why); throws (a write
// error for Write) when the rule refuses a link.
OpenedFile OpenInPlace(const QString& path, TRegistryPart part, int flags, const QString& what, Access access,
                       mode_t mode = 0);

} // namespace regstore
