// Reading stored and MSZIP cabinets from memory. The rules follow the cabinet library's reader
// step by step, because the two must take and refuse the same files: the header and the tables
// are read in sequence (the offset of the file table is not used), strings end at a NUL or at
// the end of the data, and blocks are read only while a member still needs bytes.
#include "CabinetReader.h"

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
constexpr uint16_t kFlagPrevious = 0x0001;
constexpr uint16_t kFlagNext = 0x0002;
constexpr uint16_t kFlagReserve = 0x0004;
constexpr uint16_t kCompressionMask = 0x000f;
constexpr uint16_t kStored = 0;
constexpr uint16_t kMszip = 1;
constexpr uint16_t kLzx = 3;

// Reads little-endian fields in sequence; every read past the end fails.
class Cursor {
public:
    Cursor(const unsigned char* data, size_t size)
        : data_(data), size_(size)
    {
    }

    size_t remaining() const
    {
        return size_ - pos_;
    }
    bool u8(uint8_t* v)
    {
        if (size_ - pos_ < 1)
            return false;
        *v = data_[pos_++];
        return true;
    }
    bool u16(uint16_t* v)
    {
        if (size_ - pos_ < 2)
            return false;
        *v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return true;
    }
    bool u32(uint32_t* v)
    {
        if (size_ - pos_ < 4)
            return false;
        *v = static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
             static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    // Hands out the next `n` bytes in place.
    bool bytes(size_t n, const unsigned char** p)
    {
        if (size_ - pos_ < n)
            return false;
        *p = data_ + pos_;
        pos_ += n;
        return true;
    }
    // A string ends at a NUL, which is passed over, or at the end of the data; none is left
    // when the data has already ended.
    bool string(std::string_view* s)
    {
        if (pos_ >= size_)
            return false;
        const auto* start = data_ + pos_;
        const auto* nul = static_cast<const unsigned char*>(std::memchr(start, 0, size_ - pos_));
        const size_t length = nul ? static_cast<size_t>(nul - start) : size_ - pos_;
        *s = std::string_view(reinterpret_cast<const char*>(start), length);
        pos_ += nul ? length + 1 : length;
        return true;
    }
    // Moves to an absolute offset, which may be the end but not past it.
    bool seek(uint32_t offset)
    {
        if (offset > size_)
            return false;
        pos_ = offset;
        return true;
    }

private:
    const unsigned char* data_;
    size_t size_;
    size_t pos_ = 0;
};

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

struct FolderEntry {
    uint32_t dataOffset = 0;
    uint16_t compression = 0;
};

struct FileEntry {
    uint32_t size = 0;
    uint32_t offset = 0;  // within the folder's uncompressed data
    uint16_t folder = 0;
    size_t member = 0;  // index into the members handed out
};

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

