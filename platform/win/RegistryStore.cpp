#include "RegistryStore.h"

#include "FileReplacement.h"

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
    std::shared_ptr<const TRegistryTree> tree;

    void forget()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        path.clear();
        racy = false;
        tree.reset();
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

// Reads and parses the file into the cache; an empty tree when it does not exist.
void readIntoCache(const QString& path)
{
    Cache& c = cache();
    c.forget();
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            c.path = path;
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
    try {
        tree = std::make_shared<const TRegistryTree>(ParseRegistryText(bytes, path));
    } catch (...) {
        ::close(fd);
        throw;
    }
    c.path = path;
    c.stamp = FileStamp::of(st);
    c.fd = fd;
    c.racy = racy;
    c.tree = std::move(tree);
}

// The registry as the file holds it now: the cached tree while the file is the one read or
// written last, else the file read afresh.
std::shared_ptr<const TRegistryTree> current(const QString& path)
{
    Cache& c = cache();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            fail(QStringLiteral("Cannot read the registry file"), path);
        if (c.path != path || c.fd >= 0) {
            c.forget();
            c.path = path;
            c.tree = std::make_shared<const TRegistryTree>();
        }
        return c.tree;
    }
    if (c.path == path && c.fd >= 0 && !c.racy && c.stamp == FileStamp::of(st))
        return c.tree;
    readIntoCache(path);
    return c.tree;
}

// Writes the tree through the program's one road for replacing a file (checked, synced, renamed,
// the file's protection kept); the cache then holds the tree as the new file. A settings file
// made for the first time is private to its user, as the user's own registry is.
void store(const QString& path, std::shared_ptr<const TRegistryTree> tree)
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
    c.tree = std::move(tree);
}

// Takes the file's lock, creating its folder and the lock file when needed.
int lock(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    const QByteArray lockName = QFile::encodeName(path) + ".lock";
    int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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

// `base` after `change`, or null when the change left it as it was.
std::shared_ptr<const TRegistryTree> changed(const TRegistryTree& base, const std::function<void(TRegistryTree&)>& change)
{
    auto work = std::make_shared<TRegistryTree>(base);
    change(*work);
    if (*work == base)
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
    return current(RegistryFilePath());
}

void Modify(const std::function<void(TRegistryTree&)>& change)
{
    std::lock_guard<std::recursive_mutex> guard(storeMutex());
    Update& u = update();
    if (u.depth > 0) {
        if (auto after = changed(*u.tree, change)) {
            u.tree = std::move(after);
            u.dirty = true;
        }
        return;
    }
    const QString path = RegistryFilePath();
    const int fd = lock(path);
    try {
        if (auto after = changed(*current(path), change))
            store(path, std::move(after));
    } catch (...) {
        unlock(fd);
        throw;
    }
    unlock(fd);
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
            u.tree = current(u.path);
        } catch (...) {
            unlock(u.lockFd);
            u.lockFd = -1;
            throw;
        }
    } catch (...) {
        storeMutex().unlock();
        throw;
    }
    u.dirty = false;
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
            store(u.path, std::move(tree));
    } catch (...) {
        unlock(fd);
        storeMutex().unlock();
        throw;
    }
    unlock(fd);
    storeMutex().unlock();
}

} // namespace RegistryStore
