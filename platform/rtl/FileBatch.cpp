#include "FileBatch.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

TFileBatch::~TFileBatch()
{
    discard();
}

void TFileBatch::discard()
{
    for (const Entry& e : entries_)
        ::unlink(e.temporary.constData());
    entries_.clear();
}

void TFileBatch::Add(const UnicodeString& fileName, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(fileName);
    // The name of a folder is refused here: renaming over it would fail only at commit.
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        discard();
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(EISDIR))));
    }
    // Created exclusively under a fresh name with the mode a new file gets (the umask applies),
    // then given the older file's mode so replacing a file keeps its permissions.
    static std::atomic<unsigned> serial{0};
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = target + ".~" + QByteArray::number(::getpid()) + '-' + QByteArray::number(serial++);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const QString reason = lastError();
        discard();
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
    }
    entries_.push_back({fileName, temporary});
    const bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && writeAll(fd, bytes.constData(), bytes.size());
    const QString reason = ok ? QString() : lastError();
    if (::close(fd) != 0 || !ok) {
        const QString why = ok ? lastError() : reason;
        discard();
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, why));
    }
}

void TFileBatch::Commit()
{
    // One sync per file system the lot touches: the folders' file systems hold every temporary.
    std::set<QByteArray> folders;
    for (const Entry& e : entries_)
        folders.insert(QFile::encodeName(QFileInfo(e.target).absolutePath()));
    for (const QByteArray& folder : folders) {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::syncfs(fd) == 0;
        const QString reason = ok ? QString() : lastError();
        if (fd >= 0)
            ::close(fd);
        if (!ok) {
            const QString name = entries_.empty() ? QString() : entries_.front().target;
            discard();
            throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(name, reason));
        }
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (::rename(entries_[i].temporary.constData(), QFile::encodeName(entries_[i].target).constData()) != 0) {
            const QString reason = lastError();
            const UnicodeString name = entries_[i].target;
            entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i));
            discard();
            throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(name, reason));
        }
    }
    entries_.clear();
}
