#include "RegistryView.h"

#include "RegistryFileRead.h"
#include "RegistryFiles.h"
#include "RegistryLock.h"
#include "RegistryTrace.h"

#include "platform/rtl/FileReplacement.h"
#include "platform/rtl/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace regstore {

namespace {

// Whether a file's stamp tells whether it changed since it was read.
enum class StampTrust {
    Trusted,
    // The file was changed in the same tick of the file system's clock as it was read: a second
    // edit in that tick could leave size and times alone.
    Racy,
};

// Where the view of the registry came from.
enum class ViewSource {
    File,         // the settings file as it stands
    LastVersion,  // the file gone: the version the stores wrote last, through its second name
    Held,         // the file gone: what this process held
    Empty,        // the file gone, nothing held or kept: an empty registry
};

// The parsed file as this process last read or wrote it, and the view it holds.
struct Cache {
    QString path;
    VersionStamp stamp;
    int fd = -1;
    StampTrust trust = StampTrust::Trusted;
    // The registry as the file holds it.
    std::shared_ptr<const TRegistryTree> tree;
    // The registry as this process holds it: the file, or, while the file is gone, what the
    // process held (or the version the stores wrote last, when that is kept).
    std::shared_ptr<const TRegistryTree> view;
    // The keys beyond the registry's limits that files read held, not yet taken.
    std::vector<TRegistryKeyLeftOut> leftOut;
    // Set while the file is gone and the view stands for it: the lock file's record as it was
    // when the view was made. While the record stays the same no store has written since, as the
    // version it names, if any, is held open through `lastFd` and its inode cannot be reused.
    std::optional<QByteArray> goneRecord;
    // The version the stores wrote last, when the view was read from its second name.
    int lastFd = -1;

    // Closes the file; what the process holds of this path stays.
    void closeFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (lastFd >= 0)
            ::close(lastFd);
        fd = -1;
        lastFd = -1;
        trust = StampTrust::Trusted;
        goneRecord.reset();
        tree.reset();
    }
    void forget()
    {
        closeFile();
        path.clear();
        view.reset();
    }
};

Cache& cache()
{
    static Cache c;
    return c;
}

// The version written or read, for the trace.
QString versionWords(const VersionStamp& s)
{
    return QStringLiteral("inode %1, %2 bytes").arg(qulonglong(s.ino)).arg(qlonglong(s.size));
}

// True when the file's last change is so recent that another one in the same tick of the
// file system's clock (a few milliseconds; the margin is wider) would leave its times as they
// are. The inode's change time is used because no program can set it back.
bool changedJustNow(const struct stat& st)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long ageNs = (static_cast<long long>(now.tv_sec) - st.st_ctim.tv_sec) * 1000000000LL +
                            (now.tv_nsec - st.st_ctim.tv_nsec);
    return ageNs < 50000000LL;
}

// Reads and parses the file into the cache's file tree; an empty tree when it does not exist.
// The view is left to the caller.
void readIntoCache(const QString& path)
{
    Cache& c = cache();
    if (c.path != path)
        c.forget();
    c.closeFile();
    const QString cannotRead = QStringLiteral("Cannot read the registry file");
    const OpenedFile file = OpenInPlace(path, TRegistryPart::File, O_RDONLY, cannotRead, Access::Read);
    if (!file.trusted())
        ThrowFailure(Access::Read, QStringLiteral("The registry file '%1' %2, and is not read").arg(path, file.distrusted.words),
                     file.distrusted.failure);
    const int fd = file.fd;
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            c.path = path;
            c.stamp = VersionStamp();
            c.tree = std::make_shared<const TRegistryTree>();
            return;
        }
        FailWithErrno(Access::Read, cannotRead, path);
    }
    const struct stat& st = file.st;
    const StampTrust trust = changedJustNow(st) ? StampTrust::Racy : StampTrust::Trusted;
    std::shared_ptr<const TRegistryTree> tree;
    std::vector<TRegistryKeyLeftOut> leftOut;
    try {
        tree = std::make_shared<const TRegistryTree>(ReadRegistryFile(fd, path, nullptr, &leftOut));
    } catch (const ERegistryException& e) {
        ::close(fd);
        TraceRefusal(Access::Read, e.Message, e.Failure);
        throw;
    } catch (...) {
        ::close(fd);
        throw;
    }
    c.path = path;
    c.stamp = VersionStamp::of(st);
    c.fd = fd;
    c.trust = trust;
    c.tree = std::move(tree);
    Trace([&] {
        return QStringLiteral("read %1 (%2)%3")
            .arg(path, versionWords(c.stamp),
                 trust == StampTrust::Racy ? QStringLiteral(", changed just now: its stamp is not trusted") : QString());
    });
    for (TRegistryKeyLeftOut& key : leftOut) {
        const auto same = [&key](const TRegistryKeyLeftOut& k) { return k.Line == key.Line && k.Key == key.Key; };
        if (std::none_of(c.leftOut.begin(), c.leftOut.end(), same))
            c.leftOut.push_back(std::move(key));
    }
}

