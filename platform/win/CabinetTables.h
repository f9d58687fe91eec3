// The header and tables of a cabinet held in memory, read as the cabinet library reads them: in
// sequence (the offset of the file table is not used), strings ending at a NUL or at the end of
// the data. Our reader (CabinetReader.h) and the layout check (CabinetLayout.h) read them alike
// through this. No Qt here (see Cabinet.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cabinet {

// Reads little-endian fields in sequence; every read past the end fails.
class Cursor {
public:
    // Reads the `size` bytes at `data`, which outlive the cursor.
    Cursor(const unsigned char* data, size_t size)
        : data_(data), size_(size)
    {
    }

    // The bytes after the position.
    size_t remaining() const { return size_ - pos_; }
    // The position, from the start of the data.
    size_t position() const { return pos_; }
    // One byte.
    bool u8(uint8_t* v);
    // Two bytes, low first.
    bool u16(uint16_t* v);
    // Four bytes, low first.
    bool u32(uint32_t* v);
    // Hands out the next `n` bytes in place.
    bool bytes(size_t n, const unsigned char** p);
    // A string ends at a NUL, which is passed over, or at the end of the data; none is left
    // when the data has already ended.
    bool string(std::string_view* s);
    // Moves to an absolute offset, which may be the end but not past it.
    bool seek(uint64_t offset);

private:
    const unsigned char* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A folder as its table gives it.
struct FolderEntry {
    uint32_t dataOffset = 0;  // of its first data block, from the start of the cabinet
    uint16_t compression = 0;  // the low four bits of its type: 0 stored, 1 MSZIP, 3 LZX, ...
};

// A member as the file table gives it.
struct FileEntry {
    uint32_t size = 0;
    uint32_t offset = 0;  // within the folder's uncompressed data
    uint16_t folder = 0;
};

// What the header and the tables of a cabinet say.
struct CabinetTables {
    std::vector<FolderEntry> folders;
    std::vector<FileEntry> files;
    std::vector<std::string_view> names;  // of the files, pointing into the cabinet's bytes
    uint8_t dataReserve = 0;  // bytes reserved in every data block after its sizes
};

// Reads the header and the folder and file tables, leaving the cursor after the file table.
// Refuses what the library refuses there: a short header or table, a file naming no folder.
// False with *error set.
bool ReadCabinetTables(Cursor& cursor, CabinetTables* tables, std::string* error);

// The indexes of the files in the order the library reads them: folder by folder, within a
// folder by offset, and files of one offset in the reverse order of the file table (the library
// keeps a folder's files in a list it adds to at the front, and sorts that list stably).
std::vector<size_t> ReadingOrder(const CabinetTables& tables);

} // namespace cabinet
