// The one way the program reads a file that another program may have written or put there: as a
// regular file only (TRegularFile: a pipe or a device under the name is refused, never opened),
// looked at before it is read whole, and no further than a file of its kind can be. Every kind
// of file reads so: a document and its members, the settings file and a registry export, a page
// file, the postal table, ini and text files, a picture, a report definition, an XML report
// document, a cabinet. A reader names its kind's bound when it opens the file; a file longer
// than that is refused from its length, unread (TooLong), and one that grows past it while it is
// read, a byte past the bound. A reader that must see a file's head first (a picture, a page
// file) reads parts of it where they lie, never past the bound or the file's length at its
// opening. Why a file was refused is one TFileRefusal (FileRefusal.h). No Qt here, so that the
// cabinet code can share it; EInOutError comes from the few calls that raise it.
#pragma once

#include "FileRefusal.h"
#include "RegularFile.h"

#include <algorithm>
#include <memory>
#include <string>

class TBoundedFile {
public:
    // A bound that reads a file however long it is.
    static constexpr long long Unbounded = -1;

    // Opens the file at `path` (links followed), for reading no more than `maxBytes` of it.
    TBoundedFile(const std::string& path, long long maxBytes);
    // Reads the open file `descriptor`, which the caller keeps and closes, no further than
    // `maxBytes`; refused NotAFile unless it is a regular file.
    TBoundedFile(int descriptor, long long maxBytes);
    ~TBoundedFile();
    TBoundedFile(const TBoundedFile&) = delete;
    TBoundedFile& operator=(const TBoundedFile&) = delete;

    // True when a regular file is open.
    bool Opened() const { return fd_ >= 0; }
    // Why the file could not be opened (Missing, NotAFile, System), else why the last read
    // failed (System, TooLong); None otherwise.
    const TFileRefusal& Refusal() const { return refusal_; }
    // The path it was opened by; empty for a descriptor.
    const std::string& Path() const { return path_; }
    // The open file's status as of its opening (else what was looked at, if anything).
    const struct stat& Status() const { return status_; }
    // The open file's descriptor, or -1.
    int Descriptor() const { return fd_; }
    // The file's length when it was opened.
    long long Size() const { return status_.st_size > 0 ? (long long)(status_.st_size) : 0; }
    // The most bytes read of it: the bound, else the file's length when it was opened.
    long long Bound() const { return bound_ >= 0 ? bound_ : Size(); }
    // True when the file was longer than the bound when it was opened: a reader that takes it
    // whole refuses it from that alone.
    bool TooLong() const { return bound_ >= 0 && Size() > bound_; }

    // Reads up to `count` bytes at `offset` into `out`, no further than the bound nor than the
    // file's length at its opening: the bytes read, fewer only there; -1 with Refusal() System
    // on an error.
    long long ReadAt(char* out, long long count, long long offset) const;

    // Reads the next bytes in order, from the file's start, however long it has grown since it
    // was opened: the bytes read, 0 at its end; -1 with Refusal() set on an error (System) or
    // where the file holds a byte past the bound (TooLong), which is read no further.
    long long ReadNext(char* out, long long room);

    // Reads the whole file into a container of bytes (std::string, QByteArray), however long it
    // has grown since it was opened. False, `bytes` left as they were, with Refusal() TooLong for
    // a file longer than the bound (from its length at the opening, unread; from a byte past the
    // bound where it grew since) or System on an error.
    template <typename Bytes>
    bool ReadAll(Bytes* bytes)
    {
        if (!Opened())
            return false;
        if (TooLong())
            return refuse({TFileFault::TooLong});
        using Size = decltype(bytes->size());
        // One byte more than the file's length shows a file that grew.
        const auto capped = [this](long long length) { return bound_ >= 0 ? std::min(length, bound_ + 1) : length; };
        Bytes read;
        read.resize(Size(capped(this->Size() + 1)));
        long long done = 0;
        next_ = 0;
        for (;;) {
            const long long room = (long long)(read.size()) - done;
            const long long n = ReadNext(read.data() + done, room);
            if (n < 0)
                return false;
            done += n;
            if (n < room)
                break;
            read.resize(Size(capped((long long)(read.size()) * 2)));
        }
        read.resize(Size(done));
        *bytes = std::move(read);
        return true;
    }

    // Raises EInOutError, naming the file and why, unless it is open.
    void Require() const;
    // Up to `count` bytes at `offset` (see ReadAt); raises EInOutError, naming the file and why,
    // when the read fails.
    template <typename Bytes>
    Bytes Part(long long offset, long long count) const
    {
        count = std::max(0LL, std::min(count, readable() - offset));
        Bytes bytes;
        if (offset < 0 || count == 0)
            return bytes;
        bytes.resize(decltype(bytes.size())(count));
        const long long done = ReadAt(bytes.data(), count, offset);
        if (done < 0)
            raise();
        bytes.resize(decltype(bytes.size())(done));
        return bytes;
    }

    // The whole file (see ReadAll); raises EInOutError, naming the file and why, when it is not
    // open, is longer than the bound or cannot be read.
    template <typename Bytes>
    Bytes Whole()
    {
        Require();
        Bytes bytes;
        if (!ReadAll(&bytes))
            raise();
        return bytes;
    }

    // Hands the descriptor over to the caller, who closes it (an opened one only); -1 when the
    // file was not opened here.
    int Release();

private:
    bool refuse(TFileRefusal refusal) const;
    // The bytes a read may reach: the file's length at its opening, within the bound.
    long long readable() const { return bound_ >= 0 ? std::min(Size(), bound_) : Size(); }
    [[noreturn]] void raise() const;

    std::unique_ptr<TRegularFile> owned_;
    int fd_ = -1;
    struct stat status_ {};
    long long bound_;
    long long next_ = 0;
    std::string path_;
    mutable TFileRefusal refusal_;
};
