#include "FileParts.h"

#include "SysUtils.h"

#include <QFile>

#include <algorithm>
#include <cstring>

TFileParts::TFileParts(const UnicodeString& path) : path_(path), file_(QFile::encodeName(path).toStdString())
{
    if (!file_.Opened())
        throw EInOutError(QStringLiteral("Cannot open file \"%1\"").arg(path));
}

qint64 TFileParts::Size() const
{
    return std::max<qint64>(0, qint64(file_.Status().st_size));
}

QByteArray TFileParts::Read(qint64 offset, qint64 count) const
{
    // No more is allocated than the file held at its opening; what it has grown by since is not read.
    count = std::min(count, Size() - offset);
    if (offset < 0 || count <= 0)
        return QByteArray();
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    const ssize_t done = file_.ReadAt(bytes.data(), size_t(count), off_t(offset));
    if (done < 0)
        throw EInOutError(QStringLiteral("Cannot read file \"%1\": %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno))));
    bytes.truncate(qsizetype(done));
    return bytes;
}
