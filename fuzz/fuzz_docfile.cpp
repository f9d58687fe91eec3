// Feeds arbitrary bytes to the document reader: the road LoadDocFile takes once the file is read
// (LoadDocBytes: the cabinet reader, the settings text, the layout and data sections, the upgrade
// and the pictures, all in memory). The first byte chooses how the rest is used:
// - odd: the rest is a document file (a cabinet) as it would lie on disk;
// - even: the rest is the members of a document, packed into a cabinet here first: the settings
//   text, then the nine pictures in member order, separated by the marker below. This reaches
//   the sections, the rows, the upgrade and the pictures far more often than random cabinets
//   would. Bit 1 packs with MSZIP instead of storing.
// Nothing may crash or leak. A document that was read must pack and read back, and packing is
// then a fixed point: the document read back packs to the same members. That round trip costs
// about four readings, so it runs for one input in sixteen, picked by a hash of the input: the
// same input always takes the same road, and the reader, which faces the outside, gets the time.
#include "model/DocFile.h"
#include "model/DocFileLimits.h"
#include "model/DocFileMembers.h"
#include "platform/rtl/IniFiles.h"
#include "model/Globals.h"
#include "platform/win/CabinetTools.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

// Separates the members of an even input.
constexpr char kMarker[] = "\n--LGD-MEMBER--\n";

// The members of an even input, under the names of a document file.
QList<CabinetMember> splitMembers(const char* data, size_t size)
{
    const QStringList names = DocFileMemberNames();
    const size_t markerLength = sizeof kMarker - 1;
    QList<CabinetMember> members;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // memmem, so that the fuzzer learns the marker from the comparison.
        const void* found = ::memmem(data, size, kMarker, markerLength);
        const size_t length = found ? static_cast<size_t>(static_cast<const char*>(found) - data) : size;
        members.append(CabinetMember{names[i], QByteArray(data, static_cast<qsizetype>(length))});
        if (!found)
            break;
        data += length + markerLength;
        size -= length + markerLength;
    }
    return members;
}

QList<CabinetMember> packed(const typDocument& document)
{
    QList<CabinetMember> members;
    if (!PackDocMembers(document, &members))
        std::abort();
    return members;
}

bool sameMembers(const QList<CabinetMember>& a, const QList<CabinetMember>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].bytes != b[i].bytes)
            return false;
    }
    return true;
}

// True when the members of an even input go beyond the limits of a document, which the reader
// refuses as a whole: the settings text too long, or the rows or pictures it leads to too many.
bool beyondLimits(const QList<CabinetMember>& members)
{
    DocMemoryMembers memory;
    for (const CabinetMember& m : members)
        memory.Buffers.insert(m.name, m.bytes);
    TMemIniFile ini;
    return !ReadDocSettingsText(memory, DocIniMemberName(), ini) || !DocReadBeyondLimits(ini, memory).isEmpty();
}

// True for the inputs whose document is saved and read back; see the top of the file.
bool roundTripped(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    return std::hash<std::string_view>{}(input) % 16 == 0;
}

} // namespace

// Without TZ the C library looks at /etc/localtime again every time the clock is read as local
// time (the packer stamps every member), a few system calls per run; with TZ naming that same
// file it reads it once.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("TZ", ":/etc/localtime", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* body = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    const QString path = QStringLiteral("/fuzz/in.lgd");

    QByteArray cabinet;
    QList<CabinetMember> members;
    if (data[0] & 1) {
        cabinet = QByteArray(body, static_cast<qsizetype>(length));
    } else {
        members = splitMembers(body, length);
        UnicodeString error;
        if (!CabinetPack(members, &cabinet, &error, (data[0] & 2) != 0))
            std::abort();  // any bytes under the document's names make a cabinet
    }
    // A document of this run alone, so that every allocation of the run is freed in it; the
    // settings written come from the open document, which takes the indexes read.
    typDocument document;
    const bool read = LoadDocBytes(document, path, cabinet, {});
    if (!(data[0] & 1) && !read && !beyondLimits(members))
        std::abort();  // the settings text is there and within the limits: reading must succeed
    if (!read || !roundTripped(data, size))
        return 0;
    Document.PaperIndex = document.PaperIndex;
    Document.ZoomIndex = document.ZoomIndex;
    Document.KindIndex = document.KindIndex;

    // Saved and opened again, the document saves to the same members.
    const QList<CabinetMember> first = packed(document);
    QByteArray again;
    UnicodeString error;
    if (!CabinetPack(first, &again, &error) || !LoadDocBytes(document, path, again, {}))
        std::abort();
    if (!sameMembers(packed(document), first))
        std::abort();
    return 0;
}
