#include "RegistryFiles.h"

#include "platform/rtl/FileReplacement.h"

#include <QFile>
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
        d.failure = FailureOf(TRegistryFault::NotAFile, path, part);
        d.words = QStringLiteral("is not a regular file");
        return d;
    }
    if (keeping.keeper == FolderKeeper::User)
        return d;
    if (st.st_uid != ::geteuid()) {
        d.failure = FailureOf(TRegistryFault::OthersFile, path, part);
        d.failure.Owner = OwnerName(st.st_uid);
        if (keeping.keeper == FolderKeeper::OtherUser)
            d.failure.FolderOwner = OwnerName(keeping.owner);
        d.words = QStringLiteral("belongs to another user, %1, %2").arg(UserName(st.st_uid), folderWords(keeping));
        return d;
    }
    if (names == Names::One && st.st_nlink != 1) {
        d.failure = FailureOf(TRegistryFault::OtherNames, path, part);
        if (keeping.keeper == FolderKeeper::OtherUser)
            d.failure.FolderOwner = OwnerName(keeping.owner);
        d.words = QStringLiteral("has other names %1").arg(folderWords(keeping));
    }
    return d;
}

OpenedFile OpenInPlace(const QString& path, TRegistryPart part, int flags, const QString& what, Access access, mode_t mode)
{
    const QByteArray native = QFile::encodeName(PartPath(path, part));
    const Names names = part == TRegistryPart::Lock ? Names::One : Names::Any;
    for (int attempt = 0;; ++attempt) {
        TFilePlace place;
        if (!place.Find(native.toStdString(), true)) {
            if (place.Error() < 0)
                ThrowFailure(access, QStringLiteral("%1 '%2': %3").arg(what, path, QString::fromLocal8Bit(place.Reason().c_str())),
                             FailureOf(TRegistryFault::LinkRefused, path, part));
            errno = place.Error();
            return {};
        }
        OpenedFile file;
        file.fd = ::openat(place.Folder(), place.Name().c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                           mode);
        int error = file.fd < 0 ? errno : 0;
        // A link put there since the place was found is looked at again, under the rule.
        if (error == ELOOP && attempt < 10)
            continue;
        bool found = false;
        if (file.fd >= 0) {
            found = ::fstat(file.fd, &file.st) == 0;
            error = found ? 0 : errno;
        } else {
            // Another user's file that the system keeps closed says why it is refused all the same.
            found = (error == EACCES || error == EPERM)
                    && ::fstatat(place.Folder(), place.Name().c_str(), &file.st, AT_SYMLINK_NOFOLLOW) == 0;
        }
        if (found)
            file.distrusted = DistrustOf(file.st, KeepingOf(place.Folder()), names, path, part);
        if (file.fd >= 0 && (!found || !file.trusted())) {
            ::close(file.fd);
            file.fd = -1;
        }
        errno = error ? error : EACCES;
        return file;
    }
}

} // namespace regstore
