// Reading stored and MSZIP cabinets from memory. The rules follow the cabinet library's reader
// step by step, because the two must take and refuse the same files: the tables are read alike
// (CabinetTables.h), the same layouts are refused before any block is read (CabinetLayout.h),
// and blocks are read only while a member still needs bytes.
#include "CabinetReader.h"
#include "CabinetLayout.h"
#include "CabinetTables.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace cabinet {
namespace {

constexpr size_t kBlockMax = 32768;  // the most a data block may hold unpacked, and stored
// A compressed block may be longer than what it unpacks to (incompressible data costs MSZIP a
// few bytes a block); the library, like other readers, takes up to 6 KB more.
constexpr size_t kPackedBlockMax = kBlockMax + 6144;
constexpr uint16_t kStored = 0;
constexpr uint16_t kMszip = 1;
constexpr uint16_t kLzx = 3;

// The checksum of a data block: 32-bit words XORed, the 1 to 3 bytes left packed high to low.
uint32_t checksum(const unsigned char* p, size_t n, uint32_t seed)
{
    uint32_t sum = seed;
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        sum ^= static_cast<uint32_t>(p[i]) | static_cast<uint32_t>(p[i + 1]) << 8 |
               static_cast<uint32_t>(p[i + 2]) << 16 | static_cast<uint32_t>(p[i + 3]) << 24;
    uint32_t tail = 0;
    for (; i < n; ++i)
        tail = tail << 8 | p[i];
    return sum ^ tail;
}

// The decompressor and the block buffer, kept for the thread: starting zlib afresh clears a
// 32 KB window, which costs more than reading a small cabinet.
struct Workspace {
    z_stream z{};
    bool started = false;
    // Not cleared up front: a folder's data is mostly far shorter than a block.
    std::unique_ptr<unsigned char[]> out = std::make_unique_for_overwrite<unsigned char[]>(kBlockMax);
    Workspace() = default;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace()
    {
        if (started)
            inflateEnd(&z);
    }
};

Workspace& workspace()
{
    thread_local Workspace w;
    return w;
}

// Walks the data blocks of one folder in order, keeping the last block's bytes. Like the
// library, a stored block declaring more bytes than it holds keeps the rest of the previous
// block's bytes in its buffer.
class BlockWalker {
public:
    BlockWalker(Cursor& cursor, uint32_t dataOffset, uint16_t compression, uint8_t reserve)
        : cursor_(cursor), dataOffset_(dataOffset), compression_(compression), reserve_(reserve)
    {
    }

    // To the first block. False when the blocks would start past the end of the data; the
    // library refuses such a folder even when no member needs it.
    bool start(std::string* error)
    {
        if (!cursor_.seek(dataOffset_)) {
            *error = "the data of a folder starts past the end";
            return false;
        }
        return true;
    }

    uint16_t blockSize() const { return blockSize_; }
    const unsigned char* out() const { return out_; }

