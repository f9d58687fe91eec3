#include "RegistryFiles.h"

#include "platform/rtl/FileReplacement.h"
#include "platform/rtl/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace regstore {

namespace {

// The folder as the store's messages name it.
QString folderWords(const Keeping& keeping)
{
    if (keeping.keeper == FolderKeeper::OtherUser)
        return QStringLiteral("in a folder of %1").arg(UserName(keeping.owner));
    return QStringLiteral("in a folder others may write");
}

} // namespace

Keeping KeepingOf(int folder)
{
    struct stat st {};
    if (::fstat(folder, &st) != 0)
        return {};
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {FolderKeeper::Shared, st.st_uid};
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return {FolderKeeper::OtherUser, st.st_uid};
    return {FolderKeeper::User, st.st_uid};
}

Distrust DistrustOf(const struct stat& st, const Keeping& keeping, Names names, const QString& path, TRegistryPart part)
{
    Distrust d;
    if (!S_ISREG(st.st_mode)) {
        d.failure = FailureOf({TFileFault::NotAFile}, path, part);
        d.words = QStringLiteral("is not a regular file");
        return d;
    }
    if (keeping.keeper == FolderKeeper::User)
        return d;
    if (st.st_uid != ::geteuid()) {
        d.failure = FailureOf({TFileFault::OthersFile}, path, part);
        d.failure.Owner = OwnerName(st.st_uid);
        if (keeping.keeper == FolderKeeper::OtherUser)
            d.failure.FolderOwner = OwnerName(keeping.owner);
        d.words = QStringLiteral("belongs to another user, %1, %2").arg(UserName(st.st_uid), folderWords(keeping));
        return d;
    }
    if (names == Names::One && st.st_nlink != 1) {
        d.failure = FailureOf({TFileFault::OtherNames}, path, part);
        if (keeping.keeper == FolderKeeper::OtherUser)
            d.failure.FolderOwner = OwnerName(keeping.owner);
        d.words = QStringLiteral("has other names %1").arg(folderWords(keeping));
    }
    return d;
}

OpenedFile OpenInPlace(const QString& path, TRegistryPart part, int flags, const QString& what, Access access, mode_t mode)
{
    const std::string native = NativePath(PartPath(path, part));
    const Names names = part == TRegistryPart::Lock ? Names::One : Names::Any;
    for (int attempt = 0;; ++attempt) {
        TFilePlace place;
        if (!place.Find(native, true)) {
            if (place.Refusal().Fault == TFileFault::LinkRefused)
                ThrowFailure(access, QStringLiteral("%1 '%2': %3").arg(what, path, QString::fromStdString(place.Reason())),
                             FailureOf(place.Refusal(), path, part));
            errno = place.Refusal().Error;
            return {};
        }
        // Only a regular file is opened: a named pipe or a device planted there is looked at and
        // refused, never opened, so nothing waits on it.
        TRegularFile file(place.Folder(), place.Name(), flags | O_NOFOLLOW, mode);
        // A link put there since the place was found is looked at again, under the rule.
        if (file.Error() == ELOOP && attempt < 10)
            continue;
        OpenedFile opened;
        opened.st = file.Status();
        // What was looked at: the file opened, something else, or another user's file that the
        // system keeps closed, which says why it is refused all the same.
        const bool found = file.Opened() || file.NotAFile()
                           || ((file.Error() == EACCES || file.Error() == EPERM) && opened.st.st_mode != 0);
        if (found)
            opened.distrusted = DistrustOf(opened.st, KeepingOf(place.Folder()), names, path, part);
        if (file.Opened() && opened.trusted())
            opened.fd = file.Release();
        errno = opened.fd >= 0 ? 0 : file.Error() ? file.Error() : EACCES;
        return opened;
    }
}

} // namespace regstore
