/*
 * Gives tests small file systems of their own, one in memory and one FAT image mounted through
 * FUSE, plus helpers for error texts and file modes. Each constructor makes its folder and tries
 * to mount there; instead of throwing, it records the outcome in mounted_ and, on failure, a
 * reason in why_. The destructors use mounted_ to decide whether there is anything to unmount, so
 * a failed setup can be destroyed like a working one.
 */
#include "SmallDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace testsupport {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100644 gives
// 0644. A failed stat gives 0, the same as a file whose mode is 0000.
mode_t fileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

SmallDisk::SmallDisk(const QString& folder, int kilobytes) : folder_(folder)
{
    QDir().mkpath(folder);
    options_ = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
    mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options_.constData()) == 0;
    if (!mounted_)
        why_ = QString::fromLocal8Bit(std::strerror(errno));
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount out of the tree even while files on it are still open.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallDisk::setReadOnly(bool readOnly) const
{
    // The remount passes options_ again, so the size and mode stay those of the first mount.
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return mounted_ && ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", flags, options_.constData()) == 0;
}

bool SmallDisk::fill() const
{
    const int fd = ::open(QFile::encodeName(path(QStringLiteral(".filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    char block[512] = {};
    // A refused or short write moves on to half the size, 512, 256 and so on down to 1. A single
    // byte cannot be written in part, so errno then belongs to the refused write, and only ENOSPC
    // counts as full.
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

namespace {

// The file system type statfs gives a FUSE mount.
constexpr long FuseMagic = 0x65735546;

QString findTool(const char* name)
{
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!found.isEmpty())
        return found;
    // An ordinary user's PATH often leaves out the sbin folders.
    return QStandardPaths::findExecutable(QString::fromLatin1(name), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

} // namespace

FatDisk::FatDisk(const QString& folder, int megabytes) : folder_(folder), image_(folder + QStringLiteral(".img"))
{
    QDir().mkpath(folder);
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        why_ = QStringLiteral("/dev/fuse is missing");
        return;
    }
    const QString mkfs = findTool("mkfs.vfat");
    const QString fusefat = findTool("fusefat");
    if (mkfs.isEmpty() || fusefat.isEmpty()) {
        why_ = QStringLiteral("%1 is not installed").arg(mkfs.isEmpty() ? QStringLiteral("mkfs.vfat") : QStringLiteral("fusefat"));
        return;
    }
    QFile image(image_);
    // Widened before the shift: 2048 megabytes is already 2^31 bytes, more than an int holds.
    if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(megabytes) << 20)) {
        why_ = image.errorString();
        return;
    }
    image.close();
    QByteArray out;
    if (runProgram(mkfs, {image_}, &out) != 0) {
        why_ = QStringLiteral("mkfs.vfat: ") + QString::fromLocal8Bit(out).trimmed();
        return;
    }
    // The file system's own process stays after the command returns: its output goes to a file,
    // not to a pipe that closes under it.
    const QString log = image_ + QStringLiteral(".log");
    QProcess mount;
    mount.setStandardInputFile(QProcess::nullDevice());
    mount.setStandardOutputFile(log);
    mount.setStandardErrorFile(log, QIODevice::Append);
    mount.start(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image_, folder_});
    const bool started = mount.waitForFinished(-1) && mount.exitStatus() == QProcess::NormalExit
                         && mount.exitCode() == 0;
    if (!started) {
        why_ = QStringLiteral("fusefat: ") + QString::fromLocal8Bit(readFile(log)).trimmed();
        return;
    }
    // Exit code 0 alone is not taken as proof: the folder itself must now report a FUSE file
    // system.
    struct statfs fs {};
    mounted_ = ::statfs(QFile::encodeName(folder_).constData(), &fs) == 0 && fs.f_type == FuseMagic;
    if (!mounted_)
        why_ = QStringLiteral("fusefat mounted nothing on %1").arg(folder_);
}

FatDisk::~FatDisk()
{
    // Where umount2 is refused, as it is without the privilege to unmount, fusermount does the
    // same lazy unmount.
    if (mounted_ && ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH) != 0)
        runProgram(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), folder_});
    QFile::remove(image_);
    QFile::remove(image_ + QStringLiteral(".log"));
}

} // namespace testsupport
