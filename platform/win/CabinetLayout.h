// The check of how a cabinet lays its members over its data blocks, made from its tables and the
// headers of its blocks alone (nothing unpacked, no checksum) before either reader, ours or the
// cabinet library's, unpacks anything. Both walk a folder's blocks from its first one, and the
// library, taking the members of some bytes in turn (see ReadingOrder; it is told to pass over
// those of no bytes), goes back to the first block for a member that begins before the block
// holding the last byte it read. Nothing in the format bounds where members lie, so a small file
// could make a reader walk a large folder once for each member, or walk one chain of blocks for
// each of many folders. A cabinet that would make a reader walk any block twice, or unpack more
// than its caller allows to reach its members, is refused, so that reading any cabinet costs
// time in proportion to its size and the limits. Cabinet makers lay a folder's members end to
// end and each folder's blocks after the last one's, which none of this refuses. No Qt here
// (see Cabinet.h).
#pragma once

#include "Cabinet.h"
#include "CabinetTables.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace cabinet {

// The most a folder may unpack to: 65,535 blocks (its count of blocks has 16 bits) of 32 KB.
constexpr uint64_t MaxFolderBytes = uint64_t(65535) * 32768;

// Why the layout of the cabinet of `size` bytes at `data`, whose tables are `tables`, is
// refused; empty when it is not. Refused are:
// - a member that lies beyond MaxFolderBytes in its folder;
// - a member of some bytes that begins before the block holding the last byte of the member of
//   some bytes before it, for which the library would go back to its folder's first block (a
//   member of no bytes reads nothing and ends no block);
// - two folders whose blocks, as far as their members need them, share bytes of the cabinet;
// - blocks walked to reach the members of all folders that unpack to more than
//   `limits.totalBytes` together.
// The blocks are walked only as far as the members need them. A block whose header and bytes go
// past the data ends the check there, for both readers stop at it too.
std::string LayoutRefusal(const char* data, size_t size, const CabinetTables& tables, const ReadLimits& limits);

// The same, the tables read here; empty when they cannot be read, for both readers refuse such a
// cabinet before they read any block.
std::string LayoutRefusal(const char* data, size_t size, const ReadLimits& limits);

} // namespace cabinet
