// A file opened only when it is a regular one. Another program may put a named pipe, a device or
// a link to one in the file's place at any moment, also between a look at the name and its
// opening; so the name is first opened as a bare handle (O_PATH), which neither waits on a pipe
// nor calls a device's driver, the handle is looked at, and only a regular file is opened, through
// that same handle (/proc/self/fd), so that no swap can slip in between. Where /proc is not
// mounted the name is opened directly, without waiting (O_NONBLOCK) and without ever becoming the
// controlling terminal (O_NOCTTY): a device swapped in at that very moment is then opened, but is
// let go at once, nothing read or written. A file is read through TBoundedFile (BoundedFile.h),
// which opens it so. No Qt here, so that the cabinet code can share it.
#pragma once

#include "FileRefusal.h"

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
    // Why nothing was opened: NotAFile, or the system's error (Missing for ENOENT); None when
    // the file is open.
    TFileRefusal Refusal() const;
    // The open file's descriptor, or -1.
    int Descriptor() const { return fd_; }
    // Hands the descriptor over to the caller, who closes it; -1 when none is open.
    int Release();
    // The open file's status, as of its opening (else what was looked at, if anything).
    const struct stat& Status() const { return status_; }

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
