#include "FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// The device and inode of what `path` leads to, links followed; false when nothing stands there.
bool identityOf(const QByteArray& path, struct stat* st)
{
    return ::stat(path.constData(), st) == 0;
}

bool sameIdentity(const QByteArray& one, const QByteArray& other)
{
    struct stat a {}, b {};
    return identityOf(one, &a) && identityOf(other, &b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder a path's last name stands in, and that name.
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArray(".");
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace

bool SameFile(const UnicodeString& one, const UnicodeString& other)
{
    return sameIdentity(QFile::encodeName(one), QFile::encodeName(other));
}

bool SameFolderEntry(const UnicodeString& one, const UnicodeString& other)
{
    if (one == other)
        return true;
    const QByteArray a = QFile::encodeName(one), b = QFile::encodeName(other);
    return !nameOf(a).isEmpty() && nameOf(a) == nameOf(b) && sameIdentity(folderOf(a), folderOf(b));
}
