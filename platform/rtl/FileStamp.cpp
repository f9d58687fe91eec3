#include "FileStamp.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor when it goes.
struct OpenedFile {
    int fd;
    ~OpenedFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads up to `size` bytes at the file's position, going on after interruptions; -1 on error.
ssize_t readSome(int fd, char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

TFileStamp TFileStamp::OfBytes(const QByteArray& bytes)
{
    TFileStamp stamp;
    stamp.Known = true;
    stamp.Bytes = bytes;
    return stamp;
}

TFileStamp::TState TFileStamp::StateOf(const UnicodeString& path) const
{
    if (path.isEmpty())
        return TState::Missing;
    const QByteArray native = QFile::encodeName(path);
    // Looked at before it is opened: opening a pipe waits for a writer, and opening a device
    // may set it going.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return TState::Missing;
    if (!S_ISREG(st.st_mode))
        return TState::NotAFile;
    // Not blocking, should a pipe have been put there since.
    const OpenedFile file{::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0)
        return TState::Missing;
    if (!S_ISREG(st.st_mode))
        return TState::NotAFile;
    if (st.st_size != Bytes.size())
        return TState::Changed;
    constexpr size_t chunk = 1 << 16;
    QByteArray buffer(qsizetype(chunk), Qt::Uninitialized);
    for (qsizetype at = 0; at < Bytes.size(); at += qsizetype(chunk)) {
        const size_t want = std::min(chunk, size_t(Bytes.size() - at));
        const ssize_t got = readSome(file.fd, buffer.data(), want);
        if (got < 0)
            return TState::Missing;
        // A file that shrank while it was read is another one.
        if (size_t(got) != want || std::memcmp(buffer.constData(), Bytes.constData() + at, want) != 0)
            return TState::Changed;
    }
    // And so is one that grew.
    char more = 0;
    const ssize_t extra = readSome(file.fd, &more, 1);
    if (extra < 0)
        return TState::Missing;
    return extra == 0 ? TState::Same : TState::Changed;
}
