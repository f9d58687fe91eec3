#include "RegistryStore.h"

#include "platform/rtl/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
    std::optional<FileStamp> goneRecord;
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

[[noreturn]] void fail(const QString& what, const QString& path)
{
    throw ERegistryException(QStringLiteral("%1 '%2': %3").arg(what, path, errnoText()));
}

[[noreturn]] void failBecause(const QString& what, const QString& path, const std::string& reason)
{
    throw ERegistryException(QStringLiteral("%1 '%2': %3").arg(what, path, QString::fromLocal8Bit(reason.c_str())));
}

// Opens a file of the store (the settings file or its lock) where its folder is found under the
// rule for links in shared folders, so that another user's link there is never read or written
// through. -1 with errno set when the file cannot be opened; throws when the rule refuses a link.
int openInPlace(const QByteArray& native, int flags, const QString& what, const QString& path, mode_t mode = 0)
{
    for (int attempt = 0;; ++attempt) {
        TFilePlace place;
        if (!place.Find(native.toStdString(), true)) {
            if (place.Error() < 0)
                failBecause(what, path, place.Reason());
            errno = place.Error();
            return -1;
        }
        const int fd = ::openat(place.Folder(), place.Name().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
        // A link put there since the place was found is looked at again, under the rule.
        if (fd >= 0 || errno != ELOOP || attempt == 10)
            return fd;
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
    const int fd = openInPlace(native, O_RDONLY, QStringLiteral("Cannot read the registry file"), path);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            c.path = path;
            c.stamp = FileStamp();
            c.tree = std::make_shared<const TRegistryTree>();
            return;
        }
        fail(QStringLiteral("Cannot read the registry file"), path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        fail(QStringLiteral("Cannot read the registry file"), path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw ERegistryException(QStringLiteral("The registry file '%1' is not a regular file").arg(path));
    }
    QByteArray bytes;
    if (!readAll(fd, static_cast<qsizetype>(st.st_size), &bytes)) {
        ::close(fd);
        fail(QStringLiteral("Cannot read the registry file"), path);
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

// The stamp line the store keeps in the lock file for the version it wrote last.
QByteArray stampRecord(const FileStamp& s)
{
    return QStringLiteral("written %1 %2 %3 %4.%5 %6.%7\n")
        .arg(qulonglong(s.dev))
        .arg(qulonglong(s.ino))
        .arg(qlonglong(s.size))
        .arg(qlonglong(s.mtime.tv_sec))
        .arg(qlonglong(s.mtime.tv_nsec))
        .arg(qlonglong(s.ctime.tv_sec))
        .arg(qlonglong(s.ctime.tv_nsec))
        .toLatin1();
}

// The stamp a record holds; a stamp of size -1 when it holds none.
FileStamp recordedStamp(const QByteArray& record)
{
    unsigned long long dev = 0, ino = 0;
    long long size = 0, mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    FileStamp s;
    if (std::sscanf(record.constData(), "written %llu %llu %lld %lld.%lld %lld.%lld", &dev, &ino, &size, &mtimeSec,
                    &mtimeNsec, &ctimeSec, &ctimeNsec)
        != 7)
        return s;
    s.dev = static_cast<dev_t>(dev);
    s.ino = static_cast<ino_t>(ino);
    s.size = static_cast<off_t>(size);
    s.mtime = timespec{static_cast<time_t>(mtimeSec), static_cast<long>(mtimeNsec)};
    s.ctime = timespec{static_cast<time_t>(ctimeSec), static_cast<long>(ctimeNsec)};
    return s;
}

// The lock file's record, read through an open descriptor of it.
QByteArray readRecord(int fd)
{
    char buffer[256];
    ssize_t n;
    do
        n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    while (n < 0 && errno == EINTR);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

// Holds the lock file shared while the file and the record are read, so that a store's write
// and its record are seen together; nothing when the lock file does not exist (no store wrote)
// or is another user's link.
class SharedLock {
public:
    explicit SharedLock(const QString& path)
    {
        try {
            fd_ = openInPlace(lockName(path), O_RDONLY, QStringLiteral("Cannot lock the registry file"), path);
        } catch (const ERegistryException&) {
            fd_ = -1;
        }
        if (fd_ < 0)
            return;
        while (::flock(fd_, LOCK_SH) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~SharedLock()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// The version the stores wrote last, read through its second name when the file itself is gone,
// with the descriptor it was read through in `*heldFd` (the caller closes it); null when that
// name is missing or holds another version than the record names (a version edited in place, or
// one older than a file another program put there since).
std::shared_ptr<const TRegistryTree> lastVersion(const QString& path, const FileStamp& recorded, int* heldFd)
{
    if (recorded.size < 0)
        return nullptr;
    TFilePlace place;
    if (!place.Find(QFile::encodeName(path).toStdString(), true))
        return nullptr;
    const std::string name = place.Name() + LastVersionSuffix;
    const int fd = ::openat(place.Folder(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    QByteArray bytes;
    const bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && FileStamp::of(st).sameVersion(recorded)
                      && readAll(fd, static_cast<qsizetype>(st.st_size), &bytes);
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
// taken the file's place: that version is no longer the newest one any process holds.
void forgetLastVersion(const QString& path)
{
    TFilePlace place;
    if (place.Find(QFile::encodeName(path).toStdString(), true))
        ::unlinkat(place.Folder(), (place.Name() + LastVersionSuffix).c_str(), 0);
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
    const FileStamp recorded = recordFd >= 0 ? recordedStamp(readRecord(recordFd)) : FileStamp();
    if (!present && c.path == path && c.goneRecord && *c.goneRecord == recorded && c.view)
        return c.view;  // gone when last looked at, and still, and no store has written since
    const std::shared_ptr<const TRegistryTree> held = c.path == path ? c.view : nullptr;
    readIntoCache(path);
    if (c.fd >= 0 && c.stamp.size > 0) {
        // The file another program put in place makes the stores' version an old one.
        if (recorded.size >= 0 && !recorded.sameVersion(c.stamp))
            forgetLastVersion(path);
        c.view = c.tree;
        return c.view;
    }
    if (auto last = lastVersion(path, recorded, &c.lastFd)) {
        c.view = std::move(last);
        if (c.fd < 0)
            c.goneRecord = recorded;
    } else {
        c.view = held ? held : c.tree;
        // With no record no store has written yet; the next one to write leaves one.
        if (c.fd < 0 && recorded.size < 0)
            c.goneRecord = recorded;
    }
    return c.view;
}

// Writes the tree through the program's one road for replacing a file (checked, synced, renamed,
// the file's protection kept), with the second name that keeps it should the file be removed;
// the process then holds the tree as the new file, whatever happens to the file's name from now
// on. A settings file made for the first time is private to its user, as the user's own
// registry is.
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
    if (!replacement.Open() || !replacement.Write(bytes.constData(), static_cast<size_t>(bytes.size()))
        || !replacement.Commit()) {
        throw ERegistryException(QStringLiteral("Cannot write the registry file '%1': %2")
                                     .arg(path, QString::fromLocal8Bit(replacement.Reason().c_str())));
    }
    Cache& c = cache();
    c.closeFile();
    c.path = path;
    c.stamp = FileStamp();
    c.view = tree;
    // The file just written stays open, so that its inode cannot come back as another file's.
    const int fd = replacement.TakeWrittenFile();
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;  // written all the same; the next access reads it back
    }
    c.stamp = FileStamp::of(st);
    c.fd = fd;
    c.tree = std::move(tree);
    // The record tells every process which version is the stores' own. It goes only into a
    // lock file of one name: never into another file through a second name planted for it.
    struct stat lockStat {};
    if (::fstat(lockFd, &lockStat) != 0 || !S_ISREG(lockStat.st_mode) || lockStat.st_nlink != 1)
        return;
    const QByteArray record = stampRecord(c.stamp);
    if (::pwrite(lockFd, record.constData(), size_t(record.size()), 0) == record.size())
        (void)::ftruncate(lockFd, record.size());
}

// Takes the file's lock, creating its folder (private to the user) and the lock file when
// needed. The lock file is found as the settings file is, so that another user's link in its
// place is refused, not written through.
int lock(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    const int fd = openInPlace(lockName(path), O_RDWR | O_CREAT, QStringLiteral("Cannot lock the registry file"), path, 0600);
    if (fd < 0)
        fail(QStringLiteral("Cannot lock the registry file"), path);
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            fail(QStringLiteral("Cannot lock the registry file"), path);
        }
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
