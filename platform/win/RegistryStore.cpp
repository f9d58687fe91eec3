#include "RegistryStore.h"

#include "platform/rtl/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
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
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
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
    // The registry as this process holds it: the file, and what the process held before the
    // file vanished or was replaced behind the store's back and the new file lacks.
    std::shared_ptr<const TRegistryTree> view;
    // The keys beyond the registry's limits that files read held, not yet taken.
    QStringList leftOut;

    // Closes the file; what the process holds of this path stays.
    void closeFile()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        racy = false;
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

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

[[noreturn]] void fail(const QString& what, const QString& path)
{
    throw ERegistryException(QStringLiteral("%1 '%2': %3").arg(what, path, errnoText()));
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
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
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
    bytes.reserve(static_cast<qsizetype>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            fail(QStringLiteral("Cannot read the registry file"), path);
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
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

// The lock file's record, read through an open descriptor of it.
QByteArray readRecord(int fd)
{
    char buffer[256];
    ssize_t n;
    do
        n = ::pread(fd, buffer, sizeof buffer, 0);
    while (n < 0 && errno == EINTR);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

// Holds the lock file shared while the file and the record are read, so that a store's write
// and its record are seen together; nothing when the lock file does not exist (no store wrote).
class SharedLock {
public:
    explicit SharedLock(const QString& path)
    {
        fd_ = ::open(lockName(path).constData(), O_RDONLY | O_CLOEXEC);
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

// The registry as this process sees it now. While the file is the one read or written last,
// the cached view. A file that a store wrote since (this program's or another's) is taken as
// it is, deletions included. A file that vanished or was replaced otherwise (removed, copied
// over, restored from elsewhere) is read again, and what the process held that it lacks is
// kept in the view, so that the next write puts it back instead of dropping it. `lockFd` is
// the lock file held for a write, or -1.
std::shared_ptr<const TRegistryTree> current(const QString& path, int lockFd)
{
    Cache& c = cache();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            fail(QStringLiteral("Cannot read the registry file"), path);
        if (c.path == path && c.fd < 0 && c.tree && c.view)
            return c.view;  // missing when last looked at, and still
    } else if (c.path == path && c.fd >= 0 && !c.racy && c.stamp == FileStamp::of(st) && c.view) {
        return c.view;
    }
    const std::unique_ptr<SharedLock> shared = lockFd < 0 ? std::make_unique<SharedLock>(path) : nullptr;
    const std::shared_ptr<const TRegistryTree> held = c.path == path ? c.view : nullptr;
    readIntoCache(path);
    const int recordFd = lockFd >= 0 ? lockFd : shared->fd();
    const bool storeWroteIt = c.fd >= 0 && recordFd >= 0 && readRecord(recordFd) == stampRecord(c.stamp);
    if (!held || storeWroteIt) {
        c.view = c.tree;
    } else {
        auto merged = std::make_shared<TRegistryTree>(*c.tree);
        AddMissingRegistryKeys(*merged, *held);
        c.view = std::move(merged);
    }
    return c.view;
}

// Writes the tree through the program's one road for replacing a file (checked, synced, renamed,
// the file's protection kept); the cache then holds the tree as the new file. A settings file
// made for the first time is private to its user, as the user's own registry is.
void store(const QString& path, std::shared_ptr<const TRegistryTree> tree, int lockFd)
{
    const QByteArray native = QFile::encodeName(path);
    const QByteArray bytes = FormatRegistryText(*tree);
    TFileReplacement replacement(native.toStdString());
    struct stat old {};
    if (::stat(native.constData(), &old) != 0)
        replacement.SetMode(0600);
    if (!replacement.Open() || !replacement.Write(bytes.constData(), static_cast<size_t>(bytes.size()))
        || !replacement.Commit()) {
        throw ERegistryException(QStringLiteral("Cannot write the registry file '%1': %2")
                                     .arg(path, QString::fromLocal8Bit(replacement.Reason().c_str())));
    }
    Cache& c = cache();
    c.forget();
    // The file just written is kept open, so that its inode cannot come back as another file's.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;  // written all the same; the next access reads it back
    }
    c.path = path;
    c.stamp = FileStamp::of(st);
    c.fd = fd;
    c.tree = tree;
    c.view = std::move(tree);
    // The record tells every process that this version is a store's own, deletions and all.
    const QByteArray record = stampRecord(c.stamp);
    if (::pwrite(lockFd, record.constData(), size_t(record.size()), 0) == record.size())
        (void)::ftruncate(lockFd, record.size());
}

// Takes the file's lock, creating its folder and the lock file when needed.
int lock(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    int fd = ::open(lockName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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

namespace RegistryStore {

std::shared_ptr<const TRegistryTree> Snapshot()
{
    std::lock_guard<std::recursive_mutex> guard(storeMutex());
    Update& u = update();
    if (u.depth > 0)
        return u.tree;
    return current(RegistryFilePath(), -1);
}

void Modify(const std::function<void(TRegistryTree&)>& change)
{
    std::lock_guard<std::recursive_mutex> guard(storeMutex());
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
    if (update().depth == 0)
        current(RegistryFilePath(), -1);
    return std::exchange(cache().leftOut, QStringList());
}

void BeginUpdate()
{
    storeMutex().lock();  // held until the matching EndUpdate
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
    std::shared_ptr<const TRegistryTree> tree = std::move(u.tree);
    u.tree.reset();
    u.dirty = false;
    const int fd = u.lockFd;
    u.lockFd = -1;
    try {
        if (dirty)
            store(u.path, std::move(tree), fd);
    } catch (...) {
        unlock(fd);
        storeMutex().unlock();
        throw;
    }
    unlock(fd);
    storeMutex().unlock();
}

} // namespace RegistryStore
