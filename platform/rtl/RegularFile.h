// A file read only when it is a regular one: looked at before it is opened, for opening a device
// may set it going, and opened without blocking, so that a named pipe put there since is refused
// rather than waited on for good. No Qt here, so that the cabinet code can share it.
#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// A regular file opened for reading (links followed), closed with the object.
class TRegularFile {
public:
    explicit TRegularFile(const std::string& path);
    ~TRegularFile();
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    // True when a regular file is open.
    bool Opened() const { return fd_ >= 0; }
    // True when something else stands there (a named pipe, a device, a socket, a folder), which
    // was not opened, or was let go at once.
    bool NotAFile() const { return notAFile_; }
    // The system's error when nothing could be opened (ENOENT where nothing stands); 0 otherwise.
    int Error() const { return error_; }
    // The open file's descriptor, or -1.
    int Descriptor() const { return fd_; }
    // The open file's status, as of its opening.
    const struct stat& Status() const { return status_; }

    // Reads up to `size` bytes at `offset` into `out`, going on after interruptions: the bytes
    // read, fewer only at the file's end; -1 with errno set on an error.
    ssize_t ReadAt(char* out, size_t size, off_t offset) const;

    // Reads the whole file, however long it has grown since it was opened, into a container of
    // bytes (std::string, QByteArray); false with errno set on an error.
    template <typename Bytes>
    bool ReadAll(Bytes* bytes) const
    {
        using Size = decltype(bytes->size());
        // One byte more than the file's size shows a file that grew.
        bytes->resize(Size(status_.st_size > 0 ? status_.st_size : 0) + 1);
        size_t done = 0;
        for (;;) {
            const size_t room = size_t(bytes->size()) - done;
            const ssize_t n = ReadAt(bytes->data() + done, room, off_t(done));
            if (n < 0)
                return false;
            done += size_t(n);
            if (size_t(n) < room)
                break;
            bytes->resize(bytes->size() * 2);
        }
        bytes->resize(Size(done));
        return true;
    }

private:
    int fd_ = -1;
    int error_ = 0;
    bool notAFile_ = false;
    struct stat status_ {};
};
