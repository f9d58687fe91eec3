#include "report/export/pdf/Lzw.h"

#include <algorithm>
#include <chrono>
#include <vector>

TLZWStats LZWEncodeStat;
TLZWStats LZWDecodeStat;

namespace {

constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFree = 258;
constexpr int kTableSize = 4096;
constexpr double kSecondsPerDay = 86400.0;

using Clock = std::chrono::steady_clock;

void fillStats(TLZWStats& stats, Clock::time_point start, std::int64_t inputSize, std::int64_t outputSize)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stats.Elapsed = seconds / kSecondsPerDay;
    stats.Speed = seconds > 0 ? static_cast<double>(inputSize) / seconds : 0;
    stats.Ratio = static_cast<double>(outputSize) / static_cast<double>(inputSize > 0 ? inputSize : 1);
}

// Codes packed most significant bit first into blocks that go to the destination.
class CodeWriter {
public:
    explicit CodeWriter(TMemoryStream* dest) : dest_(dest) { block_.reserve(8192); }

    void put(int code, int width)
    {
        bits_ = (bits_ << width) | static_cast<std::uint32_t>(code);
        count_ += width;
        while (count_ >= 8) {
            count_ -= 8;
            block_.push_back(static_cast<char>((bits_ >> count_) & 0xFF));
        }
        bits_ &= (1u << count_) - 1;
        if (block_.size() > 8186)
            flush();
    }
    // Fills the last byte with zero bits and writes what is pending.
    void finish()
    {
        if (count_ > 0)
            block_.push_back(static_cast<char>((bits_ << (8 - count_)) & 0xFF));
        count_ = 0;
        bits_ = 0;
        flush();
    }

private:
    void flush()
    {
        if (!block_.empty())
            dest_->WriteBuffer(block_.data(), static_cast<int>(block_.size()));
        block_.clear();
    }

    TMemoryStream* dest_;
    std::vector<char> block_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

// The encoder's table: each entry is a known entry followed by one byte, found through a hash
// of (prefix code, byte). Entries of earlier tables are told apart by a generation number, so
// a clear costs nothing.
class EncoderTable {
public:
    EncoderTable() : slots_(kSlots) {}

    void clear()
    {
        if (++generation_ == 0) {
            // After four billion clears the oldest entries would count again.
            std::fill(slots_.begin(), slots_.end(), Slot{});
            generation_ = 1;
        }
    }
    // The code of prefix + byte, or -1.
    int find(int prefix, unsigned char byte) const
    {
        const std::uint32_t key = keyOf(prefix, byte);
        for (std::uint32_t i = hash(key);; i = (i + 1) & (kSlots - 1)) {
            const Slot& s = slots_[i];
            if (s.generation != generation_)
                return -1;
            if (s.key == key)
                return s.code;
        }
    }
    void add(int prefix, unsigned char byte, int code)
    {
        const std::uint32_t key = keyOf(prefix, byte);
        std::uint32_t i = hash(key);
        while (slots_[i].generation == generation_)
            i = (i + 1) & (kSlots - 1);
        slots_[i] = Slot{generation_, key, static_cast<std::uint16_t>(code)};
    }

private:
    static constexpr std::uint32_t kSlots = 16384;  // four times the table, so probes stay short
    struct Slot {
        std::uint32_t generation = 0;
        std::uint32_t key = 0;
        std::uint16_t code = 0;
    };
    static std::uint32_t keyOf(int prefix, unsigned char byte)
    {
        return (static_cast<std::uint32_t>(prefix) << 8) | byte;
    }
    static std::uint32_t hash(std::uint32_t key) { return (key * 2654435761u) >> 18; }

    std::vector<Slot> slots_;
    std::uint32_t generation_ = 1;
};

} // namespace

