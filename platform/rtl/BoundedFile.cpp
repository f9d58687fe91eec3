/*
 * Reads regular files with pread(), within a bound, and records why an opening or a read was
 * refused. Constructors leave a refusal in refusal_ with fd_ at -1, and Require() turns it into an
 * exception. ReadAt() stays within the length seen at the opening, while ReadNext() advances next_
 * and notices a file that grew past the bound.
 */
#include "BoundedFile.h"

#include "SysUtils.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads up to `count` bytes at `offset` of `fd`, going on after interruptions and short reads:
// the bytes read, fewer only at the file's end; -1 with errno set on an error.
long long readFully(int fd, char* out, long long count, long long offset)
{
    long long done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, size_t(count - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

TBoundedFile::TBoundedFile(const std::string& path, long long maxBytes)
    : owned_(std::make_unique<TRegularFile>(path)), bound_(maxBytes), path_(path)
{
    fd_ = owned_->Descriptor();
    status_ = owned_->Status();
    refusal_ = owned_->Refusal();
}

TBoundedFile::TBoundedFile(int descriptor, long long maxBytes) : bound_(maxBytes)
{
    if (::fstat(descriptor, &status_) != 0)
        refusal_ = TFileRefusal::OfError(errno);
    else if (!S_ISREG(status_.st_mode))
        refusal_ = {TFileFault::NotAFile};
    else
        fd_ = descriptor;
}

TBoundedFile::~TBoundedFile() = default;

bool TBoundedFile::refuse(TFileRefusal refusal) const
{
    refusal_ = refusal;
    return false;
}

long long TBoundedFile::ReadAt(char* out, long long count, long long offset) const
{
    // With a length of 100, a bound of 80 and an offset of 70, a count of 50 is cut to 10.
    count = std::min(count, readable() - offset);
    if (!Opened() || offset < 0 || count <= 0)
        return 0;
    const long long done = readFully(fd_, out, count, offset);
    if (done < 0)
        refuse(TFileRefusal::OfError(errno));
    return done;
}

long long TBoundedFile::ReadNext(char* out, long long room)
{
    if (!Opened())
        return -1;
    // One byte past the bound tells a file that holds more.
    if (bound_ >= 0)
        room = std::min(room, bound_ + 1 - next_);
    const long long done = readFully(fd_, out, room, next_);
    if (done < 0)
        return refuse(TFileRefusal::OfError(errno)), -1;
    // With a bound of 100 and 100 bytes read, room is at most 1; a 101st byte takes next_ to 101
    // and is refused. A further call has no room and is refused again.
    next_ += done;
    if (bound_ >= 0 && next_ > bound_)
        return refuse({TFileFault::TooLong}), -1;
    return done;
}

int TBoundedFile::Release()
{
    if (!owned_)
        return -1;
    // From here Opened() is false, so this object reads no more.
    fd_ = -1;
    return owned_->Release();
}

void TBoundedFile::Require() const
{
    if (!Opened())
        raise();
}

void TBoundedFile::raise() const
{
    const UnicodeString name = QFile::decodeName(QByteArray::fromStdString(path_));
    const UnicodeString why = QString::fromStdString(RefusalSystemWords(refusal_));
    if (refusal_.Fault == TFileFault::TooLong)
        throw EInOutError(QStringLiteral("File \"%1\" is longer than %2 bytes").arg(name).arg(bound_), refusal_);
    // A file that is still open failed while being read, otherwise while being opened.
    const UnicodeString what = Opened() ? QStringLiteral("Cannot read file \"%1\": %2") : QStringLiteral("Cannot open file \"%1\": %2");
    throw EInOutError(what.arg(name, why), refusal_);
}
