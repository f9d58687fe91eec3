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

// The file or folder a clause is about, as its subject; "the file" for the settings file, which
// the store's message names already.
QString subjectOf(const TRegistryFailure& f)
{
    switch (f.Part) {
    case TRegistryPart::Lock:
        return QStringLiteral("the lock file '%1'").arg(f.Path);
    case TRegistryPart::LastVersion:
        return QStringLiteral("the last version '%1'").arg(f.Path);
    case TRegistryPart::Folder:
        return QStringLiteral("the folder '%1'").arg(f.Path);
    case TRegistryPart::File:
        break;
    }
    return QStringLiteral("the file");
}

// The folder a planted file lies in.
QString plantedFolderOf(const TRegistryFailure& f)
{
    if (f.FolderOwner.isEmpty())
        return QStringLiteral("a folder others may write");
    return QStringLiteral("the folder of user %1").arg(f.FolderOwner);
}

// Who keeps the lock: "another program (ledgrin, process 4711, user alice)".
QString holderOf(const TRegistryLockHolder& h)
{
    QStringList known;
    if (!h.Program.isEmpty())
        known << h.Program;
    if (h.Pid > 0)
        known << QStringLiteral("process %1").arg(h.Pid);
    if (!h.User.isEmpty())
        known << QStringLiteral("user %1").arg(h.User);
    if (known.isEmpty())
        return QStringLiteral("another program");
    return QStringLiteral("another program (%1)").arg(known.join(QStringLiteral(", ")));
}

// What `f` is about, in English, as the user's message classifies it: "in the folder '/srv/p'
// of user root, which this user may not change", "the file is marked read-only".
QString failureWords(Access access, const TRegistryFailure& f)
{
    const QString subject = subjectOf(f);
    const QString refused = access == Access::Write ? QStringLiteral("change") : QStringLiteral("read");
    switch (f.Fault) {
    case TRegistryFault::Damaged:
        if (f.Line > 0)
            return QStringLiteral("line %1 breaks the settings file's form").arg(f.Line);
        return QStringLiteral("not in the settings file's form");
    case TRegistryFault::ValueType:
        return QStringLiteral("the value \"%1\" of [%2] is of another type").arg(f.Value, f.Key);
    case TRegistryFault::NotAFile:
        return subject + QStringLiteral(" is not a regular file");
    case TRegistryFault::OthersFile:
        return QStringLiteral("%1 is user %2's, in %3").arg(subject, f.Owner, plantedFolderOf(f));
    case TRegistryFault::OtherNames:
        return QStringLiteral("%1 has other names, in %2").arg(subject, plantedFolderOf(f));
    case TRegistryFault::LinkRefused:
        return subject + QStringLiteral(" is a link another user made in a shared folder");
    case TRegistryFault::NotPermitted:
        if (f.Owner.isEmpty())
            return QStringLiteral("%1, which this user may not %2").arg(subject, refused);
        if (f.Part == TRegistryPart::Folder)
            return QStringLiteral("in the folder '%1' of user %2, which this user may not %3").arg(f.Path, f.Owner, refused);
        return QStringLiteral("%1 is user %2's, which this user may not %3").arg(subject, f.Owner, refused);
    case TRegistryFault::MarkedReadOnly:
        return subject + QStringLiteral(" is marked read-only");
    case TRegistryFault::ReadOnlyPlace:
        return QStringLiteral("on a read-only file system");
    case TRegistryFault::DiskFull:
        return QStringLiteral("no room left on the disk");
    case TRegistryFault::LockHeld:
        return QStringLiteral("in use by %1").arg(holderOf(f.Holder));
    case TRegistryFault::TooLarge:
        return QStringLiteral("too large to be a settings file (%1 bytes)").arg(f.Size);
    case TRegistryFault::System:
        return QStringLiteral("%1: the system said \"%2\"").arg(subject, f.Reason);
    case TRegistryFault::None:
        break;
    }
    return QStringLiteral("a key or value the store could not handle");
}

} // namespace

void TraceRefusal(Access access, const QString& message, const TRegistryFailure& failure)
{
    Trace([&] {
        return QStringLiteral("%1 refused: %2 (%3)")
            .arg(access == Access::Write ? QStringLiteral("write") : QStringLiteral("read"), message, failureWords(access, failure));
    });
}

void ThrowFailure(Access access, const QString& message, TRegistryFailure failure)
{
    TraceRefusal(access, message, failure);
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
