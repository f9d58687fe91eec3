// Checking a cabinet's layout from its tables and block headers before anything is unpacked.
#include "CabinetLayout.h"

#include <iterator>
#include <map>
#include <string_view>

namespace cabinet {
namespace {

// Walks the data blocks of one folder by their headers only, as the readers walk them.
class HeaderWalk {
public:
    HeaderWalk(const unsigned char* data, size_t size, uint32_t start, uint8_t reserve)
        : cursor_(data, size), reserve_(reserve), started_(cursor_.seek(start))
    {
    }

    // To the next block; false when its header and bytes go past the data.
    bool next()
    {
        uint32_t sum = 0;
        uint16_t packed = 0;
        uint16_t unpacked = 0;
        const unsigned char* skipped = nullptr;
        if (!started_ || !cursor_.u32(&sum) || !cursor_.u16(&packed) || !cursor_.u16(&unpacked) ||
            !cursor_.bytes(reserve_, &skipped) || !cursor_.bytes(packed, &skipped))
            return false;
        passed_ += held_;
        held_ = unpacked;
        return true;
    }

    // Unpacked bytes of the blocks before the one held.
    uint64_t passed() const { return passed_; }
    // Unpacked bytes of the block held.
    uint16_t held() const { return held_; }
    // Where the bytes of the block held end in the cabinet.
    size_t position() const { return cursor_.position(); }

private:
    Cursor cursor_;
    uint8_t reserve_;
    bool started_;
    uint64_t passed_ = 0;
    uint16_t held_ = 0;
};

// Blocks of one folder walked: where in the cabinet they end, and the folder.
struct WalkedBlocks {
    size_t end = 0;
    size_t folder = 0;
};

std::string sharing(size_t earlier, size_t later)
{
    return "folders " + std::to_string(earlier) + " and " + std::to_string(later) + " share data blocks";
}

} // namespace

std::string LayoutRefusal(const char* data, size_t size, const CabinetTables& tables, const ReadLimits& limits)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const std::vector<size_t> order = ReadingOrder(tables);
    std::map<size_t, WalkedBlocks> walked;  // by where the blocks start in the cabinet
    uint64_t unpacked = 0;  // by all blocks walked
    size_t next = 0;
    while (next < order.size()) {
        const size_t f = tables.files[order[next]].folder;
        const FolderEntry& folder = tables.folders[f];
        // Blocks of another folder may neither hold this folder's start nor begin among its
        // blocks: the next of them fences this walk in.
        const auto after = walked.upper_bound(folder.dataOffset);
        if (after != walked.begin() && std::prev(after)->second.end > folder.dataOffset)
            return sharing(std::prev(after)->second.folder, f);
        HeaderWalk walk(bytes, size, folder.dataOffset, tables.dataReserve);
        bool walkedAny = false;
        for (; next < order.size() && tables.files[order[next]].folder == f; ++next) {
            const FileEntry& file = tables.files[order[next]];
            const std::string_view name = tables.names[order[next]];
            const uint64_t reach = uint64_t(file.offset) + file.size;
            if (reach > MaxFolderBytes)
                return "the member \"" + std::string(name) + "\" lies beyond the " + std::to_string(MaxFolderBytes) +
                       " bytes a folder holds";
            // A member of no bytes needs no block (the library is told to pass over it).
            if (file.size == 0)
                continue;
            if (file.offset < walk.passed())
                return "the member \"" + std::string(name) +
                       "\" begins before the data block that holds the end of the one before it, so its folder "
                       "would be read again";
            while (walk.passed() + walk.held() < reach) {
                if (!walk.next())
                    return std::string();  // the readers stop at this block too
                walkedAny = true;
                if (after != walked.end() && walk.position() > after->first)
                    return sharing(after->second.folder, f);
                unpacked += walk.held();
                if (unpacked > limits.totalBytes) {
                    if (limits.exceeded)
                        *limits.exceeded = true;
                    return "the data blocks up to the members unpack to more than the " +
                           std::to_string(limits.totalBytes) + " bytes allowed";
                }
            }
        }
        if (walkedAny)
            walked.emplace(folder.dataOffset, WalkedBlocks{walk.position(), f});
    }
    return std::string();
}

std::string LayoutRefusal(const char* data, size_t size, const ReadLimits& limits)
{
    Cursor cursor(reinterpret_cast<const unsigned char*>(data), size);
    CabinetTables tables;
    std::string error;
    if (!ReadCabinetTables(cursor, &tables, &error))
        return std::string();
    return LayoutRefusal(data, size, tables, limits);
}

} // namespace cabinet