    bool next(std::string* error)
    {
        if (compression_ != kStored && compression_ != kMszip) {
            *error = "unsupported compression method " + std::to_string(compression_);
            return false;
        }
        uint32_t sum = 0;
        uint16_t packed = 0;
        uint16_t unpacked = 0;
        const unsigned char* reserved = nullptr;
        const unsigned char* in = nullptr;
        if (!cursor_.u32(&sum) || !cursor_.u16(&packed)) {
            *error = "unexpected end of the data";
            return false;
        }
        if (packed > (compression_ == kStored ? kBlockMax : kPackedBlockMax)) {
            *error = "a data block of " + std::to_string(packed) + " packed bytes";
            return false;
        }
        if (!cursor_.u16(&unpacked)) {
            *error = "unexpected end of the data";
            return false;
        }
        if (unpacked > kBlockMax) {
            *error = "a data block of " + std::to_string(unpacked) + " bytes";
            return false;
        }
        if (!cursor_.bytes(reserve_, &reserved) || !cursor_.bytes(packed, &in)) {
            *error = "unexpected end of the data";
            return false;
        }
        const unsigned char sizes[4] = {static_cast<unsigned char>(packed), static_cast<unsigned char>(packed >> 8),
                                        static_cast<unsigned char>(unpacked), static_cast<unsigned char>(unpacked >> 8)};
        if (checksum(sizes, 4, checksum(in, packed, 0)) != sum) {
            *error = "incorrect checksum";
            return false;
        }
        if (compression_ == kStored) {
            std::memcpy(out_, in, packed);
            written_ = std::max<size_t>(written_, packed);
        } else if (inflateBlock(in, packed, unpacked, error)) {
            written_ = std::max<size_t>(written_, unpacked);
        } else {
            return false;
        }
        // The library's buffer starts zeroed: bytes declared but never written read as zero.
        if (unpacked > written_) {
            std::memset(out_ + written_, 0, unpacked - written_);
            written_ = unpacked;
        }
        blockSize_ = unpacked;
        return true;
    }

private:
    // One MSZIP block: "CK", then one whole raw deflate stream giving exactly `unpacked` bytes,
    // with the previous block's bytes as its dictionary.
    bool inflateBlock(const unsigned char* in, uint16_t packed, uint16_t unpacked, std::string* error)
    {
        if (packed < 2 || in[0] != 'C' || in[1] != 'K') {
            *error = "MSZIP block without its signature";
            return false;
        }
        z_stream* z = &ws_.z;
        if (!ws_.started) {
            if (inflateInit2(z, -MAX_WBITS) != Z_OK) {
                *error = "cannot start zlib";
                return false;
            }
            ws_.started = true;
        } else if (fresh_ && inflateReset(z) != Z_OK) {
            *error = "cannot start zlib";
            return false;
        }
        fresh_ = false;
        z->next_in = const_cast<Bytef*>(in + 2);
        z->avail_in = packed - 2u;
        z->next_out = out_;
        z->avail_out = unpacked;
        int result = Z_OK;
        while (result == Z_OK)
            result = inflate(z, Z_BLOCK);
        if (result != Z_STREAM_END || z->avail_in != 0 || z->avail_out != 0) {
            *error = "damaged MSZIP block";
            return false;
        }
        if (inflateReset(z) != Z_OK || inflateSetDictionary(z, out_, unpacked) != Z_OK) {
            *error = "damaged MSZIP block";
            return false;
        }
        return true;
    }

    Cursor& cursor_;
    uint32_t dataOffset_;
    uint16_t compression_;
    uint8_t reserve_;
    Workspace& ws_ = workspace();
    unsigned char* out_ = ws_.out.get();
    bool fresh_ = true;  // the decompressor still holds another folder's state
    size_t written_ = 0;  // the bytes of out_ written so far, by data or by zeroing
    uint16_t blockSize_ = 0;
};

// Decompresses the members of one folder, in the library's order (`files`, see ReadingOrder),
// the way the library does: blocks are passed over until one reaches the member, and the member
// is copied out block by block. The layout check has made sure that no member of some bytes
// begins before the block held, where the library would start the folder over, so each block is
// read once.
bool readFolder(Cursor& cursor, const CabinetTables& tables, size_t folder, const size_t* files, size_t fileCount,
                const std::vector<size_t>& memberOf, std::vector<StoredMember>* members, std::string* error)
{
    BlockWalker walker(cursor, tables.folders[folder].dataOffset, tables.folders[folder].compression, tables.dataReserve);
    if (!walker.start(error))
        return false;
    uint64_t passed = 0;  // uncompressed bytes of the blocks before the one held
    for (size_t i = 0; i < fileCount; ++i) {
        const FileEntry& file = tables.files[files[i]];
        if (file.size == 0)
            continue;
        if (file.offset < passed) {
            *error = "a member begins in data already passed";
            return false;
        }
        std::string& out = (*members)[memberOf[files[i]]].bytes;
        uint32_t left = file.size;
        uint64_t at = file.offset;
        while (left > 0) {
            if (passed + walker.blockSize() <= at) {
                passed += walker.blockSize();
                if (!walker.next(error))
                    return false;
                continue;
            }
            const size_t from = static_cast<size_t>(at - passed);
            const uint32_t count = std::min<uint32_t>(left, static_cast<uint32_t>(walker.blockSize() - from));
            out.append(reinterpret_cast<const char*>(walker.out()) + from, count);
            left -= count;
            at += count;
        }
    }
    return true;
}

std::vector<uint64_t> fileSizes(const std::vector<FileEntry>& files)
{
    std::vector<uint64_t> sizes;
    sizes.reserve(files.size());
    for (const FileEntry& file : files)
        sizes.push_back(file.size);
    return sizes;
}

} // namespace

