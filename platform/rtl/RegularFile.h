// A file opened only when it is a regular one. Another program may put a named pipe, a device or
// a link to one in the file's place at any moment, also between a look at the name and its
// opening; so the name is first opened as a bare handle (O_PATH), which neither waits on a pipe
// nor calls a device's driver, the handle is looked at, and only a regular file is opened, through
// that same handle (/proc/self/fd), so that no swap can slip in between. Where /proc is not
// mounted the name is opened directly, without waiting (O_NONBLOCK) and without ever becoming the
// controlling terminal (O_NOCTTY): a device swapped in at that very moment is then opened, but is
// let go at once, nothing read or written. No Qt here, so that the cabinet code can share it.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// A regular file opened (for reading unless asked otherwise), closed with the object.
class TRegularFile {
public:
    // Opens the file at `path` for reading, links followed.
    explicit TRegularFile(const std::string& path);
    // Opens `name` in the folder `folder` (a descriptor, or AT_FDCWD) with `flags`: O_RDONLY,
    // O_WRONLY or O_RDWR, with O_NOFOLLOW to refuse a link (ELOOP) and O_CREAT to make a new file
    // with `mode` where nothing stands. Other flags are not taken; O_CLOEXEC is always given.
    TRegularFile(int folder, const std::string& name, int flags, mode_t mode = 0666);
    ~TRegularFile();
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    // True when a regular file is open.
    bool Opened() const { return fd_ >= 0; }
    // True when something else stands there (a named pipe, a device, a socket, a folder), which
    // was not opened, or was let go at once without a byte read or written.
    bool NotAFile() const { return notAFile_; }
    // The system's error when nothing could be opened (ENOENT where nothing stands, ELOOP for a
    // link refused); 0 otherwise, also when something else stands there.
    int Error() const { return error_; }
    // The open file's descriptor, or -1.
    int Descriptor() const { return fd_; }
    // Hands the descriptor over to the caller, who closes it; -1 when none is open.
    int Release();
    // The open file's status, as of its opening (else what was looked at, if anything).
    const struct stat& Status() const { return status_; }

    // Reads up to `size` bytes at `offset` into `out`, going on after interruptions: the bytes
    // read, fewer only at the file's end; -1 with errno set on an error.
    ssize_t ReadAt(char* out, size_t size, off_t offset) const;

    // Reads the whole file, however long it has grown since it was opened, into a container of
    // bytes (std::string, QByteArray); false with errno set on an error. With `maxBytes` (not
    // negative) a file that holds more sets *tooLong (or fails with EFBIG without it) and leaves
    // `bytes` as they were: its length at the opening is enough to tell, and one that grows past
    // the bound is read no further than one byte beyond it.
    template <typename Bytes>
    bool ReadAll(Bytes* bytes, long long maxBytes = -1, bool* tooLong = nullptr) const
    {
        using Size = decltype(bytes->size());
        const bool bounded = maxBytes >= 0;
        if (tooLong)
            *tooLong = false;
        const auto refuse = [tooLong] {
            if (!tooLong)
                errno = EFBIG;
            else
                *tooLong = true;
            return tooLong != nullptr;
        };
        const long long size = status_.st_size > 0 ? status_.st_size : 0;
        if (bounded && size > maxBytes)
            return refuse();
        // One byte more than the file's size shows a file that grew.
        const auto capped = [&](long long length) { return bounded ? std::min(length, maxBytes + 1) : length; };
        Bytes read;
        read.resize(Size(capped(size + 1)));
        size_t done = 0;
        for (;;) {
            const size_t room = size_t(read.size()) - done;
            const ssize_t n = ReadAt(read.data() + done, room, off_t(done));
            if (n < 0)
                return false;
            done += size_t(n);
            if (size_t(n) < room || (bounded && (long long)(read.size()) > maxBytes))
                break;
            read.resize(Size(capped((long long)(read.size()) * 2)));
        }
        if (bounded && (long long)(done) > maxBytes)
            return refuse();
        read.resize(Size(done));
        *bytes = std::move(read);
        return true;
    }

private:
    void open(int folder, const std::string& name, int flags, mode_t mode);
    bool openLookedAt(int handle, int access);
    bool openDirectly(int folder, const std::string& name, int flags, mode_t mode);
    bool keepIfRegular();

    int fd_ = -1;
    int error_ = 0;
    bool notAFile_ = false;
    struct stat status_ {};
};
