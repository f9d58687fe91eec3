// Walking the records of a metafile image, as the system's record enumeration offers it to code
// that reads a page rather than draws it (a page-text search, for one).
#pragma once

#include "Metafile.h"

#include <cstdint>
#include <functional>

// One record: its type and all of its bytes (type and size fields included).
struct TEnhMetaRecord {
    std::uint32_t Type = 0;
    const char* Data = nullptr;
    std::uint32_t Size = 0;
};

// Answers true to go on with the next record, false to stop.
using TEnhMetaRecordProc = std::function<bool(const TEnhMetaRecord& record)>;

// Hands every record of the image to `proc` in order, from the header to the end-of-file record.
// Only records that lie wholly inside the image are handed over: a record whose size is not a
// whole number of 4-byte units or runs past the image ends the walk. Answers false when `proc`
// stopped it, true when every record was seen (also for an empty metafile).
bool EnumEnhMetaFile(const TMetafile& metafile, const TEnhMetaRecordProc& proc);
