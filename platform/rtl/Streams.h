// The class library's streams: a common base with typed helpers, a stream in memory, and
// streams over files and file descriptors.
#pragma once

#include "BoundedFile.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Origin of a Seek.
enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
// The same origins under their older names.
constexpr int soFromBeginning = soBeginning;
constexpr int soFromCurrent = soCurrent;
constexpr int soFromEnd = soEnd;

// File open modes: one access mode, optionally or-ed with one share mode.
constexpr unsigned fmOpenRead = 0x0000;
constexpr unsigned fmOpenWrite = 0x0001;
constexpr unsigned fmOpenReadWrite = 0x0002;
// Share modes. Locks are advisory and hold between our own streams (flock).
constexpr unsigned fmShareCompat = 0x0000;
constexpr unsigned fmShareExclusive = 0x0010;
constexpr unsigned fmShareDenyWrite = 0x0020;
constexpr unsigned fmShareDenyRead = 0x0030;
constexpr unsigned fmShareDenyNone = 0x0040;
// Creates the file (truncating one that exists) and opens it for reading and writing.
constexpr unsigned fmCreate = 0xFF00;

// A stream operation failed.
class EStreamError : public Exception {
public:
    using Exception::Exception;
    // A failure the system gave a reason for, with its error number.
    EStreamError(const UnicodeString& message, int errorCode) : Exception(message), ErrorCode(errorCode) {}
    // The system's error number (errno) where the system refused; 0 otherwise.
    int ErrorCode = 0;
};
// A file could not be created.
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
// A file could not be opened.
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
// Fewer bytes could be read than asked for.
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
// Fewer bytes could be written than asked for.
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A sequence of bytes with a current position.
class TStream : public TObject {
public:
    // Reads up to `count` bytes; returns how many were read (0 at the end).
    virtual int Read(void* buffer, int count) = 0;
    // Writes up to `count` bytes; returns how many were written.
    virtual int Write(const void* buffer, int count) = 0;
    // Moves the position; returns the new position. A position before 0 is refused.
    virtual std::int64_t Seek(std::int64_t offset, int origin) = 0;
    // Current position.
    std::int64_t Position() { return Seek(0, soCurrent); }
    // Moves to an absolute position.
    void SetPosition(std::int64_t pos) { Seek(pos, soBeginning); }
    // Length in bytes.
    virtual std::int64_t Size();
    // Changes the length; streams that cannot raise EStreamError.
    virtual void SetSize(std::int64_t newSize);
    // Reads exactly `count` bytes or raises EReadError.
    void ReadBuffer(void* buffer, int count);
    // Writes exactly `count` bytes or raises EWriteError.
    void WriteBuffer(const void* buffer, int count);
    // Copies `count` bytes from `source` at its position; 0 copies all of `source` from its start.
    // Returns the number of bytes copied; raises when the source runs short.
    std::int64_t CopyFrom(TStream* source, std::int64_t count);
};

// A read-only stream over a file read through TBoundedFile, as long as the file was when opened
// (within its bound), for a reader that looks at a file's head and walks its records where they
// lie before it keeps anything. Reads come from a window of the file's bytes, read again only
// where a read leaves it, so that walking small fields that lie close together takes few reads
// of the file and nothing between fields far apart is read.
class TBoundedFileStream : public TStream {
public:
    // Reads `file`, which must outlive the stream.
    explicit TBoundedFileStream(const TBoundedFile& file) : file_(file), size_(std::min(file.Size(), file.Bound())) {}

    // Reads up to `count` bytes at the position; raises EReadError with the system's reason when
    // the file cannot be read.
    int Read(void* buffer, int count) override;
    // Writes nothing: the stream only reads.
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    std::int64_t Size() override { return size_; }

private:
    const TBoundedFile& file_;
    std::int64_t size_;
    std::int64_t pos_ = 0;
    std::string window_;
    std::int64_t windowStart_ = 0;
};

// A stream held in memory; it grows as it is written.
class TMemoryStream : public TStream {
public:
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(size_); }
    void SetSize(std::int64_t newSize) override;
    // The bytes (valid until the next write or resize).
    void* Memory() { return data_.get(); }
    // The bytes, read-only.
    const void* Memory() const { return data_.get(); }
    // Empties the stream.
    void Clear();
    // Replaces the contents by the whole of another stream, and rewinds.
    void LoadFromStream(TStream* stream);
    // Replaces the contents by a file, and rewinds; raises EFOpenError or EReadError.
    void LoadFromFile(const UnicodeString& fileName);
    // Writes the whole contents to another stream at its position.
    void SaveToStream(TStream* stream);
    // Writes the whole contents to a file, replacing it; raises on failure.
    void SaveToFile(const UnicodeString& fileName);
    // A copy of the contents.
    QByteArray Bytes() const;

private:
    struct FreeBytes {
        void operator()(char* bytes) const;
    };
    // Room for at least `bytes`, grown by half again or more so that writing stays linear; the
    // bytes beyond the size are not cleared.
    void reserve(size_t bytes);
    // The size, the bytes between the old size and it cleared.
    void grow(size_t newSize);

    std::unique_ptr<char[], FreeBytes> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
    std::int64_t pos_ = 0;
};

// A stream over an open file descriptor.
class THandleStream : public TStream {
public:
    // Uses `handle`; the stream closes it when `owns` is set.
    explicit THandleStream(int handle, bool owns = false) : handle_(handle), owns_(owns) {}
    ~THandleStream() override;
    THandleStream(const THandleStream&) = delete;
    THandleStream& operator=(const THandleStream&) = delete;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    void SetSize(std::int64_t newSize) override;
    // The file descriptor.
    int Handle() const { return handle_; }

protected:
    THandleStream() = default;
    int handle_ = -1;
    bool owns_ = false;
};

// A stream over a named file, opened with one of the fm... modes.
class TFileStream : public THandleStream {
public:
    // Opens or creates the file, a regular one only (see RegularFile.h); raises EFOpenError or
    // EFCreateError (with the reason) on failure.
    TFileStream(const UnicodeString& fileName, unsigned mode);
    // The name given when opening.
    UnicodeString FileName() const { return fileName_; }

private:
    UnicodeString fileName_;
};
