#include "FileReplacement.h"

#include "FileRefusal.h"
#include "RegularFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

// How often the walk looks again at a folder that changed between two looks at it (a folder
// swapped for a link and back) before it gives up.
constexpr int kMaxLooksAgain = 100;

std::function<void(TReplacementStep, const std::string&)>& stepHook()
{
    static std::function<void(TReplacementStep, const std::string&)> hook;
    return hook;
}

void passStep(TReplacementStep step, const std::string& target)
{
    if (const auto& hook = stepHook())
        hook(step, target);
}

bool readLinkAt(int folder, const std::string& name, std::string* link)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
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

// The kernel's rule for links in folders every user may write that only their owners may empty
// (sticky, like /tmp): such a link is followed only when it is the user's own or the folder
// owner's. Decided here too, since the program resolves links itself and the system may have
// the rule switched off.
bool mayFollow(const struct stat& link, int folder)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat dir {};
    if (::fstat(folder, &dir) != 0)
        return false;
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == dir.st_uid;
}

// Adds the names of a path to the names still to walk, the next one last.
void pushNames(std::vector<std::string>& rest, const std::string& text)
{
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
}

// The bytes of a name kept in its temporaries' names: enough to tell whose they are in a
// listing, short enough that the temporary of any name the file system takes fits its limit.
constexpr size_t kKeptNameBytes = 48;

// The start of the names of a file's temporaries, "<name>.~<hash>", after which comes "_" and
// "<pid>-<n>": at most the first bytes of the name (never half a character) and a hash of the
// whole name, so that the temporaries of two long names with the same start stay apart. Earlier
// versions, whose writers held no lock on their temporaries, put "-" where "_" stands now.
std::string temporaryBase(const std::string& name)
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
    return name.substr(0, keep) + ".~" + hex;
}

// The start of the names of the temporaries that writers hold while they exist.
std::string temporaryStem(const std::string& name)
{
    return temporaryBase(name) + '_';
}

