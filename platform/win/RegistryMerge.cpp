#include "RegistryMerge.h"

#include "RegistryStore.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The export that cannot be read, with the system's reason.
[[noreturn]] void cannotRead(const UnicodeString& path, int error)
{
    TRegistryFailure failure;
    failure.Fault = TRegistryFault::System;
    failure.Path = path;
    failure.Reason = QString::fromLocal8Bit(std::strerror(error));
    throw ERegistryException(QStringLiteral("%1: %2").arg(path, failure.Reason), failure);
}

} // namespace

int MergeRegistryExport(const QByteArray& bytes, const UnicodeString& sourceName, QStringList* leftOut,
                        std::vector<TRegistryKeyLeftOut>* keysLeftOut)
{
    const TRegistryTree incoming = ParseRegistryText(bytes, sourceName, leftOut, keysLeftOut);
    int values = 0;
    RegistryStore::Modify([&](TRegistryTree& tree) { values = MergeRegistryTree(tree, incoming); });
    return values;
}

int MergeRegistryFile(const UnicodeString& path, QStringList* leftOut, std::vector<TRegistryKeyLeftOut>* keysLeftOut)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        cannotRead(path, errno);
    QByteArray bytes;
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            cannotRead(path, error);
        }
        if (n == 0)
            break;
        bytes.append(block, n);
    }
    ::close(fd);
    return MergeRegistryExport(bytes, path, leftOut, keysLeftOut);
}
