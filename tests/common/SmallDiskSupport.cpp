#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

mode_t fileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

SmallDisk::SmallDisk(const QString& folder, int kilobytes) : folder_(folder)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
    mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    if (!mounted_)
        why_ = QString::fromLocal8Bit(std::strerror(errno));
}

SmallDisk::~SmallDisk()
{
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallDisk::fill() const
{
    const int fd = ::open(QFile::encodeName(path(QStringLiteral(".filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    char block[512] = {};
    bool full = false;
    // Large pieces first, then single bytes, until the disk refuses even one.
    for (size_t size = sizeof block; size > 0 && !full; size /= 2) {
        while (::write(fd, block, size) == static_cast<ssize_t>(size)) {
        }
        full = size == 1 && errno == ENOSPC;
    }
    ::close(fd);
    return full;
}

} // namespace testsupport
