// Our reader of stored and MSZIP cabinets against libgcab's: whole and damaged cabinets built
// byte by byte here, and every cabinet fixture, must be taken or refused alike and give the
// same members.
#include "platform/win/Cabinet.h"
#include "platform/win/CabinetReader.h"
#include "platform/win/CabinetTools.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using testsupport::fixturePath;
using testsupport::readFile;

namespace {

// Appends the low 16 bits of v, low byte first, so 0x5821 becomes the bytes 21 58. Higher bits are
// dropped, so a size or count written here must stay below 65,536.
void put16(QByteArray* b, unsigned v)
{
    b->append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

// The low half goes first, which together with put16's own order gives a little-endian word:
// 0x12345678 is written as 78 56 34 12.
void put32(QByteArray* b, uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// XORs the data into the seed as little-endian 32-bit words, then the one to three bytes left over
// as one more word. The seed lets one call carry on from another, which build() uses to add a
// block's sizes to the sum of its payload.
uint32_t checksum(const QByteArray& p, uint32_t seed)
{
    uint32_t sum = seed;
    qsizetype i = 0;
    for (; i + 4 <= p.size(); i += 4)
        sum ^= uint8_t(p[i]) | uint32_t(uint8_t(p[i + 1])) << 8 | uint32_t(uint8_t(p[i + 2])) << 16 |
               uint32_t(uint8_t(p[i + 3])) << 24;
    // The leftover bytes go in the other way round from the whole words, the first one highest:
    // 'a', 'b', 'c' at the end give 0x616263. With nothing left over the tail is 0 and changes
    // nothing.
    uint32_t tail = 0;
    for (; i < p.size(); ++i)
        tail = tail << 8 | uint8_t(p[i]);
    return sum ^ tail;
}

// One data block as build() writes it. The fields let a case declare an unpacked size the payload
// does not have, or spoil the checksum, while the rest of the block stays well formed.
struct Block {
    QByteArray payload;
    int unpacked = -1;  // the payload's size when negative
    // Flips the lowest bit of the right sum. When zeroSum is set too, zeroSum wins.
    bool badSum = false;
    // Writes 0 in place of the sum. For a stored block of kText the right sum is 0x00500050, since
    // the payload's 20 words cancel out and the two sizes of 80 remain, so a 0 there is a
    // mismatch.
    bool zeroSum = false;
};

// Its blocks unpack one after another into a single stretch of bytes, and File::offset counts
// within that stretch. build() works out the start and block count itself, so a case that needs a
// different start patches the finished bytes.
struct Folder {
    unsigned type = 0;  // 0 stored, 1 MSZIP, ...
    std::vector<Block> blocks;
};

// One entry of the file table. Size and offset are in unpacked bytes, and folder is an index into
// the folder table. Nothing checks them against the blocks, which is how a case points a member
// past the data or at a folder that is not there.
struct File {
    QByteArray name;
    uint32_t size = 0;
    uint32_t offset = 0;
    unsigned folder = 0;
};

// What goes between the fixed header and the folder table, and how the data blocks look.
struct Shape {
    // build() writes these bits as given and does not derive them from the fields below. A case
    // that sets 0x0004 must also put the reserve sizes into headerExtra, and one that sets 0x0003
    // the names, or a reader would look for the folder table in the wrong place.
    unsigned flags = 0;
    QByteArray headerExtra;  // reserve sizes and area, or the names of linked cabinets
    QByteArray dataReserve;  // put in every data block when the reserve flag says so
    // Drops the last byte of the finished cabinet. That byte is the last name's terminator only
    // when no folder has a block, since data comes after the file table.
    bool cutLastNameTerminator = false;
};

// A cabinet of the given folders and files, data laid out after the file table.
QByteArray build(const std::vector<File>& files, const std::vector<Folder>& folders, const Shape& shape = {})
{
    QByteArray fileTable;
    for (const File& f : files) {
        put32(&fileTable, f.size);
        put32(&fileTable, f.offset);
        put16(&fileTable, f.folder);
        put16(&fileTable, 0x5821);
        put16(&fileTable, 0x6000);
        put16(&fileTable, 0x20);
        fileTable.append(f.name).append('\0');
    }
    // 36 is the length of the head written below: 4 bytes of signature, five 32-bit fields, two
    // single bytes and five 16-bit fields.
    const uint32_t headerSize = 36 + uint32_t(shape.headerExtra.size());
    const uint32_t folderSize = 8 * uint32_t(folders.size());
    // Where the first data block starts. It depends on the length of the file table, so that table
    // is built before the folder table, which needs this position. For kWhole in kStored it is 36
    // + 8 + 22 = 66.
    uint32_t at = headerSize + folderSize + uint32_t(fileTable.size());
    QByteArray folderTable;
    QByteArray data;
    for (const Folder& folder : folders) {
        // Written before the folder's own blocks are added, so it points at the first of them. A
        // folder without blocks gets the place where the next block would go, which for the last
        // folder is the end of the cabinet.
        put32(&folderTable, at + uint32_t(data.size()));
        put16(&folderTable, unsigned(folder.blocks.size()));
        put16(&folderTable, folder.type);
        for (const Block& b : folder.blocks) {
            QByteArray sizes;
            put16(&sizes, unsigned(b.payload.size()));
            put16(&sizes, unsigned(b.unpacked < 0 ? b.payload.size() : b.unpacked));
            // The sizes are summed apart from the payload, whose length need not be a multiple of
            // four: one run over both would shift the words. The reserve bytes do not enter the
            // sum.
            const uint32_t sum = checksum(sizes, checksum(b.payload, 0));
            put32(&data, b.zeroSum ? 0 : b.badSum ? sum ^ 1 : sum);
            data.append(sizes).append(shape.dataReserve).append(b.payload);
        }
    }
    QByteArray head("MSCF");
    put32(&head, 0);
    // The length before any cut. The terminator is chopped off after this is written, so a cut
    // cabinet states one byte more than it has.
    put32(&head, at + uint32_t(data.size()));
    put32(&head, 0);
    put32(&head, headerSize + folderSize);
    put32(&head, 0);
    head.append(char(3)).append(char(1));
    put16(&head, unsigned(folders.size()));
    put16(&head, unsigned(files.size()));
    put16(&head, shape.flags);
    put16(&head, 0x1234);
    put16(&head, 0);
    QByteArray cab = head + shape.headerExtra + folderTable + fileTable + data;
    if (shape.cutLastNameTerminator)
        cab.chop(1);
    return cab;
}

// One MSZIP block of deflate's stored kind: "CK", then the block header and the bytes.
QByteArray mszipStored(const QByteArray& bytes, bool final = true)
{
    // The framing costs 7 bytes: "CK", one byte with the final bit, the length and its complement,
    // so 80 bytes become 87. With `final` false the deflate stream has no end, unless another
    // block follows.
    QByteArray b("CK");
    b.append(char(final ? 1 : 0));
    put16(&b, unsigned(bytes.size()));
    // Deflate repeats the length inverted as a check on it. For 80, which is 0x0050, that is
    // 0xffaf.
    put16(&b, ~unsigned(bytes.size()) & 0xffff);
    return b + bytes;
}

// One MSZIP block of `packed` bytes (32,775 or more) that does not compress: at most 32 KB as
// deflate's stored kind, after as many empty stored blocks as make up the length.
QByteArray mszipPadded(int packed, int* unpacked)
{
    // Empty blocks of 5 bytes take up what exceeds 32,775, rounded up so that at most 32,768 bytes
    // remain for content. For 38,912 that is 1,228 blocks, or 6,140 bytes, and 32,765 bytes of
    // content: 2 + 6,140 + 5 + 32,765 = 38,912.
    const int padding = 5 * ((packed - 7 - 32768 + 4) / 5);
    *unpacked = packed - 7 - padding;
    QByteArray b("CK");
    // mid(2) drops the "CK", which stands once at the start of an MSZIP block. The empty blocks
    // are not final, or the stream would end at the first of them.
    for (int i = 0; i < padding / 5; ++i)
        b += mszipStored("", false).mid(2);
    QByteArray bytes(*unpacked, '\0');
    // The product wraps at 32 bits, which is well defined for uint32_t, so the bytes come out the
    // same on each run. Varied bytes make a lost or shifted one show, where zeros would hide it.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((uint32_t(i) * 2654435761u) >> 24);
    return b + mszipStored(bytes).mid(2);
}

// The member gets exactly the size the block unpacks to, which mszipPadded has to work out first:
// 32,768 for 32,775 packed bytes, 32,766 for 38,913.
QByteArray withMszipBlockOf(int packed)
{
    int unpacked = 0;
    const QByteArray block = mszipPadded(packed, &unpacked);
    return build({{"a", uint32_t(unpacked), 0, 0}}, {{1, {{block, unpacked}}}});
}

// 80 bytes, the figure the cases count with: a member of 100 bytes ends 20 bytes into the second
// such block. It must stay above kStored, which copies it, because objects of one source file are
// initialised in the order they are defined.
const QByteArray kText = QByteArray("abcdefgh").repeated(10);

using Members = std::vector<std::pair<std::string, std::string>>;

// Gives both readers the same list of spellings, so a difference in names comes from the readers
// themselves. Members are added to the list passed in, which is not emptied first. They are copied
// by length, so zero bytes inside them survive.
bool readAll(bool library, const QByteArray& cab, Members* members, std::string* error)
{
    const auto keep = [members](const std::string& name, const char* data, size_t size) {
        members->emplace_back(name, std::string(data, size));
    };
    const std::vector<std::string> canonical{"TEMP_LGD.ini"};
    return library ? cabinet::ReadAllThroughLibrary(cab.constData(), size_t(cab.size()), keep, error, canonical)
                   : cabinet::ReadAll(cab.constData(), size_t(cab.size()), keep, error, canonical);
}

// Both readers take or refuse the cabinet alike and hand out the same members.
void expectSameAsLibrary(const QByteArray& cab, const std::string& what, bool* read = nullptr, Members* got = nullptr,
                         std::string* error = nullptr)
{
    Members ours;
    Members theirs;
    std::string ourError;
    std::string theirError;
    const bool oursRead = readAll(false, cab, &ours, &ourError);
    const bool theirsRead = readAll(true, cab, &theirs, &theirError);
    EXPECT_EQ(oursRead, theirsRead) << what << ": ours \"" << ourError << "\", libgcab \"" << theirError << "\"";
    // Compared after a refusal too: one reader must not have handed out members that the other
    // held back.
    EXPECT_EQ(ours, theirs) << what;
    // Our reader must give a reason exactly when it refuses, so a refusal without a text fails
    // here.
    EXPECT_EQ(oursRead, ourError.empty()) << what;
    // A failed EXPECT does not leave the function, so callers get these answers even when the
    // readers disagreed.
    if (read)
        *read = oursRead;
    if (got)
        *got = ours;
    if (error)
        *error = ourError;
}

// One row of the table below. The cabinet is held as a function, which lets a row patch bytes
// after build() and puts off the building until the row's test runs.
struct Case {
    const char* what;
    std::function<QByteArray()> cabinet;
    bool read;
    const char* why = nullptr;  // what the refusal says, where it matters
};

// GoogleTest finds this by overload and prints the row's text. Without it a failing row would be
// shown as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

class CabinetReaderCases : public ::testing::TestWithParam<Case> {};

TEST_P(CabinetReaderCases, TakesAndRefusesAsLibgcabDoes)
{
    const QByteArray cab = GetParam().cabinet();
    std::vector<cabinet::StoredMember> members;
    std::string error;
    // Asked directly first, because ReadAll hands cabinets it cannot read itself on to libgcab.
    // The comparison below would then set libgcab against itself and say nothing about our reader.
    const cabinet::StoredRead own = cabinet::ReadStoredCabinet(cab.constData(), size_t(cab.size()), &members, &error);
    EXPECT_NE(own, cabinet::StoredRead::NeedsLibrary) << "read by our own reader";
    bool read = false;
    std::string why;
    expectSameAsLibrary(cab, GetParam().what, &read, nullptr, &why);
    EXPECT_EQ(read, GetParam().read);
    // Only our reader's message is searched, as that is the one expectSameAsLibrary gives back.
    // libgcab's wording may differ.
    if (GetParam().why) {
        EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
    }
}

// Covers kText exactly, so a block that yields even one byte less cannot satisfy it.
const File kWhole{"a.txt", 80, 0, 0};
const Folder kStored{0, {{kText}}};

QByteArray withHeaderReserve(const QByteArray& dataReserve)
{
    // The reserve sizes are 3 bytes for the header, none for a folder and the length of
    // dataReserve for a block, which has to fit in one byte. "RES" then fills the header's area,
    // and the header grows to 36 + 7 = 43 bytes.
    QByteArray extra;
    put16(&extra, 3);
    extra.append(char(0)).append(char(dataReserve.size())).append("RES");
    return build({kWhole}, {kStored}, {0x0004, extra, dataReserve, false});
}

// Several rows turn on one rule: a folder is unpacked forwards with one block held, and a member
// that has bytes may not start before the block held when its turn comes. With blocks of 80, a
// member from 0 to 150 leaves the second block held, so one starting at 85 is taken and one
// starting at 5 is refused.
INSTANTIATE_TEST_SUITE_P(
    Damage, CabinetReaderCases,
    ::testing::Values(
        Case{"stored", [] { return build({kWhole}, {kStored}); }, true},
        Case{"MSZIP", [] { return build({kWhole}, {{1, {{mszipStored(kText), 80}}}}); }, true},
        Case{"two members over two MSZIP blocks",
             [] {
                 // "a" crosses the border at 80 and ends at 100, where "b" starts, in the block
                 // already unpacked.
                 return build({{"a", 100, 0, 0}, {"b", 60, 100, 0}},
                              {{1, {{mszipStored(kText), 80}, {mszipStored(kText), 80}}}});
             },
             true},
        Case{"a member starting before the block held, which would start the folder again",
             [] { return build({{"a", 150, 0, 0}, {"b", 10, 5, 0}}, {{0, {{QByteArray(80, 'P')}, {QByteArray(80, 'Q')}}}}); },
             false, "read again"},
        Case{"a member starting in the block held, inside the member before it",
             [] { return build({{"a", 150, 0, 0}, {"b", 10, 85, 0}}, {{0, {{QByteArray(80, 'P')}, {QByteArray(80, 'Q')}}}}); },
             true},
        Case{"members end to end over blocks, empty ones between them",
             [] {
                 // "e" lies where "a" ends, and "f" at 160, the very end of the folder: no byte
                 // follows there, but an empty member needs none.
                 return build({{"a", 100, 0, 0}, {"e", 0, 100, 0}, {"b", 60, 100, 0}, {"f", 0, 160, 0}},
                              {{1, {{mszipStored(kText), 80}, {mszipStored(kText), 80}}}});
             },
             true},
        Case{"an empty member before the block held, last in its folder",
             [] { return build({{"a", 150, 0, 0}, {"e", 0, 5, 0}}, {{0, {{QByteArray(80, 'P')}, {QByteArray(80, 'Q')}}}}); },
             true},
        Case{"an empty member before the block held, then a member of some bytes",
             [] {
                 // When "e" comes up, the block from 80 on is held and offset 5 lies before it.
                 // Having no bytes, it calls for no block, and "b" is still read from 150.
                 return build({{"a", 150, 0, 0}, {"e", 0, 5, 0}, {"b", 10, 150, 0}},
                              {{0, {{QByteArray(80, 'P')}, {QByteArray(80, 'Q')}}}});
             },
             true},
        // As a save with the first stamp empty lays them: the library takes members of one offset
        // in the reverse order of the file table, so the empty one comes after the picture.
        Case{"an empty member sharing its offset with one that ends a block later, then a member",
             [] {
                 // They are taken as "t", "p", "e", "l". "p" ends at 110 in the second block, "e"
                 // at 10 then lies behind that block but is empty, and "l" starts at 110 in the
                 // block held.
                 return build({{"t", 10, 0, 0}, {"e", 0, 10, 0}, {"p", 100, 10, 0}, {"l", 20, 110, 0}},
                              {{1, {{mszipStored(kText), 80}, {mszipStored(kText), 80}}}});
             },
             true},
        Case{"a member listed after one of its offset that ends a block later",
             [] {
                 // The reverse order puts "l" first. It ends at 90, in the second block, and "s"
                 // at 70 would then need the first block again.
                 return build({{"s", 5, 70, 0}, {"l", 20, 70, 0}}, {{0, {{QByteArray(80, 'P')}, {QByteArray(80, 'Q')}}}});
             },
             false, "read again"},
        Case{"a member listed before one of its offset that ends a block later",
             [] {
                 // Here "s" is taken first and ends at 75, so the first block is still held when
                 // "l" starts at 70.
                 return build({{"l", 20, 70, 0}, {"s", 5, 70, 0}}, {{0, {{QByteArray(80, 'P')}, {QByteArray(80, 'Q')}}}});
             },
             true},
        Case{"two folders on the same blocks",
             [] {
                 QByteArray cab = build({kWhole, {"b", 8, 8, 1}}, {kStored, kStored});
                 // The folder table starts at byte 36 and has 8 bytes a folder, the data offset
                 // first, so byte 44 begins folder 1's offset. It now repeats folder 0's, and
                 // nothing points at folder 1's own block any more.
                 cab.replace(44, 4, cab.mid(36, 4));
                 return cab;
             },
             false, "share data blocks"},
        Case{"a folder starting among the blocks of the folder before it",
             [] {
                 QByteArray cab = build({{"a", 160, 0, 0}, {"b", 8, 8, 1}}, {{0, {{kText}, {kText}}}, kStored});
                 cab.replace(44, 4, cab.mid(36, 4));
                 // A block of kText takes 88 bytes, 8 of header and 80 of payload. The data starts
                 // at 36 + 16 + 36 = 88, so this low byte goes from 88 to 176 and no carry into
                 // the next byte is needed.
                 cab[44] = char(cab[44] + 88);  // the second block of folder 0
                 return cab;
             },
             false, "share data blocks"},
        Case{"a folder whose blocks run into the next folder's",
             [] {
                 QByteArray cab = build({{"a", 8, 0, 0}, {"b", 160, 0, 1}}, {kStored, {0, {{kText}, {kText}}}});
                 // The data starts at 88 here too, and folder 1 follows folder 0's single block,
                 // at 176. Folder 0's offset becomes 88 + 88 = 176, so its block is one of folder
                 // 1's.
                 cab[36] = char(cab[36] + 88);  // folder 0 starts at folder 1's second block
                 return cab;
             },
             false, "share data blocks"},
        Case{"an empty member beyond the most a folder holds",
             [] { return build({kWhole, {"e", 0, 0x7fff8001u, 0}}, {kStored}); }, false,
             "lies beyond"},
        Case{"members in two folders", [] { return build({kWhole, {"b", 8, 8, 1}}, {kStored, kStored}); }, true},
        Case{"one name in two folders: the later wins",
             [] { return build({{"TEMP_lgd.INI", 8, 0, 0}, {"temp_lgd.ini", 8, 8, 1}}, {kStored, kStored}); }, true},
        Case{"one name twice in a folder", [] { return build({kWhole, kWhole}, {kStored}); }, false},
        Case{"no folder for the file", [] { return build({{"a", 8, 0, 1}}, {kStored}); }, false},
        Case{"no files", [] { return build({}, {kStored}); }, true},
        Case{"data checksum wrong", [] { return build({kWhole}, {{0, {{kText, -1, true}}}}); }, false},
        Case{"data checksum zero", [] { return build({kWhole}, {{0, {{kText, -1, false, true}}}}); }, false},
        Case{"stored block declaring more than it holds keeps the previous block's bytes",
             [] { return build({{"a", 180, 0, 0}}, {{0, {{QByteArray(90, 'X')}, {kText, 90}}}}); }, true},
        Case{"stored block declaring less than the member needs", [] { return build({kWhole}, {{0, {{kText, 70}}}}); },
             false},
        Case{"block of more than 32 KB packed", [] { return build({kWhole}, {{0, {{QByteArray(32769, 'a'), 100}}}}); },
             false},
        Case{"block of exactly 32 KB", [] { return build({kWhole}, {{0, {{QByteArray(32768, 'a')}}}}); }, true},
        Case{"MSZIP block of 32 KB that does not compress", [] { return withMszipBlockOf(32775); }, true},
        Case{"MSZIP block of the most packed bytes", [] { return withMszipBlockOf(38912); }, true},
        Case{"MSZIP block of more packed bytes", [] { return withMszipBlockOf(38913); }, false},
        Case{"block of more than 32 KB unpacked", [] { return build({kWhole}, {{1, {{mszipStored(kText), 32769}}}}); },
             false},
        Case{"MSZIP without CK", [] { return build({kWhole}, {{1, {{mszipStored(kText).mid(2), 80}}}}); }, false},
        Case{"MSZIP of one byte", [] { return build({kWhole}, {{1, {{"C", 80}}}}); }, false},
        Case{"MSZIP without its last deflate block",
             [] { return build({kWhole}, {{1, {{mszipStored(kText, false), 80}}}}); }, false},
        Case{"MSZIP giving less than declared", [] { return build({kWhole}, {{1, {{mszipStored(kText), 90}}}}); },
             false},
        Case{"MSZIP giving more than declared", [] { return build({{"a", 70, 0, 0}}, {{1, {{mszipStored(kText), 70}}}}); },
             false},
        Case{"MSZIP with bytes after the stream",
             [] { return build({kWhole}, {{1, {{mszipStored(kText) + "xyz", 80}}}}); }, false},
        Case{"MSZIP block of no bytes",
             [] { return build({{"e", 0, 0, 0}, kWhole}, {{1, {{mszipStored(""), 0}, {mszipStored(kText), 80}}}}); },
             true},
        Case{"member reaching past the data", [] { return build({{"a", 80, 100, 0}}, {kStored}); }, false},
        Case{"unknown compression with a member", [] { return build({kWhole}, {{4, {{kText}}}}); }, false},
        Case{"Quantum compression with a member", [] { return build({kWhole}, {{2, {{kText}}}}); }, false},
        Case{"unknown compression, empty member", [] { return build({{"a", 0, 0, 0}}, {{4, {{kText}}}}); }, true},
        Case{"high bits of the compression ignored", [] { return build({kWhole}, {{0x0100, {{kText}}}}); }, true},
        Case{"reserved areas in header and blocks", [] { return withHeaderReserve("ZZ"); }, true},
        Case{"names of linked cabinets",
             [] { return build({kWhole}, {kStored}, {0x0003, QByteArray("p.cab\0d1\0n.cab\0d2\0", 18), {}, false}); }, true},
        Case{"last name ending with the data", [] { return build({{"a", 0, 0, 0}}, {}, {0, {}, {}, true}); }, false},
        Case{"last name ending with the data, then the blocks",
             [] {
                 QByteArray cab = build({{"a", 0, 0, 0}}, {{0, {}}}, {0, {}, {}, true});
                 // Uncut, the cabinet has 36 + 8 + 18 = 62 bytes, and its folder without blocks
                 // starts at 62. With the terminator gone the end is 61, so the start moves down
                 // by one to lie at the end and not past it.
                 cab[36] = char(cab[36] - 1);
                 return cab;
             },
             true},
        Case{"a folder without members starting past the end",
             [] {
                 QByteArray cab = build({kWhole}, {kStored, kStored});
                 // The top byte of folder 1's offset, which becomes more than 0x7f000000. The
                 // cabinet is refused although no member lies in that folder.
                 cab[47] = char(0x7f);
                 return cab;
             },
             false},
        Case{"a folder starting at the very end", [] { return build({kWhole}, {kStored, {0, {}}}); }, true},
        Case{"last name missing", [] { return build({{"", 0, 0, 0}}, {{0, {}}}, {0, {}, {}, true}); }, false},
        Case{"empty name", [] { return build({{"", 8, 0, 0}}, {kStored}); }, false},
        Case{"name of \"..\" once reduced", [] { return build({{"x/..", 8, 0, 0}}, {kStored}); }, false},
        Case{"header cut short", [] { return build({kWhole}, {kStored}).left(30); }, false},
        Case{"file table cut short", [] { return build({kWhole}, {kStored}).left(50); }, false},
        Case{"nothing", [] { return QByteArray(); }, false},
        Case{"not a cabinet", [] { return QByteArray("MSCE").append(80, '\0'); }, false}));

// Every cabinet and document fixture reads alike both ways, the LZX one through libgcab.
TEST(CabinetReader, FixturesReadAsLibgcabReadsThem)
{
    for (const char* folder : {"cab", "lgd"}) {
        const QDir dir(fixturePath(QLatin1String(folder)));
        for (const QString& name : dir.entryList({QStringLiteral("*.cab"), QStringLiteral("*.lgd")}, QDir::Files))
            expectSameAsLibrary(readFile(dir.filePath(name)), name.toStdString());
    }
    // The comparison above does not tell which reader did the work. So the LZX fixture is also put
    // to our own reader, which must answer that it needs the library and not that the cabinet is
    // bad.
    const QByteArray lzx = readFile(fixturePath(QStringLiteral("cab/lzx.cab")));
    std::vector<cabinet::StoredMember> members;
    std::string error;
    EXPECT_EQ(cabinet::ReadStoredCabinet(lzx.constData(), size_t(lzx.size()), &members, &error),
              cabinet::StoredRead::NeedsLibrary);
}

// The cabinets we write, of several blocks each with the last as the next one's dictionary, laid
// as a save lays them: an empty picture at the offset of the next one, which ends blocks later.
TEST(CabinetReader, ReadsPackedCabinetsOfManyBlocks)
{
    // 100,000 bytes need at least four blocks of 32 KB. From 65,536 on the square of i wraps at 32
    // bits, which is well defined for uint32_t.
    QByteArray picture(100000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char((uint32_t(i) * uint32_t(i) / 7) % 251);
    const QList<CabinetMember> members{{QStringLiteral("TEMP_LGD.ini"), kText},
                                       {QStringLiteral("STAMP1_FILE_00.bmp"), QByteArray()},
                                       {QStringLiteral("STAMP2_FILE_00.bmp"), picture},
                                       {QStringLiteral("LOGO_FILE_00.bmp"), kText},
                                       {QStringLiteral("STAMP1_FILE_01.bmp"), QByteArray()}};
    for (bool compress : {true, false}) {
        QByteArray cab;
        UnicodeString error;
        ASSERT_TRUE(CabinetPack(members, &cab, &error, compress));
        bool read = false;
        Members got;
        expectSameAsLibrary(cab, compress ? "MSZIP" : "stored", &read, &got);
        ASSERT_TRUE(read);
        // Checked before the indexing below. The empty members count as well, and the checks that
        // follow expect the order in which they were packed.
        ASSERT_EQ(got.size(), 5u);
        EXPECT_EQ(got[1].second, std::string());
        EXPECT_EQ(got[2].second, picture.toStdString());
        EXPECT_EQ(got[3].second, kText.toStdString());
        // A block damaged anywhere refuses the whole cabinet.
        cab[cab.size() - 100] = char(cab[cab.size() - 100] ^ 0x40);
        expectSameAsLibrary(cab, "damaged", &read);
        EXPECT_FALSE(read);
    }
}

// Members the file table declares beyond the limits, or lying so far into their folder that the
// blocks before them unpack to more than the limits allow, refuse the cabinet in both readers
// before any block is read: the blocks here are damaged, and the limits must be what refuses.
TEST(CabinetReader, MembersBeyondTheLimitsAreRefusedBeforeTheirBlocks)
{
    // Both checksums are wrong, so reading either block ends in a refusal whatever the limits say.
    // Only the text of the error shows which of the two it was.
    const Folder damaged{0, {{QByteArray(100, 'd'), -1, true}, {QByteArray(100, 'e'), -1, true}}};
    struct LimitCase {
        const char* what;
        std::vector<File> files;
        bool withinLimits;
    };
    // With at most 60 bytes a member and 100 together, the last two rows turn on blocks: 10 bytes
    // at 90 end at 100, inside the first block, while 10 at 150 need the second, and two blocks
    // unpack to 200.
    const LimitCase cases[] = {
        {"a member at its limit", {{"a", 60, 0, 0}}, true},
        {"a member beyond its limit", {{"a", 61, 0, 0}}, false},
        {"members at the limit together", {{"a", 50, 0, 0}, {"b", 50, 50, 0}}, true},
        {"members beyond the limit together", {{"a", 50, 0, 0}, {"b", 51, 49, 0}}, false},
        {"a member ending where the blocks the limit allows end", {{"a", 10, 90, 0}}, true},
        {"a member in a block beyond them", {{"a", 10, 150, 0}}, false},
    };
    const cabinet::ReadLimits limits{60, 100};
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray cab = build(c.files, {damaged});
        for (bool library : {false, true}) {
            std::string error;
            const auto ignore = [](const std::string&, const char*, size_t) {};
            const bool read = library ? cabinet::ReadAllThroughLibrary(cab.constData(), size_t(cab.size()), ignore, &error,
                                                                       {}, {}, limits)
                                      : cabinet::ReadAll(cab.constData(), size_t(cab.size()), ignore, &error, {}, {}, limits);
            EXPECT_FALSE(read);
            // "allowed" must appear when a limit was passed, and must be absent when the limits
            // were kept and the damaged block did the refusing.
            EXPECT_EQ(error.find("allowed") == std::string::npos, c.withinLimits) << error;
        }
    }
}

// Cabinets laid out as an attacker lays them, their headers written by hand, are refused by
// both readers for their layout before anything is unpacked, however many times their members
// or folders would walk the blocks. The large ones took from 80 s (1,000 members) to hours to
// refuse; the small ones of the same shapes show that cabextract takes such cabinets.
TEST(CabinetReader, HostileLayoutsAreRefusedBeforeAnythingIsUnpacked)
{
    QTemporaryDir dir;
    struct Hostile {
        const char* what;
        QStringList arguments;  // of tools/make_hostile_cabinet.py
        const char* why;
        bool small;  // tested by cabextract as well
    };
    const Hostile cases[] = {
        {"1,000 members one byte apart far into one folder", {QStringLiteral("far")}, "read again", false},
        {"4,400 members of 32,769 bytes near the end of 65,000 blocks",
         {QStringLiteral("far"), QStringLiteral("--blocks"), QStringLiteral("65000"), QStringLiteral("--members"),
          QStringLiteral("4400")},
         "read again", false},
        {"5,000 folders on one chain of blocks", {QStringLiteral("shared")}, "share data blocks", false},
        {"5 members one byte apart in 20 blocks",
         {QStringLiteral("far"), QStringLiteral("--blocks"), QStringLiteral("20"), QStringLiteral("--members"), QStringLiteral("5")},
         "read again", true},
        {"5 folders on one chain of 20 blocks",
         {QStringLiteral("shared"), QStringLiteral("--blocks"), QStringLiteral("20"), QStringLiteral("--folders"),
          QStringLiteral("5")},
         "share data blocks", true},
    };
    int n = 0;
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("hostile-%1.cab").arg(++n));
        QByteArray out;
        // ASSERT, because the steps below need the file the script writes.
        ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                          QStringList{testsupport::sourcePath(QStringLiteral("tools/make_hostile_cabinet.py")), file} +
                                              c.arguments,
                                          &out),
                  0)
            << out.constData();
        // -t unpacks the members to test them, which is kept to the small cabinets. The large ones
        // are only listed.
        const QStringList check{c.small ? QStringLiteral("-t") : QStringLiteral("-l"), file};
        // cabextract taking the file shows that its headers can be followed, so the refusal below
        // is for the layout and not for a broken cabinet.
        EXPECT_EQ(testsupport::runProgram(QStringLiteral("cabextract"), check, &out), 0) << out.constData();
        bool read = true;
        std::string why;
        expectSameAsLibrary(readFile(file), c.what, &read, nullptr, &why);
        EXPECT_FALSE(read);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

} // namespace
