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
TRegistryFailure refusalOf(Access access, int error, const QString& path, TRegistryPart part)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray file = QFile::encodeName(PartPath(path, part));
    struct stat st {};
    const TFileRefusal refused{TFileFault::NotPermitted, error};
    if (access == Access::Write && ::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) != 0
        && ::stat(folder.constData(), &st) == 0) {
        TRegistryFailure failure = FailureOf(refused, path, TRegistryPart::Folder);
        if (st.st_uid != ::geteuid())
            failure.Owner = OwnerName(st.st_uid);
        return failure;
    }
    TRegistryFailure failure = FailureOf(refused, path, part);
    if (::lstat(file.constData(), &st) == 0) {
        if (st.st_uid != ::geteuid())
            failure.Owner = OwnerName(st.st_uid);
        else if (access == Access::Write && (st.st_mode & S_IWUSR) == 0)
            failure.Refusal.Fault = TFileFault::MarkedReadOnly;
    } else if (::stat(folder.constData(), &st) == 0 && st.st_uid != ::geteuid()) {
        failure = FailureOf(refused, path, TRegistryPart::Folder);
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

// What `f` is about, in the traces' English of the reasons' table (FileRefusal.h), with what only
// the store knows in its place: "the folder '/srv/p' of user root, which this user may not
// change", "the file is marked read-only".
QString failureWords(Access access, const TRegistryFailure& f)
{
    const TFileRefusal& r = f.Refusal;
    const QString words = QString::fromStdString(RefusalTrace(r, SettingsFileKind));
    const QString subject = subjectOf(f);
    switch (r.Fault) {
    case TFileFault::None:
        return QStringLiteral("a key or value the store could not handle");
    case TFileFault::Damaged:
        if (!f.Key.isEmpty())
            return QStringLiteral("the value \"%1\" of [%2] is of another type").arg(f.Value, f.Key);
        return QStringLiteral("line %1 %2").arg(f.Line).arg(words);
    case TFileFault::NotPermitted: {
        const QString refused = words.arg(access == Access::Write ? QStringLiteral("change") : QStringLiteral("read"));
        if (f.Owner.isEmpty())
            return QStringLiteral("%1, %2").arg(subject, refused);
        if (f.Part == TRegistryPart::Folder)
            return QStringLiteral("in the folder '%1' of user %2, %3").arg(f.Path, f.Owner, refused);
        return QStringLiteral("%1 is user %2's, %3").arg(subject, f.Owner, refused);
    }
    case TFileFault::OthersFile:
        return subject + u' ' + words.arg(f.Owner, plantedFolderOf(f));
    case TFileFault::OtherNames:
        return subject + u' ' + words.arg(plantedFolderOf(f));
    case TFileFault::InUse:
        return subject + u' ' + words.arg(holderOf(f.Holder));
    case TFileFault::TooLong:
        return QStringLiteral("%1 %2 (%3 bytes)").arg(subject, words).arg(f.Size);
    default:
        return subject + u' ' + words;
    }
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

TRegistryFailure FailureOf(const TFileRefusal& refusal, const QString& path, TRegistryPart part)
{
    TRegistryFailure failure;
    failure.Refusal = refusal;
    failure.Part = part;
    failure.Path = PartPath(path, part);
    return failure;
}

TRegistryFailure SystemFailure(Access access, int error, const QString& path, TRegistryPart part)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return refusalOf(access, error, path, part);
    case EROFS:
        return FailureOf({TFileFault::ReadOnlyPlace, error}, path, part);
    case ENOSPC:
    case EDQUOT:
        return FailureOf({TFileFault::DiskFull, error}, path, part);
    default:
        return FailureOf({TFileFault::System, error}, path, part);
    }
}

} // namespace regstore
