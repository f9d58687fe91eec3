#include "RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {

// Every real opening of what another program may have changed: a pipe opened so cannot wait for
// its writer, and a terminal never becomes the process's own.
constexpr int kNeverActs = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

} // namespace

TRegularFile::TRegularFile(const std::string& path)
{
    open(AT_FDCWD, path, O_RDONLY, 0);
}

TRegularFile::TRegularFile(int folder, const std::string& name, int flags, mode_t mode)
{
    open(folder, name, flags, mode);
}

TRegularFile::~TRegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

TFileRefusal TRegularFile::Refusal() const
{
    if (notAFile_)
        return {TFileFault::NotAFile};
    return TFileRefusal::OfError(error_);
}

int TRegularFile::Release()
{
    return std::exchange(fd_, -1);
}

void TRegularFile::open(int folder, const std::string& name, int flags, mode_t mode)
{
    flags &= O_ACCMODE | O_NOFOLLOW | O_CREAT;
    const int handle = ::openat(folder, name.c_str(), O_PATH | O_CLOEXEC | (flags & O_NOFOLLOW));
    if (handle < 0) {
        // Nothing there to look at: a new file is made (or, should something have been put
        // there meanwhile, that is opened so that it cannot act, and refused).
        if (errno == ENOENT && (flags & O_CREAT))
            openDirectly(folder, name, flags, mode);
        else
            error_ = errno;
        return;
    }
    if (::fstat(handle, &status_) != 0) {
        error_ = errno;
    } else if (S_ISLNK(status_.st_mode)) {
        error_ = ELOOP;  // a link where none is followed, as the system answers for it
    } else if (!S_ISREG(status_.st_mode)) {
        notAFile_ = true;
    } else if (!openLookedAt(handle, flags & O_ACCMODE) && error_ == ENOENT) {
        // No /proc to reach the handle's file through: the name is opened again, so that a
        // device put there since the look is opened (not waiting, no terminal) and let go.
        error_ = 0;
        openDirectly(folder, name, flags & ~O_CREAT, mode);
    }
    ::close(handle);
}

bool TRegularFile::openLookedAt(int handle, int access)
{
    char path[48];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", handle);
    // The very file the handle holds, whatever its name names now; a file keeps its kind.
    fd_ = ::open(path, access | kNeverActs);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    // Reached through the handle, the file is not looked up again as an opening by name is, when
    // a network file system checks it afresh (close-to-open): it is asked now, so that what
    // another machine wrote since is read rather than what this one cached.
    struct statx fresh {};
    (void)::statx(fd_, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &fresh);
    if (::fstat(fd_, &status_) != 0) {
        error_ = errno;
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

bool TRegularFile::openDirectly(int folder, const std::string& name, int flags, mode_t mode)
{
    fd_ = ::openat(folder, name.c_str(), flags | kNeverActs, mode);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    return keepIfRegular();
}

bool TRegularFile::keepIfRegular()
{
    // Another file may have been put in its place between the look and the opening.
    const bool looked = ::fstat(fd_, &status_) == 0;
    if (looked && S_ISREG(status_.st_mode))
        return true;
    error_ = looked ? 0 : errno;
    notAFile_ = looked;
    ::close(fd_);
    fd_ = -1;
    return false;
}
