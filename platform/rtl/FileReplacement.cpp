#include "FileReplacement.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// errno-like code for a link that the rule for links in shared folders refuses.
constexpr int kLinkRefused = -1;

const char* refusedLinkReason()
{
    return "Permission denied: a link made by another user in a shared folder is not followed";
}

std::string reasonOf(int error)
{
    return error == kLinkRefused ? refusedLinkReason() : std::strerror(error);
}

// The kernel's rule for links in folders every user may write that only their owners may empty
// (sticky, like /tmp): such a link is followed only when it is the user's own or the folder
// owner's. Decided here too, since the program resolves links itself and the system may have
// the rule switched off.
bool mayFollow(const struct stat& link, const std::string& folder)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0)
        return false;
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == dir.st_uid;
}

// The file a path stands for, each symbolic link on the way followed one by one under the rule
// above, so that a link to a file not yet there yields the path the new file gets. The last
// name is taken as it is, link or not, unless `followLast`. 0, or the error number (or
// kLinkRefused).
int resolvePath(const std::string& path, bool followLast, std::string* target)
{
    std::string resolved;  // the real folder reached so far, "" for the root
    std::vector<std::string> rest;  // the names still to walk, the next one last
    auto pushNames = [&rest](const std::string& text) {
        std::vector<std::string> names;
        size_t begin = 0;
        while (begin <= text.size()) {
            size_t end = text.find('/', begin);
            if (end == std::string::npos)
                end = text.size();
            if (end > begin)
                names.push_back(text.substr(begin, end - begin));
            begin = end + 1;
        }
        rest.insert(rest.end(), names.rbegin(), names.rend());
    };
    if (path.empty() || path.front() != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd)
            return errno;
        resolved = cwd;
        std::free(cwd);
        if (resolved == "/")
            resolved.clear();
    }
    pushNames(path);
    int links = 0;
    while (!rest.empty()) {
        const std::string name = rest.back();
        rest.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            resolved.resize(resolved.empty() ? 0 : resolved.find_last_of('/'));
            continue;
        }
        const std::string next = resolved + '/' + name;
        const bool last = rest.empty();
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0) {
            if (errno != ENOENT || !last)
                return errno;
            resolved = next;
            break;
        }
        if (!S_ISLNK(st.st_mode) || (last && !followLast)) {
            if (!last && !S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode))
                return ENOTDIR;
            resolved = next;
            continue;
        }
        if (++links > kMaxLinks)
            return ELOOP;
        if (!mayFollow(st, resolved.empty() ? "/" : resolved))
            return kLinkRefused;
        std::string link;
        if (!readLink(next, &link))
            return errno;
        if (!link.empty() && link.front() == '/')
            resolved.clear();
        pushNames(link);
    }
    *target = resolved.empty() ? "/" : resolved;
    return 0;
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The bytes of a name kept in its temporaries' names: enough to tell whose they are in a
// listing, short enough that the temporary of any name the file system takes fits its limit.
constexpr size_t kKeptNameBytes = 48;

// The start of the names of a file's temporaries, "<name>.~<hash>-", to which "<pid>-<n>" is
// added: at most the first bytes of the name (never half a character) and a hash of the whole
// name, so that the temporaries of two long names with the same start stay apart.
std::string temporaryStem(const std::string& name)
{
    size_t keep = std::min(name.size(), kKeptNameBytes);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    unsigned long long hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    static const char digits[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        hex[static_cast<size_t>(i)] = digits[hash & 0xF];
    return name.substr(0, keep) + ".~" + hex + '-';
}

// The process number of a temporary named `entry` of the file whose temporaries start with
// `stem`, the rest being "<pid>-<n>"; 0 when the entry is no such temporary.
long temporaryOwner(const std::string& entry, const std::string& stem)
{
    if (entry.size() <= stem.size() || entry.compare(0, stem.size(), stem) != 0)
        return 0;
    const std::string rest = entry.substr(stem.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size() || dash > 10)
        return 0;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9'))
            return 0;
    return std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
}

// What stands in the way of replacing the file `path` stands for: 0 when nothing does, else the
// error number. *target receives the real file, *old and *exists what is there now.
int checkTarget(const std::string& path, TFileReplacement::TReadOnly readOnly, TFileReplacement::TTarget kind,
                std::string* target, struct stat* old, bool* exists)
{
    if (path.empty())
        return ENOENT;
    if (const int error = resolvePath(path, kind == TFileReplacement::TTarget::Named, target))
        return error;
    *exists = ::lstat(target->c_str(), old) == 0;
    // A link where the program keeps a file of its own is replaced by the file, not followed.
    if (*exists && S_ISLNK(old->st_mode)) {
        *exists = false;
        return 0;
    }
    if (*exists && S_ISDIR(old->st_mode))
        return EISDIR;
    if (!*exists)
        return 0;
    // Decided from the mode bits, not access(): a process with every right would otherwise
    // replace what the user marked read-only.
    if (readOnly == TFileReplacement::TReadOnly::Refuse && (old->st_mode & S_IWUSR) == 0)
        return EACCES;
    // Another user's file that this user may not write is not taken over, even where the
    // folder would let the rename through.
    if (old->st_uid != ::geteuid() && ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)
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

TFileReplacement::TFileReplacement(std::string path, TReadOnly readOnly, TTarget kind)
    : path_(std::move(path)), readOnly_(readOnly), kind_(kind)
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
    reason_ = reasonOf(error);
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
    if (const int error = checkTarget(path_, readOnly_, kind_, &target_, &old, &exists))
        return fail(TStep::Create, error);

    static std::atomic<unsigned> serial{0};
    const std::string stem = folderOf(target_) + '/' + temporaryStem(nameOf(target_));
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        temporary_ = stem + std::to_string(::getpid()) + '-' + std::to_string(serial++);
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
    const int error = checkTarget(path, TFileReplacement::TReadOnly::Refuse, TFileReplacement::TTarget::Named,
                                  &target, &old, &exists);
    if (error && reason)
        *reason = reasonOf(error);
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

int RemoveLeftoverTemporaries(const std::string& path, TFileReplacement::TTarget kind)
{
    std::string target;
    if (path.empty() || resolvePath(path, kind == TFileReplacement::TTarget::Named, &target) != 0)
        return 0;
    const std::string name = nameOf(target);
    // Today's names and those of earlier versions, "<name>.~<pid>-<n>".
    const std::string stems[] = {temporaryStem(name), name + ".~"};
    const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return 0;
    DIR* dir = ::fdopendir(folder);
    if (!dir) {
        ::close(folder);
        return 0;
    }
    int removed = 0;
    const uid_t me = ::geteuid();
    const long self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        long pid = 0;
        for (const std::string& stem : stems)
            if (!pid)
                pid = temporaryOwner(entry->d_name, stem);
        // A temporary of a process still running may be one it is writing now.
        if (pid <= 0 || pid == self || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != me)
            continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}
