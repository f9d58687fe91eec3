// Our own reader of cabinets held in memory, for folders stored as they are or compressed with
// MSZIP: the document files take that road on every open, and it needs neither a stream object
// nor the 94 KB buffer the cabinet library takes per cabinet. It takes and refuses the same
// cabinets as the library's reader, which stays for LZX folders (see Cabinet.cpp). No Qt here
// (see Cabinet.h).
#pragma once

#include "Cabinet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cabinet {

// A member read out of a cabinet: its name as stored, which points into the cabinet's bytes,
// and its bytes.
struct StoredMember {
    std::string_view name;
    std::string bytes;
};

// What ReadStoredCabinet made of a cabinet.
enum class StoredRead {
    Read,         // every member is in *members
    Refused,      // damaged or not a cabinet; *error says why
    NeedsLibrary  // a member lies in a folder of another compression (LZX, say)
};

// Reads every member of a cabinet held in memory, folder by folder and within a folder in the
// order of the file table. Refuses what the cabinet library's reader refuses: a short header,
// a file naming no folder, two files of one name in a folder, a data block unpacking to more
// than 32 KB, a stored block over 32 KB or a compressed one over 38 KB packed, a checksum that
// does not match, MSZIP data that is not "CK" and one whole deflate stream of exactly the
// block's size, a member reaching past the data. Refuses too, before anything is decompressed,
// members that the file table declares beyond `limits` and the layouts LayoutRefusal refuses
// (CabinetLayout.h), so each block is read at most once. Blocks are read only as far as the
// members need them. Never reads outside [data, data + size).
StoredRead ReadStoredCabinet(const char* data, size_t size, std::vector<StoredMember>* members, std::string* error,
                             const ReadLimits& limits = {});

// Why members of these sizes go beyond `limits`; empty when they stay within them.
std::string ExceedsLimits(const std::vector<uint64_t>& memberSizes, const ReadLimits& limits);

} // namespace cabinet