// A new temporary's name for a file whose temporaries start with `stem`.
std::string temporaryName(const std::string& stem)
{
    static std::atomic<unsigned> serial{0};
    return stem + std::to_string(::getpid()) + '-' + std::to_string(serial++);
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

// Locks the whole of an open file (F_RDLCK or F_WRLCK) for as long as the open file lives, on
// this machine and, as far as the file system carries locks, on every machine that shares it:
// 0, or the system's error (EAGAIN or EACCES while another open file holds a lock on it).
int lockWhole(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// True for the answer of a lock that another open file holds.
bool heldElsewhere(int error)
{
    return error == EAGAIN || error == EACCES;
}

// True when the name `name` in `folder` is still the file `st`.
bool stillNamed(int folder, const std::string& name, const struct stat& st)
{
    struct stat named {};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev
           && named.st_ino == st.st_ino;
}

// Finished temporaries stay open to keep their locks; together they take at most half of the
// descriptors the process may open, the rest being the program's own.
std::atomic<long> heldFinished{0};

bool roomToHoldFinished()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    const rlim_t half = limit.rlim_cur == RLIM_INFINITY ? rlim_t(1) << 20 : limit.rlim_cur / 2;
    return rlim_t(heldFinished.load() + 1) <= half;
}

// Removes the temporary `name` in `folder`, a regular file of this user, when no writer holds it:
// one whose writer is gone, killed half-way, on this machine or another, in this process
// namespace or another. It is opened (nothing but a regular file, links not followed) and locked
// itself while it is removed, so that a writer that made it just now and could not yet lock it
// sees that and makes another. Left alone where the file system carries no locks: nothing tells
// there whether its writer still writes. True when it was removed.
bool removeUnheld(int folder, const std::string& name)
{
    int fd = -1;
    short type = F_RDLCK;
    {
        TRegularFile reading(folder, name, O_RDONLY | O_NOFOLLOW);
        fd = reading.Release();
        if (fd < 0 && reading.Error() == EACCES) {
            // A temporary made with a mode its owner may not read (the target's) is locked through writing.
            TRegularFile writing(folder, name, O_WRONLY | O_NOFOLLOW);
            fd = writing.Release();
            type = F_WRLCK;
        }
    }
    if (fd < 0)
        return false;
    struct stat st {};
    const bool removed = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && lockWhole(fd, type) == 0
                         && stillNamed(folder, name, st) && ::unlinkat(folder, name.c_str(), 0) == 0;
    ::close(fd);
    return removed;
}

// What stands in the way of replacing the file at `place`, if anything. *old and *exists receive
// what is there now.
TFileRefusal checkTarget(const TFilePlace& place, TFileReplacement::TReadOnly readOnly, struct stat* old, bool* exists)
{
    *exists = ::fstatat(place.Folder(), place.Name().c_str(), old, AT_SYMLINK_NOFOLLOW) == 0;
    // A link where the program keeps a file of its own is replaced by the file, not followed.
    if (*exists && S_ISLNK(old->st_mode)) {
        *exists = false;
        return {};
    }
    if (*exists && S_ISDIR(old->st_mode))
        return TFileRefusal::OfError(EISDIR);
    if (!*exists)
        return {};
    // Renamed over, a device the user can reach through a link would become a plain file, and
    // a pipe would vanish under the program that reads it.
    if (!S_ISREG(old->st_mode))
        return {TFileFault::NotAFile};
    // Decided from the mode bits, not access(): a process with every right would otherwise
    // replace what the user marked read-only.
    if (readOnly == TFileReplacement::TReadOnly::Refuse && (old->st_mode & S_IWUSR) == 0)
        return TFileRefusal::OfError(EACCES);
    // Another user's file that this user may not write is not taken over, even where the
    // folder would let the rename through.
    if (old->st_uid != ::geteuid() && ::faccessat(place.Folder(), place.Name().c_str(), W_OK, AT_EACCESS) != 0)
        return TFileRefusal::OfError(EACCES);
    // In a sticky folder (a shared one, like /tmp) the kernel lets only the file's owner, the
    // folder's owner or the superuser rename over a file: another user's file there stays his,
    // whatever its mode lets others write, and the rename would fail after the work was done.
    if (old->st_uid != ::geteuid() && ::geteuid() != 0) {
        struct stat folder {};
        if (::fstat(place.Folder(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != ::geteuid())
            return {TFileFault::OwnerOnly};
    }
    return {};
}

// True for the answers of a file system that cannot set a mode: one that keeps none (FAT,
// ENOSYS or ENOTSUP), or that refuses the change (EPERM, as a FAT mount does for a mode it cannot
// show, or a share that maps every owner to one).
bool modeNotKept(int error)
{
    for (const int code : {ENOSYS, ENOTSUP, EOPNOTSUPP, EPERM})
        if (error == code)
            return true;
    return false;
}

// Gives the new file `mode`, which it was made with as far as the umask and the file system
// allowed. A file system that cannot set it leaves the file as made: never more open than asked
// where modes are kept, and as every file there where they are not.
bool giveMode(int fd, mode_t mode)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) == mode)
        return true;
    return ::fchmod(fd, mode) == 0 || modeNotKept(errno);
}

} // namespace

