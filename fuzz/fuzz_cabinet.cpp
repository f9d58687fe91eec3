// Feeds arbitrary bytes to the cabinet reader of the documents and checks it against libgcab's:
// both must refuse the same inputs and hand out the same members, named and filled alike.
// Any difference aborts, so a finding shows where the readers part ways. The first byte chooses
// how the rest is used: odd, as it is; even, with the checksum of every data block the folder
// table points at made right first, so that mutations reach the decompression behind it. With
// bit 1 set both read within small limits, so that mutations reach the refusals of members and
// of layouts that would unpack beyond them.
#include "platform/win/Cabinet.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

// Small enough for inputs of a few KB to go beyond: a folder of blocks stored without bytes,
// each declaring 32 KB, reaches past them in 64 blocks.
const cabinet::ReadLimits kSmallLimits{uint64_t(1) << 16, uint64_t(1) << 21};

bool readWith(bool library, const std::string& cabinet, const cabinet::ReadLimits& limits, Members* members)
{
    const auto keep = [members](const std::string& name, const char* bytes, size_t length) {
        members->emplace_back(name, std::string(bytes, length));
    };
    std::string error;
    // The document's canonical name, so that the spelling rules are compared as well.
    const std::vector<std::string> canonical{"TEMP_LGD.ini"};
    const bool read =
        library ? cabinet::ReadAllThroughLibrary(cabinet.data(), cabinet.size(), keep, &error, canonical, {}, limits)
                : cabinet::ReadAll(cabinet.data(), cabinet.size(), keep, &error, canonical, {}, limits);
    if (!read && (error.empty() || !members->empty()))
        std::abort();  // a refusal says why and hands nothing out
    return read;
}

uint32_t get(const std::string& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

uint32_t checksum(const std::string& b, size_t at, size_t n, uint32_t sum)
{
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        sum ^= get(b, at + i, 4);
    uint32_t tail = 0;
    for (; i < n; ++i)
        tail = tail << 8 | static_cast<uint8_t>(b[at + i]);
    return sum ^ tail;
}

// Rewrites the checksums of the blocks of each folder, as far as the bytes go. Only a plain
// header (no reserved areas, no linked cabinets) is understood; others are left as they are.
void repairChecksums(std::string& b)
{
    if (b.size() < 36 || get(b, 30, 2) != 0)
        return;
    const uint32_t folders = get(b, 26, 2);
    for (uint32_t f = 0; f < folders && 36 + 8 * (f + 1) <= b.size(); ++f) {
        size_t at = get(b, 36 + 8 * f, 4);
        uint32_t blocks = get(b, 36 + 8 * f + 4, 2);
        for (; blocks > 0 && at + 8 <= b.size(); --blocks) {
            const size_t packed = get(b, at + 4, 2);
            if (at + 8 + packed > b.size())
                break;
            const uint32_t sum = checksum(b, at + 4, 4, checksum(b, at + 8, packed, 0));
            for (int i = 0; i < 4; ++i)
                b[at + static_cast<size_t>(i)] = static_cast<char>(sum >> (8 * i));
            at += 8 + packed;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string cabinet(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!(data[0] & 1))
        repairChecksums(cabinet);
    const cabinet::ReadLimits limits = data[0] & 2 ? kSmallLimits : cabinet::ReadLimits{};
    Members ours;
    Members theirs;
    const bool oursRead = readWith(false, cabinet, limits, &ours);
    const bool theirsRead = readWith(true, cabinet, limits, &theirs);
    if (oursRead != theirsRead || ours != theirs)
        std::abort();
    return 0;
}
