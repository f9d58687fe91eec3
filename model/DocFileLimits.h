// The limits of a document file, the same for writing and for reading: a document beyond them
// is not saved and a file beyond them is not opened, so every saved document opens again and a
// small hostile file cannot take the memory or the time of a large one. No real business
// document comes near them; model/README.md ("Limits of a document file") gives their reasons.
#pragma once

#include "platform/rtl/System.h"
#include "platform/win/Cabinet.h"

#include <QList>

#include <cstdint>

class DocMembers;
class TMemIniFile;
struct CabinetMember;
class typDocument;

// Pixels of one picture: 4096 × 4096, a stamp or logo scanned at 600 dpi over 17 cm square.
constexpr std::int64_t MaxDocPicturePixels = std::int64_t(1) << 24;

// Pixels of the nine pictures together: two of the largest (128 MB at the 4 bytes a pixel that a
// picture takes in memory).
constexpr std::int64_t MaxDocPicturesPixels = std::int64_t(1) << 25;

// Bytes of one picture member: the largest picture at 32 bits a pixel, with room for the headers,
// colour masks and a palette.
constexpr std::uint64_t MaxDocPictureBytes = (std::uint64_t(1) << 26) + (std::uint64_t(1) << 16);

// Bytes of the settings text: thousands of rows of long texts in each kind.
constexpr std::uint64_t MaxDocSettingsTextBytes = std::uint64_t(1) << 24;

// Bytes of all ten members together: the pictures at their pixel limit, their headers and the
// settings text.
constexpr std::uint64_t MaxDocMembersBytes =
    std::uint64_t(MaxDocPicturesPixels) * 4 + 9 * (std::uint64_t(1) << 16) + MaxDocSettingsTextBytes;

// Bytes of the document file: its members, plus the cabinet's block headers and the few bytes a
// block of data that does not compress grows by (under 0.1 % together), plus its tables.
constexpr std::uint64_t MaxDocFileBytes = MaxDocMembersBytes + MaxDocMembersBytes / 1024 + (std::uint64_t(1) << 16);

// Item rows of one kind: far more than the item grid shows; rows below it are kept.
constexpr int MaxDocRows = 9999;

// Rows of the item grid, its header row counting: the most the grid settings let a user set.
// A file asking for more gets this many; a print of the grid is bounded by it.
constexpr int MaxDocGridRows = 50;

// Columns of the item grid: the six the program makes (item, name, quantity, unit, price,
// amount). A file asking for more gets these.
constexpr int MaxDocGridCols = 6;

// Digit boxes of a money field or a figure column: the most the page draws. A file asking for
// more gets this many, and one asking for fewer than 0 gets 0 (drawn without boxes).
constexpr int MaxDocDigitBoxes = 99;

// What the cabinet reader of a document file may unpack: each member at most the largest
// picture, all of them at most MaxDocMembersBytes.
cabinet::ReadLimits DocCabinetLimits();

// Pixels a BMP's header declares (what decoding it would allocate); 0 when the bytes are no
// BMP with a header that can be read.
std::int64_t BmpHeaderPixels(const QByteArray& bytes);

// Why a document read from `ini` and the pictures of `members` would go beyond the limits: the rows
// of each kind and the pictures' pixels as their headers declare them. Empty when it stays
// within them. Nothing is decoded.
UnicodeString DocReadBeyondLimits(const TMemIniFile& ini, const DocMembers& members);

// Why `document` cannot be saved within the limits (rows of a kind, pictures' pixels); empty
// when it can.
UnicodeString DocBeyondLimits(const typDocument& document);

// Why the packed members of a document go beyond the limits of a member or of all together; empty
// when they stay within them.
UnicodeString DocMembersBeyondLimits(const QList<CabinetMember>& members);
