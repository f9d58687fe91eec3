// Small file systems of the test's own: a tmpfs to make a disk full on purpose, and a FAT volume
// mounted as desktops mount sticks and shares.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace testsupport {

// The system's text for an error number, as the program's messages give it.
QString systemReason(int error);
// The permission bits of a file (links followed); 0 when there is no file.
mode_t fileMode(const QString& path);

// A tmpfs of a few kilobytes mounted on a fresh folder for one scope. Mounting needs the right
// to do so; without it mounted() is false and why() says what the system answered.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder, int kilobytes = 64);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    QString path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }
    // Fills the disk with a file of its own until not one more byte fits; false if it never filled.
    bool fill() const;
    // Mounts the disk again read-only, or writable, as "mount -o remount,ro" does; false if the
    // system refused.
    bool setReadOnly(bool readOnly) const;

private:
    QString folder_;
    QByteArray options_;
    bool mounted_ = false;
    QString why_;
};

// A FAT volume in an image file of the test's own, mounted through FUSE on a fresh folder for one
// scope (fusefat, writable), as desktops mount sticks and shares: it keeps no modes and no owners,
// and times in whole seconds. Needs /dev/fuse, mkfs.vfat and fusefat, and the right to mount;
// without them mounted() is false and why() says what is missing.
class FatDisk {
public:
    explicit FatDisk(const QString& folder, int megabytes = 8);
    ~FatDisk();
    FatDisk(const FatDisk&) = delete;
    FatDisk& operator=(const FatDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    QString path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }

private:
    QString folder_;
    QString image_;
    bool mounted_ = false;
    QString why_;
};

} // namespace testsupport

// Skips the test when no small disk could be mounted.
#define SKIP_WITHOUT_SMALL_DISK(disk)                                                                  \
    if (!(disk).mounted())                                                                             \
    GTEST_SKIP() << "cannot mount a small tmpfs to fill (" << (disk).why().toStdString()              \
                 << "); the full-disk behaviour is not tested here"

// Skips the test when no FAT volume could be mounted.
#define SKIP_WITHOUT_FAT_DISK(disk)                                                                    \
    if (!(disk).mounted())                                                                             \
    GTEST_SKIP() << "cannot mount a FAT volume through FUSE (" << (disk).why().toStdString()            \
                 << "); saving where the file system keeps no modes is not tested here"
