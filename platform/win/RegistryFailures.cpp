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

// The file or folder a clause is about, as its subject: "ロックファイル[…]が", "the lock file '…'";
// for the settings file itself, which the user's sentence is about already, nothing in Japanese
// and "the file" in English.
QString subjectOf(const TRegistryFailure& f, bool japanese)
{
    switch (f.Part) {
    case TRegistryPart::Lock:
        return (japanese ? QStringLiteral("ロックファイル[%1]が") : QStringLiteral("the lock file '%1'")).arg(f.Path);
    case TRegistryPart::LastVersion:
        return (japanese ? QStringLiteral("控えのファイル[%1]が") : QStringLiteral("the last version '%1'")).arg(f.Path);
    case TRegistryPart::Folder:
        return (japanese ? QStringLiteral("フォルダー[%1]が") : QStringLiteral("the folder '%1'")).arg(f.Path);
    case TRegistryPart::File:
        break;
    }
    return japanese ? QString() : QStringLiteral("the file");
}

// The folder a planted file lies in.
QString plantedFolderOf(const TRegistryFailure& f, bool japanese)
{
    if (f.FolderOwner.isEmpty())
        return japanese ? QStringLiteral("ほかのユーザーも書き込めるフォルダー") : QStringLiteral("a folder others may write");
    return (japanese ? QStringLiteral("ユーザー「%1」のフォルダー") : QStringLiteral("the folder of user %1")).arg(f.FolderOwner);
}

// Who keeps the lock: "ほかのプログラム（ledgrin、プロセス番号 4711、ユーザー「alice」）",
// "another program (ledgrin, process 4711, user alice)".
QString holderOf(const TRegistryLockHolder& h, bool japanese)
{
    QStringList known;
    if (!h.Program.isEmpty())
        known << h.Program;
    if (h.Pid > 0)
        known << (japanese ? QStringLiteral("プロセス番号 %1") : QStringLiteral("process %1")).arg(h.Pid);
    if (!h.User.isEmpty())
        known << (japanese ? QStringLiteral("ユーザー「%1」") : QStringLiteral("user %1")).arg(h.User);
    const QString program = japanese ? QStringLiteral("ほかのプログラム") : QStringLiteral("another program");
    if (known.isEmpty())
        return program;
    return japanese ? QStringLiteral("%1（%2）").arg(program, known.join(QStringLiteral("、")))
                    : QStringLiteral("%1 (%2)").arg(program, known.join(QStringLiteral(", ")));
}

} // namespace

QString FailureWords(Access access, const TRegistryFailure& f, Reader reader)
{
    const bool japanese = reader == Reader::User;
    const TFileRefusal& r = f.Refusal;
    const QString words = QString::fromStdString(japanese ? RefusalClause(r, SettingsFileKind) : RefusalTrace(r, SettingsFileKind));
    const QString subject = subjectOf(f, japanese);
    // A subject and what follows it: "ロックファイル[…]が通常のファイルではない", "the file is not …".
    const QString ofSubject = japanese || subject.isEmpty() ? subject + words : subject + u' ' + words;
    switch (r.Fault) {
    case TFileFault::None:
        // Not told why (a key or value the store could not make or find): no system's words to
        // give, and the store's own English sentence is not for the user.
        return japanese ? QStringLiteral("設定のキーや値を扱えなかった") : QStringLiteral("a key or value the store could not handle");
    case TFileFault::Damaged:
        if (!f.Key.isEmpty())
            return japanese ? QStringLiteral("キー[%1]の値「%2」が、このプログラムの読む種類（文字列や数値など）で書かれていない").arg(f.Key, f.Value)
                            : QStringLiteral("the value \"%1\" of [%2] is of another type").arg(f.Value, f.Key);
        return japanese ? QStringLiteral("%1行目が%2に合わない").arg(f.Line).arg(QString::fromUtf8(SettingsFileKind.Form))
                        : QStringLiteral("line %1 %2").arg(f.Line).arg(words);
    case TFileFault::NotPermitted: {
        const bool writing = access == Access::Write;
        const QString refused = words.arg(japanese ? (writing ? QStringLiteral("変更") : QStringLiteral("読み取り"))
                                                   : (writing ? QStringLiteral("change") : QStringLiteral("read")));
        if (f.Owner.isEmpty())
            return japanese ? subject + refused : QStringLiteral("%1, %2").arg(subject, refused);
        if (f.Part == TRegistryPart::Folder)
            return japanese ? QStringLiteral("ユーザー「%1」のフォルダーにあって、%2").arg(f.Owner, refused)
                            : QStringLiteral("in the folder '%1' of user %2, %3").arg(f.Path, f.Owner, refused);
        return japanese ? QStringLiteral("%1ユーザー「%2」のもので、%3").arg(subject, f.Owner, refused)
                        : QStringLiteral("%1 is user %2's, %3").arg(subject, f.Owner, refused);
    }
    case TFileFault::OthersFile:
        return ofSubject.arg(f.Owner, plantedFolderOf(f, japanese));
    case TFileFault::OtherNames:
        return ofSubject.arg(plantedFolderOf(f, japanese));
    case TFileFault::InUse:
        // In Japanese the program that keeps the lock is the subject.
        return japanese ? words.arg(holderOf(f.Holder, true)) : ofSubject.arg(holderOf(f.Holder, false));
    case TFileFault::TooLong:
        return japanese ? words : QStringLiteral("%1 (%2 bytes)").arg(ofSubject).arg(f.Size);
    case TFileFault::NotOfKind:
    case TFileFault::ReadOnlyPlace:
    case TFileFault::DiskFull:
        return japanese ? words : ofSubject;
    default:
        return ofSubject;
    }
}

void TraceRefusal(Access access, const QString& message, const TRegistryFailure& failure)
{
    Trace([&] {
        return QStringLiteral("%1 refused: %2 (%3)")
            .arg(access == Access::Write ? QStringLiteral("write") : QStringLiteral("read"), message,
                 FailureWords(access, failure, Reader::Trace));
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