int RemoveLeftoverTemporariesIn(int folder, const std::vector<std::string>& names)
{
    // Today's names, judged by the lock their writers hold, and those of earlier versions, whose
    // writers held none: "<name>.~<hash>-<pid>-<n>" and "<name>.~<pid>-<n>", judged by their
    // process on this machine as those versions did.
    std::vector<std::string> stems, earlierStems;
    for (const std::string& name : names) {
        stems.push_back(temporaryStem(name));
        earlierStems.push_back(temporaryBase(name) + '-');
        earlierStems.push_back(name + ".~");
    }
    DIR* dir = ::fdopendir(folder);
    if (!dir) {
        ::close(folder);
        return 0;
    }
    int removed = 0;
    const uid_t me = ::geteuid();
    const long self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const bool held = std::any_of(stems.begin(), stems.end(),
                                      [&name](const std::string& stem) { return temporaryOwner(name, stem) > 0; });
        if (held) {
            if (removeUnheld(::dirfd(dir), name))
                ++removed;
            continue;
        }
        long pid = 0;
        for (const std::string& stem : earlierStems)
            if (!pid)
                pid = temporaryOwner(name, stem);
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

// A folder held open for the *at calls, shared by every place in it (a lot of files written
// together needs one descriptor, not one each).
struct TFilePlace::THeldFolder {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    ~THeldFolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

TFilePlace::TFilePlace() = default;
TFilePlace::~TFilePlace() = default;
TFilePlace::TFilePlace(TFilePlace&&) noexcept = default;
TFilePlace& TFilePlace::operator=(TFilePlace&&) noexcept = default;

std::shared_ptr<const TFilePlace::THeldFolder> TFilePlace::hold(int fd)
{
    auto folder = std::make_shared<THeldFolder>();
    folder->fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return folder;
    folder->device = st.st_dev;
    folder->inode = st.st_ino;
    static std::mutex mutex;
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<const THeldFolder>> held;
    const std::lock_guard<std::mutex> guard(mutex);
    std::weak_ptr<const THeldFolder>& slot = held[{st.st_dev, st.st_ino}];
    if (auto same = slot.lock())
        return same;  // `folder` closes its descriptor
    slot = folder;
    if (held.size() > 64)
        std::erase_if(held, [](const auto& entry) { return entry.second.expired(); });
    return folder;
}

TFileRefusal TFilePlace::walk(const std::string& path, bool followLast)
{
    if (path.empty())
        return TFileRefusal::OfError(ENOENT);
    std::string absolute = path;
    if (path.front() != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd)
            return TFileRefusal::OfError(errno);
        absolute = std::string(cwd) + '/' + path;
        std::free(cwd);
    }
    // Only the folder the walk stands in is held open: the link rule looks at no other, and a
    // path of thousands of folders must not take a descriptor for each. ".." is that folder's
    // real parent, as the kernel takes it.
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return TFileRefusal::OfError(errno);
    std::string folderPath;  // "" for the root
    const auto moveTo = [&folder, &folderPath](int next, std::string nextPath) {
        ::close(folder);
        folder = next;
        folderPath = std::move(nextPath);
    };
    std::vector<std::string> rest;  // the names still to walk, the next one last
    pushNames(rest, absolute);
    int links = 0;
    int looksAgain = 0;
    int error = 0;
    bool linkRefused = false;
    while (!rest.empty()) {
        const std::string name = std::move(rest.back());
        rest.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            if (folderPath.empty())
                continue;  // the root is its own parent
            const int parent = ::openat(folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (parent < 0) {
                error = errno;
                break;
            }
            moveTo(parent, folderPath.substr(0, folderPath.rfind('/')));
            continue;
        }
        const bool last = rest.empty();
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last)
                name_ = name;  // a file to be made
            else
                error = errno;
            break;
        }
        if (S_ISLNK(st.st_mode) && (!last || followLast)) {
            std::string link;
            if (++links > kMaxLinks)
                error = ELOOP;
            else if (!mayFollow(st, folder))
                linkRefused = true;
            else if (!readLinkAt(folder, name, &link))
                error = errno;
            if (error || linkRefused)
                break;
            if (!link.empty() && link.front() == '/') {
                const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (root < 0) {
                    error = errno;
                    break;
                }
                moveTo(root, std::string());
            }
            pushNames(rest, link);
            continue;
        }
        if (last) {
            name_ = name;
            break;
        }
        if (!S_ISDIR(st.st_mode)) {
            error = ENOTDIR;
            break;
        }
        const int next = ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // Swapped for a link or something else since it was looked at: look again.
            if ((errno == ENOTDIR || errno == ELOOP || errno == ENOENT) && ++looksAgain <= kMaxLooksAgain) {
                rest.push_back(name);
                continue;
            }
            error = errno;
            break;
        }
        moveTo(next, folderPath + '/' + name);
    }
    if (!error && !linkRefused && name_.empty())
        error = EISDIR;  // the path names a folder
    if (error || linkRefused) {
        ::close(folder);
        return linkRefused ? TFileRefusal{TFileFault::LinkRefused} : TFileRefusal::OfError(error);
    }
    folderPath_ = folderPath.empty() ? std::string("/") : folderPath;
    folder_ = hold(folder);
    return {};
}