void LZWEncode(TMemoryStream* Source, TMemoryStream* Dest)
{
    const Clock::time_point start = Clock::now();
    const auto* data = static_cast<const unsigned char*>(static_cast<const TMemoryStream*>(Source)->Memory());
    const std::int64_t size = Source->Size();
    CodeWriter out(Dest);
    // One table for every encoding of the thread, cleared by generation: a fresh one is 200 KB
    // to fill with zeros, more than encoding most pictures costs.
    thread_local EncoderTable table;
    table.clear();
    int width = 9;
    int nextFree = kFirstFree;
    out.put(kClearCode, width);

    // Greedy longest match. The entry defined after each code is completed with the first byte
    // of the next match, exactly when the table is not full; a full table is cleared before the
    // next code, so entry 4095 is defined but never used.
    std::int64_t pos = 0;
    int pendingPrefix = -1;
    while (pos < size) {
        if (nextFree >= kTableSize) {
            out.put(kClearCode, width);
            table.clear();
            width = 9;
            nextFree = kFirstFree;
            pendingPrefix = -1;
        } else if (pendingPrefix >= 0) {
            table.add(pendingPrefix, data[pos], nextFree - 1);
        }
        int code = data[pos++];
        while (pos < size) {
            const int longer = table.find(code, data[pos]);
            if (longer < 0)
                break;
            code = longer;
            ++pos;
        }
        out.put(code, width);
        pendingPrefix = code;
        ++nextFree;
        if (nextFree == 512 || nextFree == 1024 || nextFree == 2048)
            ++width;
    }
    out.put(kEndCode, width);
    out.finish();
    Source->SetPosition(size);
    fillStats(LZWEncodeStat, start, size, Dest->Size());
}

void LZWDecode(TMemoryStream* Source, TMemoryStream* Dest, std::int64_t OutputLimit)
{
    const Clock::time_point start = Clock::now();
    const auto* data = static_cast<const unsigned char*>(static_cast<const TMemoryStream*>(Source)->Memory());
    const std::int64_t size = Source->Size();
    std::int64_t inPos = 0;
    std::int64_t written = 0;

    // Entry n is the string of prefix[n] followed by last[n]; first[n] is its first byte and
    // length[n] its length. The entry below nextFree is pending until the next code completes it.
    std::vector<std::int16_t> prefix(kTableSize, -1);
    std::vector<unsigned char> last(kTableSize), first(kTableSize);
    std::vector<int> length(kTableSize, 1);
    for (int i = 0; i < 256; ++i) {
        last[i] = first[i] = static_cast<unsigned char>(i);
    }
    std::vector<char> string(kTableSize + 1);

    int width = 9;
    int nextFree = kFirstFree;
    bool pending = false;
    std::uint32_t bits = 0;
    int count = 0;
    auto readCode = [&] {
        while (count < width) {
            if (inPos >= size) {
                Source->SetPosition(size);
                fillStats(LZWDecodeStat, start, size, Dest->Size());
                throw ELZWError(QStringLiteral("LZWDecode: End of stream"));
            }
            bits = (bits << 8) | data[inPos++];
            count += 8;
        }
        count -= width;
        const int code = static_cast<int>(bits >> count);
        bits = count > 0 ? bits & ((1u << count) - 1) : 0;
        return code;
    };
    auto fail = [&](const QString& message) {
        Source->SetPosition(inPos);
        fillStats(LZWDecodeStat, start, size, Dest->Size());
        throw ELZWError(message);
    };

    for (int code = readCode(); code != kEndCode; code = readCode()) {
        if (code == kClearCode) {
            width = 9;
            nextFree = kFirstFree;
            pending = false;
            continue;
        }
        if (code >= nextFree)
            fail(QStringLiteral("LZWDecode: code>=idxCodeTable"));
        if (pending) {
            // A code equal to the pending entry reads that entry's own first byte here.
            last[nextFree - 1] = first[code];
            pending = false;
        }
        const int n = length[code];
        if (written + n > OutputLimit)
            fail(QStringLiteral("LZWDecode: output limit"));
        int c = code;
        for (int i = n - 1; i >= 0; --i) {
            string[i] = static_cast<char>(last[c]);
            c = prefix[c];
        }
        Dest->WriteBuffer(string.data(), n);
        written += n;
        // A table filled without a clear goes on as it is: no entry past 4095 is defined.
        if (nextFree < kTableSize) {
            prefix[nextFree] = static_cast<std::int16_t>(code);
            first[nextFree] = first[code];
            length[nextFree] = n + 1;
            pending = true;
            ++nextFree;
            if (nextFree == 512 || nextFree == 1024 || nextFree == 2048)
                ++width;
        }
    }
    Source->SetPosition(inPos);
    fillStats(LZWDecodeStat, start, size, Dest->Size());
}
