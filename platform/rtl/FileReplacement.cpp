#include "FileReplacement.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool readLink(const std::string& path, std::string* link)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            *link = buffer;
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The file a path stands for: symbolic links followed one by one, so that a link to a file not
// yet there yields the path the new file gets. False with errno set on failure.
bool followLinks(const std::string& path, std::string* target)
{
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return false;
            *target = current;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            *target = current;
            return true;
        }
        std::string link;
        if (!readLink(current, &link))
            return false;
        current = !link.empty() && link.front() == '/' ? link : folderOf(current) + '/' + link;
    }
    errno = ELOOP;
    return false;
}

// What stands in the way of replacing the file `path` stands for: 0 when nothing does, else the
// error number. *target receives the real file, *old and *exists what is there now.
int checkTarget(const std::string& path, TFileReplacement::TReadOnly readOnly, std::string* target,
                struct stat* old, bool* exists)
{
    if (path.empty())
        return ENOENT;
    if (!followLinks(path, target))
        return errno;
    *exists = ::stat(target->c_str(), old) == 0;
    if (*exists && S_ISDIR(old->st_mode))
        return EISDIR;
    // Decided from the mode bits, not access(): a process with every right would otherwise
    // replace what the user marked read-only.
    if (*exists && readOnly == TFileReplacement::TReadOnly::Refuse && (old->st_mode & S_IWUSR) == 0)
        return EACCES;
    return 0;
}

} // namespace

bool WriteAllBytes(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

TFileReplacement::TFileReplacement(std::string path, TReadOnly readOnly)
    : path_(std::move(path)), readOnly_(readOnly)
{
}

TFileReplacement::~TFileReplacement()
{
    Discard();
}

void TFileReplacement::SetMode(mode_t mode)
{
    modeGiven_ = true;
    mode_ = mode & 07777;
}

bool TFileReplacement::fail(TStep step, int error)
{
    reason_ = std::strerror(error);
    failedStep_ = step;
    Discard();
    return false;
}

void TFileReplacement::Discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool TFileReplacement::Open()
{
    Discard();
    finished_ = false;
    written_ = 0;
    struct stat old {};
    bool exists = false;
    if (const int error = checkTarget(path_, readOnly_, &target_, &old, &exists))
        return fail(TStep::Create, error);

    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        temporary_ = target_ + ".~" + std::to_string(::getpid()) + '-' + std::to_string(serial++);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        return fail(TStep::Create, error);
    }
    // Created with the mode a new file gets (the umask applies); the old file's mode or the one
    // asked for is given before a byte is written.
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)!::fchown(fd_, old.st_uid, old.st_gid);  // fails, harmlessly, unless privileged
    if ((exists || modeGiven_) && ::fchmod(fd_, modeGiven_ ? mode_ : old.st_mode & 07777) != 0)
        return fail(TStep::Create, errno);
    return true;
}

bool TFileReplacement::Write(const char* data, size_t size)
{
    if (fd_ < 0 || finished_)
        return fail(TStep::Write, EBADF);
    if (!WriteAllBytes(fd_, data, size))
        return fail(TStep::Write, errno);
    written_ += size;
    return true;
}

bool TFileReplacement::Finish(bool sync)
{
    if (fd_ < 0 || finished_)
        return fail(TStep::Write, EBADF);
    if (sync && ::fsync(fd_) != 0)
        return fail(TStep::Write, errno);
    // A file system can take a write and still keep less than it was given.
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return fail(TStep::Write, errno);
    if (static_cast<unsigned long long>(st.st_size) != written_)
        return fail(TStep::Write, ENOSPC);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        return fail(TStep::Write, errno);
    finished_ = true;
    return true;
}

bool TFileReplacement::Commit(bool syncFolder)
{
    if (!finished_ && !Finish(true))
        return false;
    if (temporary_.empty())
        return fail(TStep::Write, EBADF);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail(TStep::Write, errno);
    temporary_.clear();
    finished_ = false;
    if (syncFolder) {
        // The new name reaches the disk with the folder; the file is in place whatever this gives.
        const int fd = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            (void)::fsync(fd);
            ::close(fd);
        }
    }
    return true;
}

bool CanReplaceFile(const std::string& path, std::string* reason)
{
    std::string target;
    struct stat old {};
    bool exists = false;
    const int error = checkTarget(path, TFileReplacement::TReadOnly::Refuse, &target, &old, &exists);
    if (error && reason)
        *reason = std::strerror(error);
    return error == 0;
}

bool ReplaceFileContents(const std::string& path, const char* data, size_t size, std::string* reason)
{
    TFileReplacement file(path);
    if (file.Open() && file.Write(data, size) && file.Commit())
        return true;
    if (reason)
        *reason = file.Reason();
    return false;
}
