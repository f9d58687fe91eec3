#include "Streams.h"

#include "RegularFile.h"
#include "StartHeap.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// -- TStream ---------------------------------------------------------------------------------

std::int64_t TStream::Size()
{
    const std::int64_t pos = Seek(0, soCurrent);
    const std::int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(std::int64_t)
{
    throw EStreamError(QStringLiteral("Stream size cannot be changed"));
}

void TStream::ReadBuffer(void* buffer, int count)
{
    if (count < 0 || Read(buffer, count) != count)
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, int count)
{
    if (count < 0 || Write(buffer, count) != count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count)
{
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    const std::int64_t total = count;
    std::vector<char> buffer(static_cast<size_t>(std::min<std::int64_t>(std::max<std::int64_t>(count, 1), 61440)));
    while (count > 0) {
        const int n = static_cast<int>(std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer.size())));
        source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        count -= n;
    }
    return total;
}

// -- TMemoryStream ---------------------------------------------------------------------------

namespace {

// From this room on a stream's buffer is mapped in large pages when it grows.
constexpr size_t LargeStreamBytes = size_t(4) << 20;

} // namespace

void TMemoryStream::FreeBytes::operator()(char* bytes) const
{
    std::free(bytes);
}

void TMemoryStream::reserve(size_t bytes)
{
    if (bytes <= capacity_)
        return;
    // Twice the room, as a vector grows, but without clearing it first: a stream of stored pages
    // is written once, and clearing megabytes only to copy over them cost as much as the copy.
    const size_t capacity = std::max(bytes, 2 * capacity_);
    char* grown = static_cast<char*>(std::realloc(data_.get(), capacity));
    if (!grown)
        throw std::bad_alloc();
    (void)data_.release();
    data_.reset(grown);
    capacity_ = capacity;
    // A large stream is mapped in large pages at once rather than faulted in page by page.
    if (capacity >= LargeStreamBytes)
        MapLargePages(grown, capacity);
}

void TMemoryStream::grow(size_t newSize)
{
    reserve(newSize);
    if (newSize > size_)
        std::memset(data_.get() + size_, 0, newSize - size_);
    size_ = newSize;
}