std::string ExceedsLimits(const std::vector<uint64_t>& memberSizes, const ReadLimits& limits)
{
    const auto exceeded = [&limits](std::string why) {
        if (limits.exceeded)
            *limits.exceeded = true;
        return why;
    };
    uint64_t total = 0;
    for (const uint64_t size : memberSizes) {
        if (size > limits.memberBytes)
            return exceeded("a member of " + std::to_string(size) + " bytes, more than " +
                            std::to_string(limits.memberBytes) + " allowed");
        total += size;  // 65,535 sizes of 32 bits cannot overflow it
    }
    if (total > limits.totalBytes)
        return exceeded("members of " + std::to_string(total) + " bytes together, more than " +
                        std::to_string(limits.totalBytes) + " allowed");
    return std::string();
}

StoredRead ReadStoredCabinet(const char* data, size_t size, std::vector<StoredMember>* members, std::string* error,
                             const ReadLimits& limits)
{
    members->clear();
    Cursor cursor(reinterpret_cast<const unsigned char*>(data), size);
    const auto refuse = [error](const std::string& why) {
        *error = why;
        return StoredRead::Refused;
    };
    CabinetTables tables;
    if (!ReadCabinetTables(cursor, &tables, error))
        return StoredRead::Refused;
    const std::vector<FileEntry>& files = tables.files;
    const std::vector<std::string_view>& names = tables.names;
    if (const std::string why = ExceedsLimits(fileSizes(files), limits); !why.empty())
        return refuse(why);
    // Members are handed out folder by folder, as the library lists them, and within a folder
    // in the order of the file table. Sorting by name as well shows a name twice in a folder.
    std::vector<size_t> order(files.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (files[a].folder != files[b].folder)
            return files[a].folder < files[b].folder;
        return names[a] != names[b] ? names[a] < names[b] : a < b;
    });
    for (size_t i = 1; i < order.size(); ++i) {
        if (files[order[i]].folder == files[order[i - 1]].folder && names[order[i]] == names[order[i - 1]])
            return refuse("the member \"" + std::string(names[order[i]]) + "\" is there twice");
    }
    if (const std::string why = LayoutRefusal(data, size, tables, limits); !why.empty())
        return refuse(why);
    for (const FolderEntry& folder : tables.folders) {
        if (folder.compression == kLzx)
            return StoredRead::NeedsLibrary;
    }
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return files[a].folder < files[b].folder; });
    std::vector<size_t> memberOf(files.size());
    members->resize(files.size());
    for (size_t i = 0; i < order.size(); ++i) {
        memberOf[order[i]] = i;
        (*members)[i].name = names[order[i]];
    }

    const std::vector<size_t> reading = ReadingOrder(tables);
    size_t next = 0;
    for (size_t f = 0; f < tables.folders.size(); ++f) {
        const size_t first = next;
        while (next < reading.size() && files[reading[next]].folder == f)
            ++next;
        if (!readFolder(cursor, tables, f, reading.data() + first, next - first, memberOf, members, error)) {
            members->clear();
            return StoredRead::Refused;
        }
    }
    return StoredRead::Read;
}

} // namespace cabinet
