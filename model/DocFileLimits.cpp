// Checking a document against the limits of its file, before it is read and before it is saved.
#include "DocFileLimits.h"

#include "DocFile.h"
#include "DocFileData.h"
#include "DocFileMembers.h"
#include "Document.h"

#include "platform/graphics/Bitmap.h"
#include "platform/win/CabinetTools.h"

#include <cstdlib>

namespace {

// The low byte comes first: 34 12 (hex) reads as 0x1234. Going through uint8_t keeps a byte of
// 0x80 or more from being sign-extended. The caller makes sure both bytes exist.
std::uint32_t le16(const QByteArray& b, qsizetype at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}

std::uint32_t le32(const QByteArray& b, qsizetype at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

UnicodeString rowsBeyond(int kind)
{
    return QStringLiteral("more than %1 item rows in kind %2").arg(MaxDocRows).arg(kind);
}

// Why pictures of these pixel counts go beyond the limits; empty when they stay within them.
UnicodeString picturesBeyond(const std::int64_t (&pixels)[typDocument::KindCount * 3])
{
    std::int64_t total = 0;
    // A count equal to a limit passes. Three pictures of 4096 × 4096 each pass alone, but their
    // 50331648 pixels together exceed 33554432.
    for (const std::int64_t count : pixels) {
        if (count > MaxDocPicturePixels)
            return QStringLiteral("a picture of %1 pixels, more than %2").arg(count).arg(MaxDocPicturePixels);
        total += count;
    }
    if (total > MaxDocPicturesPixels)
        return QStringLiteral("pictures of %1 pixels together, more than %2").arg(total).arg(MaxDocPicturesPixels);
    return UnicodeString();
}

} // namespace

// The reader has one limit for every member, so the settings text falls under the larger picture
// limit here.
cabinet::ReadLimits DocCabinetLimits()
{
    return cabinet::ReadLimits{MaxDocPictureBytes, MaxDocMembersBytes};
}

std::int64_t BmpHeaderPixels(const QByteArray& bytes)
{
    constexpr qsizetype fileHeader = 14;
    // These 26 bytes cover the header length at 14 and the size fields of the 12-byte header.
    if (bytes.size() < fileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M')
        return 0;
    const std::uint32_t headerSize = le32(bytes, fileHeader);
    // This short header stores width and height as unsigned 16-bit numbers, so neither can be
    // negative.
    if (headerSize == 12)
        return std::int64_t(le16(bytes, fileHeader + 4)) * le16(bytes, fileHeader + 6);
    // Any other header length is refused by the decoder before it allocates anything, so the
    // size such a header names is no cost: the picture is read as none.
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return 0;
    if (bytes.size() < fileHeader + 16)
        return 0;
    // Bottom-up pictures have a positive height, top-down ones a negative one.
    const std::int64_t width = std::int32_t(le32(bytes, fileHeader + 4));
    // Widened to 64 bits before llabs, so even the lowest 32-bit height has a positive counterpart
    // and the product fits. Width 100 and height -50 give 5000.
    const std::int64_t height = std::int32_t(le32(bytes, fileHeader + 8));
    return width > 0 ? width * std::llabs(height) : 0;
}

UnicodeString DocReadBeyondLimits(const TMemIniFile& ini, const DocMembers& members)
{
    for (int kind = 0; kind < typDocument::KindCount; ++kind) {
        // Counting stops at MaxDocRows + 1, enough to know the limit is passed.
        if (CountDocRows(ini, kind, MaxDocRows) > MaxDocRows)
            return rowsBeyond(kind);
    }
    std::int64_t pixels[typDocument::KindCount * 3] = {};
    const QStringList names = DocFileMemberNames();
    // Entry 0 is skipped because it is no picture, so name i fills slot i - 1. A member that
    // cannot be read leaves its slot at 0.
    for (qsizetype i = 1; i < names.size(); ++i) {
        QByteArray bytes;
        if (members.Read(names[i], &bytes))
            pixels[i - 1] = BmpHeaderPixels(bytes);
    }
    return picturesBeyond(pixels);
}

UnicodeString DocBeyondLimits(const typDocument& document)
{
    std::int64_t pixels[typDocument::KindCount * 3] = {};
    for (int kind = 0; kind < typDocument::KindCount; ++kind) {
        const typDocData& data = document.Data[static_cast<std::size_t>(kind)];
        if (data.Rows.GetCount() > MaxDocRows)
            return rowsBeyond(kind);
        const TBitmap* pictures[] = {data.Stamp1, data.Stamp2, data.Logo};
        for (int p = 0; p < 3; ++p) {
            // Uses the size of the bitmap in memory; a missing or empty one counts as 0.
            if (pictures[p] && !pictures[p]->Empty())
                pixels[kind * 3 + p] = std::int64_t(pictures[p]->Width()) * pictures[p]->Height();
        }
    }
    return picturesBeyond(pixels);
}

UnicodeString DocMembersBeyondLimits(const QList<CabinetMember>& members)
{
    std::uint64_t total = 0;
    for (const CabinetMember& member : members) {
        const auto size = static_cast<std::uint64_t>(member.bytes.size());
        // The settings text has its own, smaller limit.
        const std::uint64_t limit = member.name == DocIniMemberName() ? MaxDocSettingsTextBytes : MaxDocPictureBytes;
        if (size > limit)
            return QStringLiteral("\"%1\" of %2 bytes, more than %3").arg(member.name).arg(size).arg(limit);
        total += size;
    }
    // Needed besides the limit per member: three pictures of the largest size each pass alone but
    // not together.
    if (total > MaxDocMembersBytes)
        return QStringLiteral("members of %1 bytes together, more than %2").arg(total).arg(MaxDocMembersBytes);
    return UnicodeString();
}
