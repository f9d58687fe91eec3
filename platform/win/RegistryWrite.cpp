#include "RegistryWrite.h"

#include "RegistryFiles.h"
#include "RegistryLockRecord.h"
#include "RegistryView.h"

#include "platform/rtl/FileReplacement.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace regstore {

namespace {

// The versions that stand under the file's names now and are the stores' own, for the record a
// write leaves while it puts a new one in place: the file as it is (the version the writer read
// and built on), and its second name when the record names it.
VersionRecord versionsInPlace(const QString& path, const VersionRecord& recorded)
{
    VersionRecord inPlace;
    TFilePlace place;
    if (!place.Find(QFile::encodeName(path).toStdString(), true))
        return inPlace;
    struct stat st {};
    if (::fstatat(place.Folder(), place.Name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        && st.st_size > 0)
        inPlace.push_back(VersionStamp::of(st));
    const std::string last = place.Name() + LastVersionSuffix;
    if (::fstatat(place.Folder(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        && RecordNames(recorded, VersionStamp::of(st)) && !RecordNames(inPlace, VersionStamp::of(st)))
        inPlace.push_back(VersionStamp::of(st));
    return inPlace;
}

// Throws the error of a replacement that failed: the system's error as what the user can mend,
// the replacement's own refusals (a link, a pipe, another user's file) as they are.
[[noreturn]] void replacementFailed(const TFileReplacement& replacement, const QString& path)
{
    const QString reason = QString::fromStdString(replacement.Reason());
    const TFileRefusal& refused = replacement.Refusal();
    const TRegistryFailure failure = refused.Error ? SystemFailure(Access::Write, refused.Error, path, TRegistryPart::File)
                                                   : FailureOf(refused, path, TRegistryPart::File);
    ThrowFailure(Access::Write, QStringLiteral("Cannot write the registry file '%1': %2").arg(path, reason), failure);
}

} // namespace

void WriteVersion(const QString& path, std::shared_ptr<const TRegistryTree> tree, int lockFd)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray bytes = FormatRegistryText(*tree);
    // What the store would then refuse to read is not written.
    if (bytes.size() > MaxRegistryFileBytes) {
        TRegistryFailure failure = FailureOf({TFileFault::TooLong}, path, TRegistryPart::File);
        failure.Size = bytes.size();
        ThrowFailure(Access::Write,
                     QStringLiteral("The registry file '%1' is not written: it would hold %2 bytes, more than the %3 a settings file may hold")
                         .arg(path)
                         .arg(bytes.size())
                         .arg(MaxRegistryFileBytes),
                     failure);
    }
    TFileReplacement replacement(native.toStdString());
    replacement.KeepWrittenFile();
    replacement.KeepSecondName(LastVersionSuffix);
    struct stat old {};
    if (::stat(native.constData(), &old) != 0)
        replacement.SetMode(0600);
    if (!replacement.Open() || !replacement.Write(bytes.constData(), static_cast<size_t>(bytes.size()))
        || !replacement.Finish())
        replacementFailed(replacement, path);
    // The file just written stays open, so that its inode cannot come back as another file's.
    const int fd = replacement.TakeWrittenFile();
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        FailWithErrno(Access::Write, QStringLiteral("Cannot write the registry file"), path);
    }
    const VersionStamp written = VersionStamp::of(st);
    VersionRecord whileWriting = versionsInPlace(path, ParseRecord(ReadRecord(lockFd)));
    whileWriting.push_back(written);
    WriteRecord(lockFd, whileWriting);
    if (!replacement.Commit()) {
        ::close(fd);
        replacementFailed(replacement, path);
    }
    WriteRecord(lockFd, VersionRecord{written});
    HoldWrittenVersion(path, std::move(tree), fd, written);
}

} // namespace regstore
