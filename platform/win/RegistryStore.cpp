#include "RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Identity of one version of the file: a rewrite always makes a new inode.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileStamp& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<const TRegistryTree> tree;
};

// An open update: the lock, the file it belongs to and the working tree.
struct Update {
    int depth = 0;
    int lockFd = -1;
    QString path;
    TRegistryTree tree;
    bool dirty = false;
};

std::recursive_mutex& storeMutex()
{
    static std::recursive_mutex m;
    return m;
}

std::map<QString, CacheEntry>& cache()
{
    static std::map<QString, CacheEntry> c;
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

// Reads the file; false when it does not exist.
bool readFile(const QString& path, QByteArray* bytes, FileStamp* stamp)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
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
    *stamp = FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    bytes->clear();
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
        bytes->append(buffer, n);
    }
    ::close(fd);
    return true;
}

bool statFile(const QString& path, FileStamp* stamp)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *stamp = FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return true;
}

// The file's registry, parsed afresh.
TRegistryTree load(const QString& path)
{
    QByteArray bytes;
    FileStamp stamp;
    if (!readFile(path, &bytes, &stamp))
        return {};
    return ParseRegistryText(bytes, path);
}

void writeAll(int fd, const QByteArray& bytes, const QString& path)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("Cannot write the registry file"), path);
        }
        p += n;
        left -= n;
    }
}

// Writes the tree beside the file and renames it over the file.
void store(const QString& path, const TRegistryTree& tree)
{
    const QByteArray bytes = FormatRegistryText(tree);
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Cannot write the registry file"), path);
    try {
        writeAll(fd, bytes, path);
        if (::fsync(fd) != 0)
            fail(QStringLiteral("Cannot write the registry file"), path);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.constData());
        throw;
    }
    ::close(fd);
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int saved = errno;
        ::unlink(temp.constData());
        errno = saved;
        fail(QStringLiteral("Cannot replace the registry file"), path);
    }
    FileStamp stamp;
    if (statFile(path, &stamp))
        cache()[path] = CacheEntry{stamp, std::make_shared<const TRegistryTree>(tree)};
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
        return std::make_shared<const TRegistryTree>(u.tree);

    const QString path = RegistryFilePath();
    FileStamp stamp;
    if (!statFile(path, &stamp)) {
        if (errno == ENOENT || errno == ENOTDIR) {
            cache().erase(path);
            return std::make_shared<const TRegistryTree>();
        }
        fail(QStringLiteral("Cannot read the registry file"), path);
    }
    auto it = cache().find(path);
    if (it != cache().end() && it->second.stamp == stamp)
        return it->second.tree;

    QByteArray bytes;
    if (!readFile(path, &bytes, &stamp))
        return std::make_shared<const TRegistryTree>();
    auto tree = std::make_shared<const TRegistryTree>(ParseRegistryText(bytes, path));
    cache()[path] = CacheEntry{stamp, tree};
    return tree;
}

void Modify(const std::function<void(TRegistryTree&)>& change)
{
    std::lock_guard<std::recursive_mutex> guard(storeMutex());
    Update& u = update();
    if (u.depth > 0) {
        TRegistryTree work = u.tree;
        change(work);
        if (!(work == u.tree)) {
            u.tree = std::move(work);
            u.dirty = true;
        }
        return;
    }
    const QString path = RegistryFilePath();
    const int fd = lock(path);
    try {
        const TRegistryTree before = load(path);
        TRegistryTree work = before;
        change(work);
        if (!(work == before))
            store(path, work);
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
            u.tree = load(u.path);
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
    TRegistryTree tree = std::move(u.tree);
    u.tree = TRegistryTree();
    u.dirty = false;
    const int fd = u.lockFd;
    u.lockFd = -1;
    try {
        if (dirty)
            store(u.path, tree);
    } catch (...) {
        unlock(fd);
        storeMutex().unlock();
        throw;
    }
    unlock(fd);
    storeMutex().unlock();
}

} // namespace RegistryStore