// The version the stores wrote last, read through its second name when the file itself is gone,
// with the descriptor it was read through in `*heldFd` (the caller closes it); null when that
// name is missing, is not the store's own, or holds another version than the record names (a
// version edited in place, or one older than a file another program put there since).
std::shared_ptr<const TRegistryTree> lastVersion(const QString& path, const VersionRecord& recorded, int* heldFd)
{
    if (recorded.empty())
        return nullptr;
    TFilePlace place;
    if (!place.Find(NativePath(path), true))
        return nullptr;
    // Only a regular file is opened: a named pipe or a device planted there is never waited on.
    TRegularFile file(place.Folder(), place.Name() + LastVersionSuffix, O_RDONLY | O_NOFOLLOW);
    if (!file.Opened() && !file.NotAFile())
        return nullptr;
    const struct stat& st = file.Status();
    const bool same = file.Opened()
                      && !DistrustOf(st, KeepingOf(place.Folder()), Names::Any, path, TRegistryPart::LastVersion).failure.Refusal
                      && RecordNames(recorded, VersionStamp::of(st));
    std::shared_ptr<const TRegistryTree> tree;
    if (same) {
        try {
            tree = std::make_shared<const TRegistryTree>(ReadRegistryFile(file.Descriptor(), path));
        } catch (const ERegistryException&) {
        }
    }
    if (!tree) {
        Trace([&] { return QStringLiteral("%1%2 not taken: not the version the record names").arg(path, QLatin1String(LastVersionSuffix)); });
        return nullptr;
    }
    *heldFd = file.Release();
    return tree;
}

// Removes the second name of the version the stores wrote last, once a file no store wrote has
// taken the file's place: that version is no longer the newest one any process holds. Only the
// user's own file goes.
void forgetLastVersion(const QString& path)
{
    TFilePlace place;
    if (!place.Find(QFile::encodeName(path).toStdString(), true))
        return;
    const std::string name = place.Name() + LastVersionSuffix;
    struct stat st {};
    if (::fstatat(place.Folder(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        && st.st_uid == ::geteuid() && ::unlinkat(place.Folder(), name.c_str(), 0) == 0)
        Trace([&] { return QStringLiteral("%1%2 removed: a file no store wrote stands in the file's place").arg(path, QLatin1String(LastVersionSuffix)); });
}

// Whether the settings file stands under its name.
enum class FileState { Present, Gone };

const char* sourceWords(ViewSource source)
{
    switch (source) {
    case ViewSource::File:
        return "the file as it stands";
    case ViewSource::LastVersion:
        return "the file gone: the version the stores wrote last, through its second name";
    case ViewSource::Held:
        return "the file gone: what this process held";
    case ViewSource::Empty:
        break;
    }
    return "no file, and nothing kept: an empty registry";
}

} // namespace

std::shared_ptr<const TRegistryTree> CurrentView(const QString& path, int lockFd)
{
    Cache& c = cache();
    struct stat st {};
    const FileState state = ::stat(QFile::encodeName(path).constData(), &st) == 0 ? FileState::Present : FileState::Gone;
    if (state == FileState::Gone && errno != ENOENT && errno != ENOTDIR)
        FailWithErrno(Access::Read, QStringLiteral("Cannot read the registry file"), path);
    if (state == FileState::Present && c.path == path && c.fd >= 0 && c.trust == StampTrust::Trusted
        && c.stamp == VersionStamp::of(st) && c.view) {
        Trace([&] { return QStringLiteral("view of %1: what this process holds, the file unchanged (%2)").arg(path, versionWords(c.stamp)); });
        return c.view;
    }
    const std::unique_ptr<SharedLock> shared = lockFd < 0 ? std::make_unique<SharedLock>(path) : nullptr;
    const int recordFd = lockFd >= 0 ? lockFd : shared->fd();
    // Only a process that keeps every store from writing meanwhile may remove a version.
    const bool storesKeptOut = lockFd >= 0 || shared->locked();
    const QByteArray recordBytes = recordFd >= 0 ? ReadRecord(recordFd) : QByteArray();
    const VersionRecord recorded = ParseRecord(recordBytes);
    if (state == FileState::Gone && c.path == path && c.goneRecord && *c.goneRecord == recordBytes && c.view) {
        // Gone when last looked at, and still, and no store has written since.
        Trace([&] { return QStringLiteral("view of %1: what this process holds, the file still gone, no store written since").arg(path); });
        return c.view;
    }
    const std::shared_ptr<const TRegistryTree> held = c.path == path ? c.view : nullptr;
    readIntoCache(path);
    ViewSource source = ViewSource::File;
    if (c.fd >= 0 && c.stamp.size > 0) {
        // The file another program put in place makes the stores' version an old one.
        if (storesKeptOut && !recorded.empty() && !RecordNames(recorded, c.stamp))
            forgetLastVersion(path);
        c.view = c.tree;
    } else if (auto last = lastVersion(path, recorded, &c.lastFd)) {
        source = ViewSource::LastVersion;
        c.view = std::move(last);
        if (c.fd < 0)
            c.goneRecord = recordBytes;
    } else {
        source = held ? ViewSource::Held : ViewSource::Empty;
        c.view = held ? held : c.tree;
        // With no record no store has written yet; the next one to write leaves one.
        if (c.fd < 0 && recorded.empty())
            c.goneRecord = recordBytes;
    }
    Trace([&] { return QStringLiteral("view of %1: %2").arg(path, QLatin1String(sourceWords(source))); });
    return c.view;
}

std::shared_ptr<const TRegistryTree> FileTree()
{
    return cache().tree;
}

void HoldWrittenVersion(const QString& path, std::shared_ptr<const TRegistryTree> tree, int fd, const VersionStamp& written)
{
    Cache& c = cache();
    c.closeFile();
    c.path = path;
    c.view = tree;
    // Its names moved its change time.
    struct stat st {};
    c.stamp = ::fstat(fd, &st) == 0 ? VersionStamp::of(st) : written;
    c.fd = fd;
    c.tree = std::move(tree);
    Trace([&] { return QStringLiteral("wrote %1 (%2)").arg(path, versionWords(written)); });
}

std::vector<TRegistryKeyLeftOut> TakeKeysLeftOut()
{
    return std::exchange(cache().leftOut, std::vector<TRegistryKeyLeftOut>());
}

} // namespace regstore
