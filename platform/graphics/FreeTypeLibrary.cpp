/*
 * Lets FreeType grow blocks in place: each block records its room in a header, and a growth that
 * fits the room returns the same pointer. FreeType holds pointers kHeader bytes past what malloc
 * returned, so every block must go back through release. The class and the free function both
 * start their library through NewGrowingFreeType.
 */
#include "FreeTypeLibrary.h"

#include FT_MODULE_H

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Each block has its room in front of it, in a header as wide as the strictest alignment, so that
// the block itself stays aligned for anything.
constexpr size_t kHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t) : sizeof(size_t);

size_t& roomOf(void* block)
{
    return *reinterpret_cast<size_t*>(static_cast<char*>(block) - kHeader);
}

void* allocateRoom(size_t room)
{
    if (room > std::numeric_limits<size_t>::max() - kHeader)
        return nullptr;
    char* start = static_cast<char*>(std::malloc(kHeader + room));
    if (!start)
        return nullptr;
    *reinterpret_cast<size_t*>(start) = room;
    return start + kHeader;
}

// FreeType clears what it asks to be cleared itself.
void* allocate(FT_Memory, long size)
{
    return size <= 0 ? nullptr : allocateRoom(size_t(size));
}

void release(FT_Memory, void* block)
{
    if (block)
        std::free(static_cast<char*>(block) - kHeader);
}

void* reallocate(FT_Memory memory, long currentSize, long newSize, void* block)
{
    if (!block)
        return allocate(memory, newSize);
    const size_t room = roomOf(block);
    // A shrink keeps the block and its recorded room, so growing back costs no move.
    if (newSize <= 0 || size_t(newSize) <= room)
        return block;
    // With a room of 100, a request for 120 gets 150, and a later one for 140 stays in place.
    // Above a third of the largest size_t only the request is taken, so the sum cannot wrap.
    const size_t grown = room > std::numeric_limits<size_t>::max() / 3 ? size_t(newSize)
                                                                         : std::max(size_t(newSize), room + room / 2);
    void* moved = allocateRoom(grown);
    // The old block is still whole here, so FreeType can go on using or freeing it.
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, std::min(size_t(std::max(currentSize, 0L)), room));
    release(memory, block);
    return moved;
}

FT_Memory growingMemory()
{
    static FT_MemoryRec_ memory{nullptr, allocate, release, reallocate};
    return &memory;
}

} // namespace

FT_Error NewGrowingFreeType(FT_Library* library)
{
    // FT_New_Library starts with no modules, so the font drivers have to be added afterwards.
    const FT_Error error = FT_New_Library(growingMemory(), library);
    if (error != 0)
        return error;
    FT_Add_Default_Modules(*library);
    FT_Set_Default_Properties(*library);
    return 0;
}

TGrowingFreeType::TGrowingFreeType()
{
    if (NewGrowingFreeType(&library_) != 0)
        library_ = nullptr;
}

TGrowingFreeType::~TGrowingFreeType()
{
    if (library_)
        FT_Done_Library(library_);
}
