#include "RegistryFileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void tooLarge(const UnicodeString& sourceName, qint64 size)
{
    TRegistryFailure failure;
    failure.Fault = TRegistryFault::TooLarge;
    failure.Path = sourceName;
    failure.Size = size;
    throw ERegistryException(QStringLiteral("Registry file '%1' is too large: %2 bytes, more than the %3 a settings file may hold")
                                 .arg(sourceName)
                                 .arg(size)
                                 .arg(MaxRegistryFileBytes),
                             failure);
}

} // namespace

void ThrowRegistryFileUnread(const UnicodeString& sourceName, int error)
{
    TRegistryFailure failure;
    failure.Fault = TRegistryFault::System;
    failure.Path = sourceName;
    failure.Reason = QString::fromLocal8Bit(std::strerror(error));
    throw ERegistryException(QStringLiteral("Cannot read the registry file '%1': %2").arg(sourceName, failure.Reason), failure);
}

TRegistryTree ReadRegistryFile(int fd, const UnicodeString& sourceName, QStringList* leftOut,
                               std::vector<TRegistryKeyLeftOut>* keysLeftOut)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        ThrowRegistryFileUnread(sourceName, errno);
    if (st.st_size > MaxRegistryFileBytes)
        tooLarge(sourceName, st.st_size);
    qint64 done = 0;
    const TRegistryByteSource read = [&](char* into, qsizetype room) -> qsizetype {
        // One byte past the bound tells a file that grew beyond it.
        room = qsizetype(std::min<qint64>(room, MaxRegistryFileBytes + 1 - done));
        for (;;) {
            const ssize_t n = ::pread(fd, into, size_t(room), off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ThrowRegistryFileUnread(sourceName, errno);
            done += n;
            if (done > MaxRegistryFileBytes)
                tooLarge(sourceName, std::max<qint64>(done, st.st_size));
            return qsizetype(n);
        }
    };
    return ParseRegistryText(read, sourceName, leftOut, keysLeftOut);
}