bool TFilePlace::Find(const std::string& path, bool followLast)
{
    folder_.reset();
    folderPath_.clear();
    name_.clear();
    refusal_ = walk(path, followLast);
    if (refusal_) {
        folder_.reset();
        folderPath_.clear();
        name_.clear();
    }
    return !refusal_;
}

int TFilePlace::Folder() const
{
    return folder_ ? folder_->fd : -1;
}

int TFilePlace::OpenFolder() const
{
    if (!folder_) {
        errno = EBADF;
        return -1;
    }
    return ::openat(folder_->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::string TFilePlace::Path() const
{
    return folderPath_ == "/" ? '/' + name_ : folderPath_ + '/' + name_;
}

std::string TFilePlace::Reason() const
{
    return refusal_ ? RefusalSystemWords(refusal_) : std::string();
}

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
    return fail(step, TFileRefusal::OfError(error));
}

bool TFileReplacement::fail(TStep step, const TFileRefusal& refusal)
{
    refusal_ = refusal;
    reason_ = RefusalSystemWords(refusal);
    failedStep_ = step;
    Discard();
    return false;
}

void TFileReplacement::Discard()
{
    // The name goes first, so that it never stands without its writer's lock.
    if (!temporary_.empty() && place_.Folder() >= 0)
        ::unlinkat(place_.Folder(), temporary_.c_str(), 0);
    temporary_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    releaseHold();
    if (writtenFd_ >= 0)
        ::close(writtenFd_);
    writtenFd_ = -1;
}

void TFileReplacement::releaseHold()
{
    if (holdFd_ < 0)
        return;
    // The new file may stay open through the descriptor handed out (TakeWrittenFile), which
    // shares the lock: it is given up here, not with the last descriptor.
    struct flock unlock {};
    unlock.l_type = F_UNLCK;
    unlock.l_whence = SEEK_SET;
    (void)::fcntl(holdFd_, F_OFD_SETLK, &unlock);
    ::close(holdFd_);
    holdFd_ = -1;
    --heldFinished;
}

// Locks the temporary just made, so that every clean-up, on any machine that shares the folder
// and in any process namespace, sees that its writer is still at work. False, the temporary
// given up, when a clean-up took it for a dead writer's between its making and the lock.
bool TFileReplacement::holdTemporary()
{
    const int folder = place_.Folder();
    const int error = lockWhole(fd_, F_WRLCK);
    struct stat mine {};
    if (error == 0 && ::fstat(fd_, &mine) == 0 && stillNamed(folder, temporary_, mine))
        return true;
    if (error == 0 || heldElsewhere(error)) {
        // Removed by a clean-up, or about to be: that one holds it to remove it.
        if (error != 0)
            ::unlinkat(folder, temporary_.c_str(), 0);
        ::close(fd_);
        fd_ = -1;
        temporary_.clear();
        return false;
    }
    // A file system that carries no locks: a clean-up there cannot lock it either, and leaves it.
    return true;
}

bool TFileReplacement::Open()
{
    Discard();
    finished_ = false;
    written_ = 0;
    if (!place_.Find(path_, kind_ == TTarget::Named))
        return fail(TStep::Create, place_.Refusal());
    target_ = place_.Path();
    struct stat old {};
    bool exists = false;
    if (const TFileRefusal refused = checkTarget(place_, readOnly_, &old, &exists))
        return fail(TStep::Create, refused);
    passStep(TReplacementStep::Placed, target_);

    // Made with the mode it is to have (the umask may take more away), so that where the file
    // system cannot set that mode afterwards the file is no more open than it should be. Made
    // new (O_EXCL), so that nothing that stood under its name is ever opened.
    const bool modeWanted = exists || modeGiven_;
    const mode_t mode = modeGiven_ ? mode_ : old.st_mode & 07777;
    const std::string stem = temporaryStem(place_.Name());
    int error = 0;
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        temporary_ = temporaryName(stem);
        fd_ = ::openat(place_.Folder(), temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                       modeWanted ? mode & 0777 : 0666);
        if (fd_ < 0) {
            error = errno;
            temporary_.clear();
            if (error != EEXIST)
                break;
        } else if (!holdTemporary()) {
            error = ENOENT;
        }
    }
    if (fd_ < 0)
        return fail(TStep::Create, error);
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)!::fchown(fd_, old.st_uid, old.st_gid);  // fails, harmlessly, unless privileged
    if (modeWanted && !giveMode(fd_, mode))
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
    if (keepWritten_ && (writtenFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0)) < 0)
        return fail(TStep::Write, errno);
    // The temporary stays open until it is renamed or removed, for its lock lives as long as the
    // open file does. Past the share of descriptors the held temporaries may take (a lot of more
    // than 500 files where the limit is the usual 1,024) it is closed, and a writer of the same
    // file elsewhere may then take it for a dead one's; not where a descriptor is handed out,
    // which shares the lock and must not keep it once the file is in place.
    if ((keepWritten_ || roomToHoldFinished()) && (holdFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0)) >= 0)
        ++heldFinished;
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        return fail(TStep::Write, errno);
    finished_ = true;
    passStep(TReplacementStep::Finished, target_);
    return true;
}

