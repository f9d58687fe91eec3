#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TRegularFile::TRegularFile(const std::string& path)
{
    if (::stat(path.c_str(), &status_) != 0) {
        error_ = errno;
        return;
    }
    if (!S_ISREG(status_.st_mode)) {
        notAFile_ = true;
        return;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    // Another file may have been put in its place between the look and the opening.
    const bool looked = ::fstat(fd_, &status_) == 0;
    if (looked && S_ISREG(status_.st_mode))
        return;
    error_ = looked ? 0 : errno;
    notAFile_ = looked;
    ::close(fd_);
    fd_ = -1;
}

TRegularFile::~TRegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ssize_t TRegularFile::ReadAt(char* out, size_t size, off_t offset) const
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, out + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}