    // To the first block, with a fresh decompressor. False when the blocks would start past the
    // end of the data; the library refuses such a folder even when no member needs it.
    bool rewind(std::string* error)
    {
        fresh_ = true;
        blockSize_ = 0;
        written_ = 0;  // starting the folder again, the library starts from a zeroed buffer too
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

// Decompresses the members of one folder, in order of their offsets, the way the library does:
// blocks are passed over until one reaches the member, the member is copied out block by
// block, and a member starting before the blocks already passed starts the folder again.
bool readFolder(Cursor& cursor, const FolderEntry& folder, uint8_t dataReserve, std::vector<const FileEntry*>& files,
                std::vector<StoredMember>* members, std::string* error)
{
    std::stable_sort(files.begin(), files.end(),
                     [](const FileEntry* a, const FileEntry* b) { return a->offset < b->offset; });
    BlockWalker walker(cursor, folder.dataOffset, folder.compression, dataReserve);
    if (!walker.rewind(error))
        return false;
    uint32_t passed = 0;  // uncompressed bytes of the blocks before the one held
    for (const FileEntry* file : files) {
        std::string& out = (*members)[file->member].bytes;
        uint32_t left = file->size;
        uint32_t at = file->offset;
        if (at < passed) {
            walker.rewind(error);
            passed = 0;
        }
        while (left > 0) {
            if (static_cast<uint64_t>(passed) + walker.blockSize() <= at) {
                passed += walker.blockSize();
                if (!walker.next(error))
                    return false;
                continue;
            }
            const uint32_t from = file->offset > passed ? file->offset - passed : 0;
            const uint32_t count = std::min<uint32_t>(left, walker.blockSize() - from);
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
    uint64_t total = 0;
    for (const uint64_t size : memberSizes) {
        if (size > limits.memberBytes)
            return "a member of " + std::to_string(size) + " bytes, more than " +
                   std::to_string(limits.memberBytes) + " allowed";
        total += size;  // 65,535 sizes of 32 bits cannot overflow it
    }
    if (total > limits.totalBytes)
        return "members of " + std::to_string(total) + " bytes together, more than " +
               std::to_string(limits.totalBytes) + " allowed";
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
    const unsigned char* signature = nullptr;
    if (!cursor.bytes(4, &signature))
        return refuse("unexpected end of the header");
    if (std::memcmp(signature, "MSCF", 4) != 0)
        return refuse("not a cabinet");
    uint32_t skip32 = 0;
    uint8_t skip8 = 0;
    uint16_t skip16 = 0;
    uint16_t folderCount = 0;
    uint16_t fileCount = 0;
    uint16_t flags = 0;
    // Reserved, cabinet size, reserved, file table offset, reserved, version; then the counts.
    bool ok = cursor.u32(&skip32) && cursor.u32(&skip32) && cursor.u32(&skip32) && cursor.u32(&skip32) &&
              cursor.u32(&skip32) && cursor.u8(&skip8) && cursor.u8(&skip8) && cursor.u16(&folderCount) &&
              cursor.u16(&fileCount) && cursor.u16(&flags) && cursor.u16(&skip16) && cursor.u16(&skip16);
    uint16_t headerReserve = 0;
    uint8_t folderReserve = 0;
    uint8_t dataReserve = 0;
    const unsigned char* reserved = nullptr;
    if (ok && (flags & kFlagReserve)) {
        ok = cursor.u16(&headerReserve) && cursor.u8(&folderReserve) && cursor.u8(&dataReserve) &&
             cursor.bytes(headerReserve, &reserved);
    }
    std::string_view linked;
    if (ok && (flags & kFlagPrevious))
        ok = cursor.string(&linked) && cursor.string(&linked);
    if (ok && (flags & kFlagNext))
        ok = cursor.string(&linked) && cursor.string(&linked);
    if (!ok)
        return refuse("unexpected end of the header");

    // A count the rest of the cabinet cannot hold fails below anyway; failing here spares
    // tables of up to 65,535 entries for every damaged count.
    if (size_t(folderCount) * (8 + size_t(folderReserve)) > cursor.remaining())
        return refuse("unexpected end of the folder table");
    std::vector<FolderEntry> folders(folderCount);
    for (FolderEntry& folder : folders) {
        uint16_t blocks = 0;
        uint16_t type = 0;
        if (!cursor.u32(&folder.dataOffset) || !cursor.u16(&blocks) || !cursor.u16(&type) ||
            !cursor.bytes(folderReserve, &reserved))
            return refuse("unexpected end of the folder table");
        folder.compression = type & kCompressionMask;
    }

    // Sixteen bytes and at least one of name per member.
    if (size_t(fileCount) * 17 > cursor.remaining())
        return refuse("unexpected end of the file table");
    std::vector<FileEntry> files(fileCount);
    std::vector<std::string_view> names(fileCount);
    for (size_t i = 0; i < files.size(); ++i) {
        FileEntry& file = files[i];
        if (!cursor.u32(&file.size) || !cursor.u32(&file.offset) || !cursor.u16(&file.folder) ||
            !cursor.u16(&skip16) || !cursor.u16(&skip16) || !cursor.u16(&skip16) || !cursor.string(&names[i]))
            return refuse("unexpected end of the file table");
        if (file.folder >= folderCount)
            return refuse("invalid folder index");
    }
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
    for (const FolderEntry& folder : folders) {
        if (folder.compression == kLzx)
            return StoredRead::NeedsLibrary;
    }
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return files[a].folder < files[b].folder; });
    members->resize(files.size());
    for (size_t i = 0; i < order.size(); ++i) {
        files[order[i]].member = i;
        (*members)[i].name = names[order[i]];
    }

    std::vector<const FileEntry*> inFolder;
    size_t next = 0;
    for (size_t f = 0; f < folders.size(); ++f) {
        inFolder.clear();
        for (; next < order.size() && files[order[next]].folder == f; ++next)
            inFolder.push_back(&files[order[next]]);
        if (!readFolder(cursor, folders[f], dataReserve, inFolder, members, error)) {
            members->clear();
            return StoredRead::Refused;
        }
    }
    return StoredRead::Read;
}

} // namespace cabinet
