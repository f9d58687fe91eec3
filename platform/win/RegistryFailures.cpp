#include "RegistryFailures.h"

#include "RegistryTrace.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace regstore {

namespace {

// The user's entry in the password file; false when it has none.
bool userEntry(uid_t uid, QString* name)
{
    passwd entry {};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return false;
    *name = QString::fromLocal8Bit(found->pw_name);
    return true;
}

// Why the system refused access to `part` of the settings file `path`, in the terms a user can
// mend: a folder the user may not write (a write replaces the file there), another user's file,
// the user's own file marked read-only.
TRegistryFailure refusalOf(Access access, const QString& path, TRegistryPart part)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray file = QFile::encodeName(PartPath(path, part));
    struct stat st {};
    if (access == Access::Write && ::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) != 0
        && ::stat(folder.constData(), &st) == 0) {
        TRegistryFailure failure = FailureOf(TRegistryFault::NotPermitted, path, TRegistryPart::Folder);
        if (st.st_uid != ::geteuid())
            failure.Owner = OwnerName(st.st_uid);
        return failure;
    }
    TRegistryFailure failure = FailureOf(TRegistryFault::NotPermitted, path, part);
    if (::lstat(file.constData(), &st) == 0) {
        if (st.st_uid != ::geteuid())
            failure.Owner = OwnerName(st.st_uid);
        else if (access == Access::Write && (st.st_mode & S_IWUSR) == 0)
            failure.Fault = TRegistryFault::MarkedReadOnly;
    } else if (::stat(folder.constData(), &st) == 0 && st.st_uid != ::geteuid()) {
        failure = FailureOf(TRegistryFault::NotPermitted, path, TRegistryPart::Folder);
        failure.Owner = OwnerName(st.st_uid);
    }
    return failure;
}

} // namespace

void ThrowFailure(Access access, const QString& message, TRegistryFailure failure)
{
    Trace([&] { return QStringLiteral("%1 refused: %2").arg(access == Access::Write ? "write" : "read", message); });
    if (access == Access::Write)
        throw ERegistryWriteError(message, std::move(failure));
    throw ERegistryException(message, std::move(failure));
}

void FailWithErrno(Access access, const QString& what, const QString& path, TRegistryPart part)
{
    const int error = errno;
    ThrowFailure(access, QStringLiteral("%1 '%2': %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))),
                 SystemFailure(access, error, path, part));
}

QString UserName(uid_t uid)
{
    QString name;
    if (userEntry(uid, &name))
        return QStringLiteral("%1 (uid %2)").arg(name).arg(uid);
    return QStringLiteral("uid %1").arg(uid);
}

QString OwnerName(uid_t uid)
{
    QString name;
    if (userEntry(uid, &name))
        return name;
    return QStringLiteral("uid %1").arg(uid);
}

QString PartPath(const QString& path, TRegistryPart part)
{
    switch (part) {
    case TRegistryPart::Lock:
        return path + QStringLiteral(".lock");
    case TRegistryPart::LastVersion:
        return path + QStringLiteral(".last");
    case TRegistryPart::Folder:
        return QFileInfo(path).absolutePath();
    case TRegistryPart::File:
        break;
    }
    return path;
}

TRegistryFailure FailureOf(TRegistryFault fault, const QString& path, TRegistryPart part)
{
    TRegistryFailure failure;
    failure.Fault = fault;
    failure.Part = part;
    failure.Path = PartPath(path, part);
    return failure;
}

TRegistryFailure SystemFailure(Access access, int error, const QString& path, TRegistryPart part)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return refusalOf(access, path, part);
    case EROFS:
        return FailureOf(TRegistryFault::ReadOnlyPlace, path, part);
    case ENOSPC:
    case EDQUOT:
        return FailureOf(TRegistryFault::DiskFull, path, part);
    default:
        break;
    }
    TRegistryFailure failure = FailureOf(TRegistryFault::System, path, part);
    failure.Reason = QString::fromLocal8Bit(std::strerror(error));
    return failure;
}

} // namespace regstore