int TMemoryStream::Read(void* buffer, int count)
{
    const std::int64_t size = Size();
    if (count <= 0 || pos_ >= size)
        return 0;
    const int n = static_cast<int>(std::min<std::int64_t>(count, size - pos_));
    std::memcpy(buffer, data_.get() + pos_, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

int TMemoryStream::Write(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    const auto at = static_cast<size_t>(pos_);
    const size_t end = at + static_cast<size_t>(count);
    if (end > size_) {
        // Bytes skipped by a seek past the end read as zeros; the rest is written over at once.
        reserve(end);
        if (at > size_)
            std::memset(data_.get() + size_, 0, at - size_);
        size_ = end;
    }
    std::memcpy(data_.get() + at, buffer, static_cast<size_t>(count));
    pos_ = static_cast<std::int64_t>(end);
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, int origin)
{
    std::int64_t base = origin == soCurrent ? pos_ : origin == soEnd ? Size() : 0;
    const std::int64_t target = base + offset;
    if (target < 0)
        throw EStreamError(QStringLiteral("Seek before the start of the stream"));
    pos_ = target;
    return pos_;
}

void TMemoryStream::SetSize(std::int64_t newSize)
{
    if (newSize < 0)
        throw EStreamError(QStringLiteral("Invalid stream size"));
    const auto size = static_cast<size_t>(newSize);
    if (size > size_)
        grow(size);
    else
        size_ = size;
    pos_ = std::min(pos_, newSize);
}

void TMemoryStream::Clear()
{
    data_.reset();
    size_ = 0;
    capacity_ = 0;
    pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream)
{
    stream->SetPosition(0);
    const std::int64_t size = stream->Size();
    TMemoryStream bytes;
    bytes.reserve(static_cast<size_t>(size));
    std::int64_t done = 0;
    while (done < size) {
        const int n = static_cast<int>(std::min<std::int64_t>(size - done, 1 << 30));
        stream->ReadBuffer(bytes.data_.get() + done, n);
        done += n;
    }
    bytes.size_ = static_cast<size_t>(size);
    data_ = std::move(bytes.data_);
    size_ = bytes.size_;
    capacity_ = bytes.capacity_;
    pos_ = 0;
}

namespace {

// Bytes a file stream's window reads at once: the header, and the fields of the records of several
// pages of text, which lie a few kilobytes apart. No more than the system reads ahead of a read
// anyway; four kilobytes took a read a page and made loading a page file a third slower.
constexpr std::int64_t WindowBytes = 65536;

} // namespace

int TBoundedFileStream::Read(void* buffer, int count)
{
    const std::int64_t want = std::min<std::int64_t>(std::max(count, 0), size_ - pos_);
    if (want <= 0)
        return 0;
    const std::int64_t windowEnd = windowStart_ + std::int64_t(window_.size());
    if (pos_ < windowStart_ || pos_ + want > windowEnd) {
        window_.resize(size_t(std::min(std::max(want, WindowBytes), size_ - pos_)));
        const long long n = file_.ReadAt(window_.data(), (long long)(window_.size()), pos_);
        if (n < 0)
            throw EReadError(QString::fromStdString(RefusalSystemWords(file_.Refusal())), file_.Refusal().Error);
        window_.resize(size_t(n));
        windowStart_ = pos_;
    }
    const std::int64_t n = std::min<std::int64_t>(want, windowStart_ + std::int64_t(window_.size()) - pos_);
    std::memcpy(buffer, window_.data() + (pos_ - windowStart_), size_t(n));
    pos_ += n;
    return int(n);
}

int TBoundedFileStream::Write(const void*, int)
{
    return 0;
}

std::int64_t TBoundedFileStream::Seek(std::int64_t offset, int origin)
{
    const std::int64_t base = origin == soCurrent ? pos_ : origin == soEnd ? size_ : 0;
    if (base + offset < 0)
        throw EStreamError(QStringLiteral("Seek before the start of the stream"));
    pos_ = base + offset;
    return pos_;
}

void TMemoryStream::LoadFromFile(const UnicodeString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TMemoryStream::SaveToStream(TStream* stream)
{
    std::int64_t done = 0;
    const std::int64_t size = Size();
    while (done < size) {
        const int n = static_cast<int>(std::min<std::int64_t>(size - done, 1 << 30));
        stream->WriteBuffer(data_.get() + done, n);
        done += n;
    }
}

void TMemoryStream::SaveToFile(const UnicodeString& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

QByteArray TMemoryStream::Bytes() const
{
    return QByteArray(data_.get(), static_cast<qsizetype>(size_));
}

// -- THandleStream ---------------------------------------------------------------------------

THandleStream::~THandleStream()
{
    if (owns_ && handle_ >= 0)
        ::close(handle_);
}

int THandleStream::Read(void* buffer, int count)
{
    int done = 0;
    while (done < count) {
        const ssize_t n = ::read(handle_, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<int>(n);
    }
    return done;
}

int THandleStream::Write(const void* buffer, int count)
{
    int done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle_, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<int>(n);
    }
    return done;
}

std::int64_t THandleStream::Seek(std::int64_t offset, int origin)
{
    const int whence = origin == soCurrent ? SEEK_CUR : origin == soEnd ? SEEK_END : SEEK_SET;
    const off_t pos = ::lseek(handle_, static_cast<off_t>(offset), whence);
    if (pos < 0)
        throw EStreamError(QStringLiteral("Seek error: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return pos;
}

void THandleStream::SetSize(std::int64_t newSize)
{
    if (newSize < 0 || ::ftruncate(handle_, static_cast<off_t>(newSize)) != 0)
        throw EStreamError(QStringLiteral("Stream size cannot be changed"));
    if (Position() > newSize)
        Seek(newSize, soBeginning);
}

// -- TFileStream -----------------------------------------------------------------------------

namespace {

// The advisory lock that stands for a share mode: deny-write lets other readers in, the
// others keep every other stream out. Writers without a share mode take no lock.
int lockFor(unsigned share)
{
    switch (share) {
    case fmShareDenyWrite:
        return LOCK_SH;
    case fmShareExclusive:
    case fmShareDenyRead:
        return LOCK_EX;
    default:
        return 0;
    }
}

} // namespace

TFileStream::TFileStream(const UnicodeString& fileName, unsigned mode) : fileName_(fileName)
{
    const bool create = (mode & 0xFF00) == fmCreate;
    const unsigned access = mode & 0x3;
    const unsigned share = mode & 0xF0;
    int flags = 0;
    if (create)
        flags |= O_RDWR | O_CREAT;
    else if (access == fmOpenWrite)
        flags |= O_WRONLY;
    else if (access == fmOpenReadWrite)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;

    auto fail = [&](const QString& reason) -> void {
        const QString text = create ? QStringLiteral("Cannot create file \"%1\". %2")
                                    : QStringLiteral("Cannot open file \"%1\". %2");
        if (create)
            throw EFCreateError(text.arg(fileName, reason));
        throw EFOpenError(text.arg(fileName, reason));
    };

    // Only a regular file: a pipe or a device put under the name is refused, never opened.
    TRegularFile file(AT_FDCWD, QFile::encodeName(fileName).toStdString(), flags, 0666);
    if (file.NotAFile())
        fail(S_ISDIR(file.Status().st_mode)
                 ? QString::fromLocal8Bit(std::strerror(EISDIR))
                 : QStringLiteral("Not a regular file: a named pipe, a device or a socket stands there"));
    if (!file.Opened())
        fail(QString::fromLocal8Bit(std::strerror(file.Error())));
    const int fd = file.Release();
    // Lock before truncating, so that creating over a file another stream holds destroys nothing.
    // A writer is refused while another stream denies writing; one that denies writing to
    // others holds the lock exclusively, since it writes itself.
    const bool writer = create || access != fmOpenRead;
    int lock = lockFor(share);
    if (writer && lock == LOCK_SH)
        lock = LOCK_EX;
    const bool probeOnly = writer && lock == 0;
    if (probeOnly)
        lock = LOCK_EX;
    if (lock != 0 && ::flock(fd, lock | LOCK_NB) != 0) {
        ::close(fd);
        fail(QStringLiteral("The file is in use by another process"));
    }
    if (probeOnly)
        ::flock(fd, LOCK_UN);
    if (create && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        fail(QString::fromLocal8Bit(std::strerror(err)));
    }
    handle_ = fd;
    owns_ = true;
}
