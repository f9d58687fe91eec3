#include "RegistryStore.h"

#include "platform/rtl/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Identity of one version of the file: a rewrite always makes a new inode, an edit in place
// changes the size or the times.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    timespec ctime{};

    static FileStamp of(const struct stat& st) { return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

    bool operator==(const FileStamp& o) const
    {
        return sameVersion(o) && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
    // The same written version, whatever happened to its names and attributes since: linking,
    // unlinking, renaming or a change of mode moves the change time, not the bytes.
    bool sameVersion(const FileStamp& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// The versions the lock file's record names as the stores' own: the one written last and, while
// a write is under way, every version that may stand under the file's names should the writer
// die before it ends.
using Record = std::vector<FileStamp>;

bool names(const Record& record, const FileStamp& version)
{
    return std::any_of(record.begin(), record.end(), [&](const FileStamp& s) { return s.sameVersion(version); });
}

// The parsed file as this process last read or wrote it. The file stays open so that its inode
// cannot be freed and handed to a later file: the same inode then means the same file.
struct Cache {
    QString path;
    FileStamp stamp;
    int fd = -1;
    // Set when the file was changed in the same clock tick as it was read: a second edit in
    // that tick could leave size and times alone, so the stamp is not trusted.
    bool racy = false;
    // The registry as the file holds it.
    std::shared_ptr<const TRegistryTree> tree;
    // The registry as this process holds it: the file, or, while the file is gone, what the
    // process held (or the version the stores wrote last, when that is kept).
    std::shared_ptr<const TRegistryTree> view;
    // The keys beyond the registry's limits that files read held, not yet taken.
    QStringList leftOut;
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
        racy = false;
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

// An open update: the lock, the file it belongs to and the working tree.
struct Update {
    int depth = 0;
    int lockFd = -1;
    QString path;
    std::shared_ptr<const TRegistryTree> tree;
    bool dirty = false;
};

std::recursive_mutex& storeMutex()
{
    static std::recursive_mutex m;
    return m;
}

Cache& cache()
{
    static Cache c;
    return c;
}

Update& update()
{
    static Update u;
    return u;
}

// The write EndUpdateInBackground left running, and its failure once waited for. The thread that
// started it keeps the store's mutex locked until it waits for it.
struct BackgroundStore {
    std::future<void> running;
    std::exception_ptr failure;
};

BackgroundStore& background()
{
    static BackgroundStore b;
    return b;
}

// Waits for a write left running in the background, called with the store's mutex held by the
// thread that started it: the lock it kept for the write is given up, and the write's failure
// kept for FinishBackgroundUpdate.
void waitForBackgroundStore()
{
    BackgroundStore& b = background();
    if (!b.running.valid())
        return;
    std::future<void> running = std::move(b.running);
    try {
        running.get();
    } catch (...) {
        b.failure = std::current_exception();
    }
    storeMutex().unlock();
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Throws the store's error: a write error when `writing` (nothing was written), else a read error.
[[noreturn]] void throwError(bool writing, const QString& message)
{
    if (writing)
        throw ERegistryWriteError(message);
    throw ERegistryException(message);
}

[[noreturn]] void fail(const QString& what, const QString& path, bool writing = false)
{
    throwError(writing, QStringLiteral("%1 '%2': %3").arg(what, path, errnoText()));
}

[[noreturn]] void failBecause(const QString& what, const QString& path, const QString& reason, bool writing = false)
{
    throwError(writing, QStringLiteral("%1 '%2': %3").arg(what, path, reason));
}

// Whether anyone but the user may put a file into the folder under a name of the store's: it is
// another user's folder, or its group or everyone may write it (a shared folder such as /tmp).
bool othersMayWrite(int folder)
{
    struct stat st {};
    if (::fstat(folder, &st) != 0)
        return true;
    return st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Who `uid` is, for a message: the user's name, else the number.
QString userName(uid_t uid)
{
    passwd entry {};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    return QStringLiteral("uid %1").arg(uid);
}

// Why a file under one of the store's names is not the store's own; empty when it is. It must be
// a regular file (a named pipe or a device is never opened for what it is not), and in a folder
// others may write, the user's own; the lock file, whose record is written in place, must there
// have no other name, so that it is never another file linked under its name.
QString distrust(const struct stat& st, bool othersWrite, bool writtenInPlace)
{
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("is not a regular file");
    if (!othersWrite)
        return QString();
    if (st.st_uid != ::geteuid())
        return QStringLiteral("belongs to another user, %1, in a folder others may write").arg(userName(st.st_uid));
    if (writtenInPlace && st.st_nlink != 1)
        return QStringLiteral("has other names in a folder others may write");
    return QString();
}

// A file of the store opened where its folder is found under the rule for links in shared folders.
struct OpenedFile {
    // -1 with errno set when the file could not be opened, or when `why` is set.
    int fd = -1;
    struct stat st {};
    // Why the file under that name is not the store's own (see distrust); empty when it is.
    QString why;
};

// Opens a file of the store (the settings file or its lock) where its folder is found under the
// rule for links in shared folders, so that another user's link there is never read or written
// through, and without waiting or taking a terminal for the process's own, so that a named pipe
// or a device planted there opens at once and is then refused for what it is. A file that is not
// the store's own is not opened (its `why` says why); throws (a write error when `writing`) when
// the rule refuses a link.
OpenedFile openInPlace(const QByteArray& native, int flags, const QString& what, const QString& path, bool writing,
                       bool writtenInPlace, mode_t mode = 0)
{
    for (int attempt = 0;; ++attempt) {
        TFilePlace place;
        if (!place.Find(native.toStdString(), true)) {
            if (place.Error() < 0)
                failBecause(what, path, QString::fromLocal8Bit(place.Reason().c_str()), writing);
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
            file.why = distrust(file.st, othersMayWrite(place.Folder()), writtenInPlace);
        if (file.fd >= 0 && (!found || !file.why.isEmpty())) {
            ::close(file.fd);
            file.fd = -1;
        }
        errno = error ? error : EACCES;
        return file;
    }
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

// Reads a whole open file; false with errno set.
bool readAll(int fd, qsizetype sizeHint, QByteArray* bytes)
{
    bytes->clear();
    bytes->reserve(sizeHint);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        bytes->append(buffer, n);
    }
}

// Reads and parses the file into the cache's file tree; an empty tree when it does not exist.
// The view is left to the caller.
void readIntoCache(const QString& path)
{
    Cache& c = cache();
    if (c.path != path)
        c.forget();
    c.closeFile();
    const QByteArray native = QFile::encodeName(path);
    const QString cannotRead = QStringLiteral("Cannot read the registry file");
    const OpenedFile file = openInPlace(native, O_RDONLY, cannotRead, path, false, false);
    if (!file.why.isEmpty())
        throw ERegistryException(QStringLiteral("The registry file '%1' %2, and is not read").arg(path, file.why));
    const int fd = file.fd;
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            c.path = path;
            c.stamp = FileStamp();
            c.tree = std::make_shared<const TRegistryTree>();
            return;
        }
        fail(cannotRead, path);
    }
    const struct stat& st = file.st;
    QByteArray bytes;
    if (!readAll(fd, static_cast<qsizetype>(st.st_size), &bytes)) {
        ::close(fd);
        fail(cannotRead, path);
    }
    const bool racy = changedJustNow(st);
    std::shared_ptr<const TRegistryTree> tree;
    QStringList leftOut;
    try {
        tree = std::make_shared<const TRegistryTree>(ParseRegistryText(bytes, path, &leftOut));
    } catch (...) {
        ::close(fd);
        throw;
    }
    c.path = path;
    c.stamp = FileStamp::of(st);
    c.fd = fd;
    c.racy = racy;
    c.tree = std::move(tree);
    for (const QString& key : leftOut)
        if (!c.leftOut.contains(key))
            c.leftOut.append(key);
}

// The lock file of a registry file.
QByteArray lockName(const QString& path)
{
    return QFile::encodeName(path) + ".lock";
}

// What the second name of the version a store wrote last adds to the file's name: that name
// keeps the version when the file itself is removed (by a folder sync, say).
const char* const LastVersionSuffix = ".last";

// The record the store keeps in the lock file: one line for each version it names.
QByteArray recordText(const Record& record)
{
    QByteArray text;
    for (const FileStamp& s : record)
        text += QStringLiteral("written %1 %2 %3 %4.%5 %6.%7\n")
                    .arg(qulonglong(s.dev))
                    .arg(qulonglong(s.ino))
                    .arg(qlonglong(s.size))
                    .arg(qlonglong(s.mtime.tv_sec))
                    .arg(qlonglong(s.mtime.tv_nsec))
                    .arg(qlonglong(s.ctime.tv_sec))
                    .arg(qlonglong(s.ctime.tv_nsec))
                    .toLatin1();
    return text;
}

// The versions a record names; lines that name none (a record cut short) count for nothing.
Record parsedRecord(const QByteArray& text)
{
    Record record;
    for (const QByteArray& line : text.split('\n')) {
        unsigned long long dev = 0, ino = 0;
        long long size = 0, mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        char end = 0;
        if (std::sscanf(line.constData(), "written %llu %llu %lld %lld.%lld %lld.%lld%c", &dev, &ino, &size, &mtimeSec,
                        &mtimeNsec, &ctimeSec, &ctimeNsec, &end)
            != 7)
            continue;
        FileStamp s;
        s.dev = static_cast<dev_t>(dev);
        s.ino = static_cast<ino_t>(ino);
        s.size = static_cast<off_t>(size);
        s.mtime = timespec{static_cast<time_t>(mtimeSec), static_cast<long>(mtimeNsec)};
        s.ctime = timespec{static_cast<time_t>(ctimeSec), static_cast<long>(ctimeNsec)};
        record.push_back(s);
    }
    return record;
}

// The lock file's record, read through an open descriptor of it.
QByteArray readRecord(int fd)
{
    char buffer[1024];
    ssize_t n;
    do
        n = ::pread(fd, buffer, sizeof buffer, 0);
    while (n < 0 && errno == EINTR);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

// Puts the record into the lock file held for a write.
void writeRecord(int lockFd, const Record& record)
{
    const QByteArray text = recordText(record);
    if (::pwrite(lockFd, text.constData(), size_t(text.size()), 0) == text.size())
        (void)::ftruncate(lockFd, text.size());
}

// How long a store waits for a lock that another process holds, while the lock file stays as it
// is, before it gives up: longer than any write of the settings or a program's start keeps it.
// Each write rewrites the lock file's record, so a lock that changes hands among busy writers
// is waited for as long as they write; only a lock kept without a write is given up on.
constexpr std::chrono::milliseconds LockPatience{5000};

// The lock file whose lock was last found held past the patience: the next call tries it once
// instead of waiting again, so that a lock kept for good delays the first call, not every one.
struct LockFoundHeld {
    dev_t dev = 0;
    ino_t ino = 0;
};

LockFoundHeld& lockFoundHeld()
{
    static LockFoundHeld held;
    return held;
}

// Takes the lock (`operation` LOCK_SH or LOCK_EX), waiting for another process to give it up at
// most LockPatience; false with errno set (EWOULDBLOCK when it is still held). Called with the
// store's mutex held.
bool takeLock(int fd, int operation)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    LockFoundHeld& held = lockFoundHeld();
    const bool heldBefore = held.dev == st.st_dev && held.ino == st.st_ino;
    auto giveUp = std::chrono::steady_clock::now() + (heldBefore ? std::chrono::milliseconds(0) : LockPatience);
    std::chrono::microseconds pause{500};
    struct stat seen = st;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) {
            if (heldBefore)
                held = LockFoundHeld();
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return false;
        struct stat now {};
        if (!heldBefore && ::fstat(fd, &now) == 0 &&
            (now.st_mtim.tv_sec != seen.st_mtim.tv_sec || now.st_mtim.tv_nsec != seen.st_mtim.tv_nsec ||
             now.st_size != seen.st_size)) {
            // Another writer wrote its record meanwhile: the lock changes hands, it is not kept.
            seen = now;
            giveUp = std::chrono::steady_clock::now() + LockPatience;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            held = LockFoundHeld{st.st_dev, st.st_ino};
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(16000));
    }
}

// Who holds the lock of the lock file `st`, as the kernel's table of locks names the process:
// "process 4711 (ledgrin) of user alice (uid 1000)"; "another process" when it names none.
QString lockHolder(const struct stat& st)
{
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return QStringLiteral("another process");
    // "1: FLOCK  ADVISORY  WRITE 4711 fd:01:1234 0 EOF"; a waiter's line has "->" after the number.
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK")
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(fields[5].constData(), "%x:%x:%llu", &major, &minor, &inode) != 3 || major != ::major(st.st_dev)
            || minor != ::minor(st.st_dev) || inode != st.st_ino)
            continue;
        const QByteArray pid = fields[4];
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
        const QByteArray program = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
        struct stat process {};
        const QString user = ::stat(("/proc/" + pid).constData(), &process) == 0
                                 ? QStringLiteral(" of user %1").arg(userName(process.st_uid))
                                 : QString();
        return QStringLiteral("process %1%2%3")
            .arg(QString::fromLatin1(pid),
                 program.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(program)), user);
    }
    return QStringLiteral("another process");
}

// Holds the lock file shared while the file and the record are read, so that a store's write
// and its record are seen together. No record is taken from a lock file that is not the store's
// own (see distrust), and none exists before a store wrote. A lock held by another process past
// the patience leaves the record to be read unlocked: the reader then removes nothing.
class SharedLock {
public:
    explicit SharedLock(const QString& path)
    {
        try {
            fd_ = openInPlace(lockName(path), O_RDONLY, QStringLiteral("Cannot lock the registry file"), path, false, true).fd;
        } catch (const ERegistryException&) {
            return;
        }
        if (fd_ >= 0)
            locked_ = takeLock(fd_, LOCK_SH);
    }
    ~SharedLock()
    {
        if (fd_ < 0)
            return;
        if (locked_)
            ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;
    // The lock file whose record may be read, or -1.
    int fd() const { return fd_; }
    // Whether the lock is held, so that no store writes meanwhile.
    bool locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

// The version the stores wrote last, read through its second name when the file itself is gone,
// with the descriptor it was read through in `*heldFd` (the caller closes it); null when that
// name is missing, is not the store's own (see distrust), or holds another version than the
// record names (a version edited in place, or one older than a file another program put there
// since).
std::shared_ptr<const TRegistryTree> lastVersion(const QString& path, const Record& recorded, int* heldFd)
{
    if (recorded.empty())
        return nullptr;
    TFilePlace place;
    if (!place.Find(QFile::encodeName(path).toStdString(), true))
        return nullptr;
    const std::string name = place.Name() + LastVersionSuffix;
    const int fd = ::openat(place.Folder(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    QByteArray bytes;
    const bool same = ::fstat(fd, &st) == 0 && distrust(st, othersMayWrite(place.Folder()), false).isEmpty()
                      && names(recorded, FileStamp::of(st)) && readAll(fd, static_cast<qsizetype>(st.st_size), &bytes);
    std::shared_ptr<const TRegistryTree> tree;
    if (same) {
        try {
            tree = std::make_shared<const TRegistryTree>(ParseRegistryText(bytes, path, nullptr));
        } catch (const ERegistryException&) {
        }
    }
    if (!tree) {
        ::close(fd);
        return nullptr;
    }
    *heldFd = fd;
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
        && st.st_uid == ::geteuid())
        ::unlinkat(place.Folder(), name.c_str(), 0);
}

// The registry as this process sees it now. While the file is the one read or written last,
// the cached view. A file that is there and holds settings is taken as it is, whoever wrote
// it: a store of this program or another (deletions included), or another program that put a
// complete file there. While the file is gone (removed, or left empty), the view is the version
// the stores wrote last, kept under its second name, or else what the process held, so that the
// next write puts it back instead of dropping it; a store that wrote meanwhile (and whose file
// was removed in turn) shows in the lock file's record, and its version is read then.
// `lockFd` is the lock file held for a write, or -1.
std::shared_ptr<const TRegistryTree> current(const QString& path, int lockFd)
{
    Cache& c = cache();
    struct stat st {};
    const bool present = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (!present && errno != ENOENT && errno != ENOTDIR)
        fail(QStringLiteral("Cannot read the registry file"), path);
    if (present && c.path == path && c.fd >= 0 && !c.racy && c.stamp == FileStamp::of(st) && c.view)
        return c.view;
    const std::unique_ptr<SharedLock> shared = lockFd < 0 ? std::make_unique<SharedLock>(path) : nullptr;
    const int recordFd = lockFd >= 0 ? lockFd : shared->fd();
    // Only a process that keeps every store from writing meanwhile may remove a version.
    const bool locked = lockFd >= 0 || shared->locked();
    const QByteArray recordBytes = recordFd >= 0 ? readRecord(recordFd) : QByteArray();
    const Record recorded = parsedRecord(recordBytes);
    if (!present && c.path == path && c.goneRecord && *c.goneRecord == recordBytes && c.view)
        return c.view;  // gone when last looked at, and still, and no store has written since
    const std::shared_ptr<const TRegistryTree> held = c.path == path ? c.view : nullptr;
    readIntoCache(path);
    if (c.fd >= 0 && c.stamp.size > 0) {
        // The file another program put in place makes the stores' version an old one.
        if (locked && !recorded.empty() && !names(recorded, c.stamp))
            forgetLastVersion(path);
        c.view = c.tree;
        return c.view;
    }
    if (auto last = lastVersion(path, recorded, &c.lastFd)) {
        c.view = std::move(last);
        if (c.fd < 0)
            c.goneRecord = recordBytes;
    } else {
        c.view = held ? held : c.tree;
        // With no record no store has written yet; the next one to write leaves one.
        if (c.fd < 0 && recorded.empty())
            c.goneRecord = recordBytes;
    }
    return c.view;
}

// The versions that stand under the file's names now and are the stores' own, for the record a
// write leaves while it puts a new one in place: the file as it is (the version the writer read
// and built on), and its second name when the record names it.
Record versionsInPlace(const QString& path, const Record& recorded)
{
    Record inPlace;
    TFilePlace place;
    if (!place.Find(QFile::encodeName(path).toStdString(), true))
        return inPlace;
    struct stat st {};
    if (::fstatat(place.Folder(), place.Name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        && st.st_size > 0)
        inPlace.push_back(FileStamp::of(st));
    const std::string last = place.Name() + LastVersionSuffix;
    if (::fstatat(place.Folder(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        && names(recorded, FileStamp::of(st)) && !names(inPlace, FileStamp::of(st)))
        inPlace.push_back(FileStamp::of(st));
    return inPlace;
}

// Writes the tree through the program's one road for replacing a file (checked, synced, renamed,
// the file's protection kept), with the second name that keeps it should the file be removed;
// the process then holds the tree as the new file, whatever happens to the file's name from now
// on. A settings file made for the first time is private to its user, as the user's own
// registry is. The lock file's record names the new version before any name of the file does,
// beside the versions in place, so that a writer killed at any step leaves only versions the
// stores know as their own; once the new one is in place, the record names it alone. What
// writers killed half-way left beside the file goes, as after a document's save.
void store(const QString& path, std::shared_ptr<const TRegistryTree> tree, int lockFd)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray bytes = FormatRegistryText(*tree);
    TFileReplacement replacement(native.toStdString());
    replacement.KeepWrittenFile();
    replacement.KeepSecondName(LastVersionSuffix);
    struct stat old {};
    if (::stat(native.constData(), &old) != 0)
        replacement.SetMode(0600);
    const auto failed = [&replacement, &path] {
        return ERegistryWriteError(QStringLiteral("Cannot write the registry file '%1': %2")
                                       .arg(path, QString::fromLocal8Bit(replacement.Reason().c_str())));
    };
    if (!replacement.Open() || !replacement.Write(bytes.constData(), static_cast<size_t>(bytes.size()))
        || !replacement.Finish())
        throw failed();
    // The file just written stays open, so that its inode cannot come back as another file's.
    const int fd = replacement.TakeWrittenFile();
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const QString reason = errnoText();
        if (fd >= 0)
            ::close(fd);
        failBecause(QStringLiteral("Cannot write the registry file"), path, reason, true);
    }
    const FileStamp written = FileStamp::of(st);
    Record whileWriting = versionsInPlace(path, parsedRecord(readRecord(lockFd)));
    whileWriting.push_back(written);
    writeRecord(lockFd, whileWriting);
    if (!replacement.Commit()) {
        ::close(fd);
        throw failed();
    }
    writeRecord(lockFd, Record{written});
    Cache& c = cache();
    c.closeFile();
    c.path = path;
    c.view = tree;
    // Its names moved its change time.
    c.stamp = ::fstat(fd, &st) == 0 ? FileStamp::of(st) : written;
    c.fd = fd;
    c.tree = std::move(tree);
}

// Takes the file's lock, creating its folder (private to the user) and the lock file when
// needed. The lock file is found as the settings file is, so that another user's link in its
// place is refused, not written through; one that is not the store's own (see distrust) is
// neither locked nor written. A lock another process holds is waited for at most LockPatience;
// then nothing is written and the error names the process.
int lock(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    const QString cannotLock = QStringLiteral("Cannot lock the registry file");
    const OpenedFile file = openInPlace(lockName(path), O_RDWR | O_CREAT, cannotLock, path, true, true, 0600);
    if (!file.why.isEmpty())
        throw ERegistryWriteError(QStringLiteral("The registry file '%1' is not written: its lock file '%2' %3")
                                      .arg(path, QFile::decodeName(lockName(path)), file.why));
    const int fd = file.fd;
    if (fd < 0)
        fail(cannotLock, path, true);
    if (!takeLock(fd, LOCK_EX)) {
        const int error = errno;
        const QString holder = error == EWOULDBLOCK ? lockHolder(file.st) : QString();
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw ERegistryWriteError(QStringLiteral("The registry file '%1' is not written: %2 holds its lock '%3'")
                                          .arg(path, holder, QFile::decodeName(lockName(path))));
        errno = error;
        fail(cannotLock, path, true);
    }
    return fd;
}

void unlock(int fd)
{
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

// `base` after `change`, or null when that is what `stored` already holds.
std::shared_ptr<const TRegistryTree> changed(const TRegistryTree& base, const TRegistryTree& stored,
                                             const std::function<void(TRegistryTree&)>& change)
{
    auto work = std::make_shared<TRegistryTree>(base);
    change(*work);
    if (*work == stored)
        return nullptr;
    return work;
}

} // namespace

UnicodeString RegistryFilePath()
{
    const QString overridden = qEnvironmentVariable("LEDGRIN_REGISTRY_FILE");
    if (!overridden.isEmpty())
        return QFileInfo(overridden).absoluteFilePath();
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/ledgrin/registry.reg");
}

namespace {

// What the outermost update leaves to be written: taken from it, which stands closed.
struct EndedUpdate {
    QString path;
    std::shared_ptr<const TRegistryTree> tree;
    int lockFd = -1;
};

EndedUpdate takeEndedUpdate(Update& u)
{
    EndedUpdate ended{u.path, std::move(u.tree), u.lockFd};
    u.tree.reset();
    u.dirty = false;
    u.lockFd = -1;
    return ended;
}

// Writes the update's tree and gives up the file's lock, whether the write went or threw.
void storeAndUnlock(EndedUpdate ended)
{
    try {
        store(ended.path, std::move(ended.tree), ended.lockFd);
    } catch (...) {
        unlock(ended.lockFd);
        throw;
    }
    unlock(ended.lockFd);
}

} // namespace

namespace RegistryStore {

std::shared_ptr<const TRegistryTree> Snapshot()
{
    std::lock_guard<std::recursive_mutex> guard(storeMutex());
    waitForBackgroundStore();
    Update& u = update();
    if (u.depth > 0)
        return u.tree;
    return current(RegistryFilePath(), -1);
}

void Modify(const std::function<void(TRegistryTree&)>& change)
{
    std::lock_guard<std::recursive_mutex> guard(storeMutex());
    waitForBackgroundStore();
    Update& u = update();
    if (u.depth > 0) {
        if (auto after = changed(*u.tree, *u.tree, change)) {
            u.tree = std::move(after);
            u.dirty = true;
        }
        return;
    }
    const QString path = RegistryFilePath();
    const int fd = lock(path);
    try {
        // A view that holds more than the file (kept when the file vanished) goes back with
        // the change, even one that changes nothing else.
        const std::shared_ptr<const TRegistryTree> view = current(path, fd);
        if (auto after = changed(*view, *cache().tree, change))
            store(path, std::move(after), fd);
    } catch (...) {
        unlock(fd);
        throw;
    }
    unlock(fd);
}

QStringList TakeLeftOutKeys()
{
    std::lock_guard<std::recursive_mutex> guard(storeMutex());
    waitForBackgroundStore();
    if (update().depth == 0)
        current(RegistryFilePath(), -1);
    return std::exchange(cache().leftOut, QStringList());
}

void BeginUpdate()
{
    storeMutex().lock();  // held until the matching EndUpdate
    waitForBackgroundStore();
    Update& u = update();
    if (u.depth > 0) {
        ++u.depth;
        return;
    }
    try {
        u.path = RegistryFilePath();
        u.lockFd = lock(u.path);
        try {
            u.tree = current(u.path, u.lockFd);
            // What the view holds beyond the file is written back at the end, as by a change.
            u.dirty = *u.tree != *cache().tree;
        } catch (...) {
            unlock(u.lockFd);
            u.lockFd = -1;
            throw;
        }
    } catch (...) {
        storeMutex().unlock();
        throw;
    }
    u.depth = 1;
}

void EndUpdate()
{
    Update& u = update();
    if (u.depth <= 0)
        return;
    if (--u.depth > 0) {
        storeMutex().unlock();
        return;
    }
    const bool dirty = u.dirty;
    EndedUpdate ended = takeEndedUpdate(u);
    try {
        if (dirty)
            storeAndUnlock(std::move(ended));
        else
            unlock(ended.lockFd);
    } catch (...) {
        storeMutex().unlock();
        throw;
    }
    storeMutex().unlock();
}

void EndUpdateInBackground()
{
    Update& u = update();
    if (u.depth != 1 || !u.dirty) {
        EndUpdate();
        return;
    }
    u.depth = 0;
    // The store's mutex stays locked: nothing of this process reads or changes the cache while
    // the thread writes it, and the write's own thread may not unlock another thread's lock.
    background().running = std::async(std::launch::async, [ended = takeEndedUpdate(u)]() mutable {
        storeAndUnlock(std::move(ended));
    });
}

void FinishBackgroundUpdate()
{
    std::lock_guard<std::recursive_mutex> guard(storeMutex());
    waitForBackgroundStore();
    if (std::exception_ptr failure = std::exchange(background().failure, nullptr))
        std::rethrow_exception(failure);
}

} // namespace RegistryStore