bool TFileReplacement::Commit(bool syncFolder)
{
    if (!finished_ && !Finish(true))
        return false;
    if (temporary_.empty())
        return fail(TStep::Write, EBADF);
    passStep(TReplacementStep::Written, target_);
    const int folder = place_.Folder();
    if (!secondSuffix_.empty()) {
        // The second name first, so that the target's name is never without it.
        const std::string link = temporaryName(temporaryStem(place_.Name()));
        const std::string second = place_.Name() + secondSuffix_;
        if (::linkat(folder, temporary_.c_str(), folder, link.c_str(), 0) == 0
            && ::renameat(folder, link.c_str(), folder, second.c_str()) != 0)
            ::unlinkat(folder, link.c_str(), 0);
    }
    if (::renameat(folder, temporary_.c_str(), folder, place_.Name().c_str()) != 0)
        return fail(TStep::Write, errno);
    temporary_.clear();
    finished_ = false;
    releaseHold();
    passStep(TReplacementStep::Renamed, target_);
    if (syncFolder) {
        const int fd = place_.OpenFolder();
        if (fd >= 0) {
            // The new name reaches the disk with the folder; the file is in place whatever this
            // gives. What writes of this file killed half-way left beside it goes with the write
            // that succeeded.
            (void)::fsync(fd);
            RemoveLeftoverTemporariesIn(fd, {place_.Name()});
        }
    }
    return true;
}

int TFileReplacement::TakeWrittenFile()
{
    return std::exchange(writtenFd_, -1);
}

bool CanReplaceFile(const std::string& path, TFileRefusal* refusal, TFileReplacement::TReadOnly readOnly,
                    TFileReplacement::TTarget kind, std::string* refusingFolder)
{
    TFilePlace place;
    struct stat old {};
    bool exists = false;
    if (refusingFolder)
        refusingFolder->clear();
    TFileRefusal refused = place.Find(path, kind == TFileReplacement::TTarget::Named) ? TFileRefusal() : place.Refusal();
    if (!refused)
        refused = checkTarget(place, readOnly, &old, &exists);
    // A folder that takes no new file (a read-only mount, a folder the user may not write) takes
    // no temporary either. Asked of the kernel, which answers as the create would.
    if (!refused && ::faccessat(place.Folder(), ".", W_OK | X_OK, 0) != 0) {
        refused = TFileRefusal::OfError(errno);
        if (refusingFolder)
            *refusingFolder = place.FolderPath();
    }
    if (refusal)
        *refusal = refused;
    return !refused;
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
    TFilePlace place;
    if (!place.Find(path, kind == TFileReplacement::TTarget::Named))
        return 0;
    const int folder = place.OpenFolder();
    return folder < 0 ? 0 : RemoveLeftoverTemporariesIn(folder, {place.Name()});
}

void SetReplacementStepHook(std::function<void(TReplacementStep, const std::string& target)> hook)
{
    stepHook() = std::move(hook);
}
