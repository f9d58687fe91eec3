// Reading a cabinet's header and tables as the cabinet library reads them.
#include "CabinetTables.h"

#include <algorithm>
#include <cstring>

namespace cabinet {
namespace {

// Each flag announces optional header fields: kFlagReserve the reserve sizes, the other two a pair
// of strings each. ReadCabinetTables has to step over them to find the folder table.
constexpr uint16_t kFlagPrevious = 0x0001;
constexpr uint16_t kFlagNext = 0x0002;
constexpr uint16_t kFlagReserve = 0x0004;
constexpr uint16_t kCompressionMask = 0x000f;

} // namespace

bool Cursor::u8(uint8_t* v)
{
    // pos_ never passes size_, so the subtraction cannot wrap. The form pos_ + n > size_ could
    // overflow for a large n in bytes(). A failed read leaves both the position and *v as they
    // were.
    if (size_ - pos_ < 1)
        return false;
    *v = data_[pos_++];
    return true;
}

bool Cursor::u16(uint16_t* v)
{
    if (size_ - pos_ < 2)
        return false;
    *v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
}

bool Cursor::u32(uint32_t* v)
{
    // Each byte is widened before its shift in the line below, because a top byte of 0x80 or more
    // shifted by 24 would not fit a signed int.
    if (size_ - pos_ < 4)
        return false;
    *v = static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
         static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
}

bool Cursor::bytes(size_t n, const unsigned char** p)
{
    if (size_ - pos_ < n)
        return false;
    *p = data_ + pos_;
    pos_ += n;
    return true;
}

bool Cursor::string(std::string_view* s)
{
    if (pos_ >= size_)
        return false;
    // With "ab" and a NUL at position 10, the string is "ab" and the position becomes 13. If the
    // data ends right after "ab", it becomes 12. A NUL at once gives an empty string and still
    // succeeds.
    const auto* start = data_ + pos_;
    const auto* nul = static_cast<const unsigned char*>(std::memchr(start, 0, size_ - pos_));
    const size_t length = nul ? static_cast<size_t>(nul - start) : size_ - pos_;
    *s = std::string_view(reinterpret_cast<const char*>(start), length);
    pos_ += nul ? length + 1 : length;
    return true;
}

bool Cursor::seek(uint64_t offset)
{
    // Compared in 64 bits before the cast below, so an offset too large for size_t is refused and
    // not cut short.
    if (offset > size_)
        return false;
    pos_ = static_cast<size_t>(offset);
    return true;
}

// Each field is read from where the one before it ended, so leaving out or reordering a read
// shifts everything after it. On failure *tables may be partly filled and must not be used.
bool ReadCabinetTables(Cursor& cursor, CabinetTables* tables, std::string* error)
{
    const auto refuse = [error](const char* why) {
        *error = why;
        return false;
    };
    const unsigned char* signature = nullptr;
    if (!cursor.bytes(4, &signature))
        return refuse("unexpected end of the header");
    if (std::memcmp(signature, "MSCF", 4) != 0)
        return refuse("not a cabinet");
    // With the signature, the fixed header takes 4 + 5 * 4 + 2 * 1 + 5 * 2 = 36 bytes. The skip
    // variables only take up fields nobody needs.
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
    const unsigned char* reserved = nullptr;
    // Set to zero first, because the field is in the cabinet only when the reserve flag is set and
    // the caller's struct may hold an older value.
    tables->dataReserve = 0;
    if (ok && (flags & kFlagReserve)) {
        ok = cursor.u16(&headerReserve) && cursor.u8(&folderReserve) && cursor.u8(&tables->dataReserve) &&
             cursor.bytes(headerReserve, &reserved);
    }
    // The strings are read only to move the cursor past them. A failure in any of these steps
    // keeps ok false, and the check below reports it.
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
    // The check above counts 8 fixed bytes and the reserve for each entry: 3 folders with 4
    // reserved bytes need 3 * 12 = 36 bytes.
    tables->folders.assign(folderCount, FolderEntry{});
    for (FolderEntry& folder : tables->folders) {
        uint16_t blocks = 0;
        uint16_t type = 0;
        if (!cursor.u32(&folder.dataOffset) || !cursor.u16(&blocks) || !cursor.u16(&type) ||
            !cursor.bytes(folderReserve, &reserved))
            return refuse("unexpected end of the folder table");
        // The higher bits of the type are dropped: 0x1503 becomes 3, which the reader takes as
        // LZX.
        folder.compression = type & kCompressionMask;
    }

    // Sixteen bytes and at least one of name per member.
    if (size_t(fileCount) * 17 > cursor.remaining())
        return refuse("unexpected end of the file table");
    tables->files.assign(fileCount, FileEntry{});
    tables->names.assign(fileCount, std::string_view());
    for (size_t i = 0; i < tables->files.size(); ++i) {
        FileEntry& file = tables->files[i];
        if (!cursor.u32(&file.size) || !cursor.u32(&file.offset) || !cursor.u16(&file.folder) ||
            !cursor.u16(&skip16) || !cursor.u16(&skip16) || !cursor.u16(&skip16) || !cursor.string(&tables->names[i]))
            return refuse("unexpected end of the file table");
        // Later code compares this index with positions in the folder table, so a file with an
        // index outside it would never be read.
        if (file.folder >= folderCount)
            return refuse("invalid folder index");
    }
    return true;
}

std::vector<size_t> ReadingOrder(const CabinetTables& tables)
{
    std::vector<size_t> order(tables.files.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const std::vector<FileEntry>& files = tables.files;
    // The comparison ends on the index, so no two files are equal and std::sort gives one fixed
    // order. Files 0, 1 and 2 of one folder at offsets 100, 0 and 0 come out as 2, 1, 0.
    std::sort(order.begin(), order.end(), [&files](size_t a, size_t b) {
        if (files[a].folder != files[b].folder)
            return files[a].folder < files[b].folder;
        if (files[a].offset != files[b].offset)
            return files[a].offset < files[b].offset;
        return a > b;
    });
    return order;
}

} // namespace cabinet
