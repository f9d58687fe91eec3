#include "report/device/QRFileWindow.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Bytes read at once: the header, and the fields of the records of several pages of text, which
// lie a few kilobytes apart. No more than the system reads ahead of a read anyway; four kilobytes
// took a read a page and made loading a third slower.
constexpr std::int64_t WindowBytes = 65536;

} // namespace

int TQRFileWindow::Read(void* buffer, int count)
{
    const std::int64_t want = std::min<std::int64_t>(std::max(count, 0), size_ - pos_);
    if (want <= 0)
        return 0;
    const std::int64_t windowEnd = windowStart_ + std::int64_t(window_.size());
    if (pos_ < windowStart_ || pos_ + want > windowEnd) {
        window_.resize(size_t(std::min(std::max(want, WindowBytes), size_ - pos_)));
        const ssize_t n = file_.ReadAt(window_.data(), window_.size(), off_t(pos_));
        if (n < 0)
            throw EReadError(QString::fromLocal8Bit(std::strerror(errno)), errno);
        window_.resize(size_t(n));
        windowStart_ = pos_;
    }
    const std::int64_t n = std::min<std::int64_t>(want, windowStart_ + std::int64_t(window_.size()) - pos_);
    std::memcpy(buffer, window_.data() + (pos_ - windowStart_), size_t(n));
    pos_ += n;
    return int(n);
}

int TQRFileWindow::Write(const void*, int) { return 0; }

std::int64_t TQRFileWindow::Seek(std::int64_t offset, int origin)
{
    const std::int64_t base = origin == soCurrent ? pos_ : origin == soEnd ? size_ : 0;
    if (base + offset < 0)
        throw EStreamError(QStringLiteral("Seek before the start of the stream"));
    pos_ = base + offset;
    return pos_;
}
