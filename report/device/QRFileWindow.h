// A page file read where it lies, for the look at its header and the walk through its records
// before anything of it is kept.
#pragma once

#include "platform/rtl/RegularFile.h"
#include "platform/rtl/Streams.h"

#include <string>

// A read-only stream over an open file, as long as the file was when opened. Reads come from a
// small window of the file's bytes, read again only where a read leaves it, so that walking the
// small fields of records that lie close together takes few reads of the file and nothing between
// fields far apart is read.
class TQRFileWindow : public TStream {
public:
    // Reads `file` (which must outlive the stream) up to `size` bytes.
    TQRFileWindow(const TRegularFile& file, std::int64_t size) : file_(file), size_(size) {}

    // Reads up to `count` bytes at the position; raises EReadError with the system's reason
    // when the file cannot be read.
    int Read(void* buffer, int count) override;
    // Writes nothing: the stream only reads.
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    std::int64_t Size() override { return size_; }

private:
    const TRegularFile& file_;
    std::int64_t size_;
    std::int64_t pos_ = 0;
    std::string window_;
    std::int64_t windowStart_ = 0;
};
