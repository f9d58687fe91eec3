// Enhanced-metafile record numbers and constants, and little-endian readers and writers of the
// record fields. The layouts follow the published enhanced-metafile format: every record starts
// with its type and its size in bytes (a multiple of 4), all integers little-endian.
#pragma once

#include "TextModes.h"

#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace emf {

// Record types.
constexpr std::uint32_t EMR_HEADER = 1;
constexpr std::uint32_t EMR_POLYGON = 3;
constexpr std::uint32_t EMR_POLYLINE = 4;
constexpr std::uint32_t EMR_EOF = 14;
constexpr std::uint32_t EMR_SETBKMODE = 18;
constexpr std::uint32_t EMR_SETROP2 = 20;
constexpr std::uint32_t EMR_SETTEXTALIGN = 22;
constexpr std::uint32_t EMR_SETTEXTCOLOR = 24;
constexpr std::uint32_t EMR_SETBKCOLOR = 25;
constexpr std::uint32_t EMR_MOVETOEX = 27;
constexpr std::uint32_t EMR_INTERSECTCLIPRECT = 30;
constexpr std::uint32_t EMR_SAVEDC = 33;
constexpr std::uint32_t EMR_RESTOREDC = 34;
constexpr std::uint32_t EMR_SELECTOBJECT = 37;
constexpr std::uint32_t EMR_CREATEPEN = 38;
constexpr std::uint32_t EMR_CREATEBRUSHINDIRECT = 39;
constexpr std::uint32_t EMR_DELETEOBJECT = 40;
constexpr std::uint32_t EMR_ELLIPSE = 42;
constexpr std::uint32_t EMR_RECTANGLE = 43;
constexpr std::uint32_t EMR_ROUNDRECT = 44;
constexpr std::uint32_t EMR_LINETO = 54;
constexpr std::uint32_t EMR_SETGRAPHICSMODE = 64;
constexpr std::uint32_t EMR_EXTSELECTCLIPRGN = 75;
constexpr std::uint32_t EMR_STRETCHDIBITS = 81;
constexpr std::uint32_t EMR_EXTCREATEPEN = 95;
constexpr std::uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr std::uint32_t EMR_EXTTEXTOUTW = 84;
constexpr std::uint32_t EMR_POLYGON16 = 86;
constexpr std::uint32_t EMR_POLYLINE16 = 87;

// " EMF" read as a little-endian 32-bit number, at byte 40 of the header record.
constexpr std::uint32_t ENHMETA_SIGNATURE = 0x464D4520;
// Size of the header record we write (with the pixel-format and micrometre fields).
constexpr int HeaderRecordSize = 108;
// The smallest header record a reader accepts.
constexpr int MinHeaderRecordSize = 88;
constexpr int EofRecordSize = 20;

// Background modes and text alignment are the canvas's (TextModes.h); binary raster operations,
// clipping mode.
using ::OPAQUE;
using ::TA_BASELINE;
using ::TA_BOTTOM;
using ::TA_CENTER;
using ::TA_RIGHT;
using ::TA_UPDATECP;
using ::TRANSPARENT;
constexpr std::uint32_t R2_NOT = 6;
constexpr std::uint32_t R2_XORPEN = 7;
constexpr std::uint32_t R2_NOTXORPEN = 10;
constexpr std::uint32_t R2_COPYPEN = 13;
constexpr std::uint32_t RGN_COPY = 5;
constexpr std::uint32_t GM_ADVANCED = 2;

// Pen and brush styles.
constexpr std::uint32_t PS_SOLID = 0;
constexpr std::uint32_t PS_DASH = 1;
constexpr std::uint32_t PS_DOT = 2;
constexpr std::uint32_t PS_DASHDOT = 3;
constexpr std::uint32_t PS_DASHDOTDOT = 4;
constexpr std::uint32_t PS_NULL = 5;
constexpr std::uint32_t PS_INSIDEFRAME = 6;
constexpr std::uint32_t PS_STYLE_MASK = 0x0F;
constexpr std::uint32_t BS_SOLID = 0;
constexpr std::uint32_t BS_NULL = 1;

// Stock objects are selected by index with the top bit set.
constexpr std::uint32_t STOCK_OBJECT = 0x80000000u;
constexpr std::uint32_t WHITE_BRUSH = 0;
constexpr std::uint32_t BLACK_BRUSH = 4;
constexpr std::uint32_t NULL_BRUSH = 5;
constexpr std::uint32_t WHITE_PEN = 6;
constexpr std::uint32_t BLACK_PEN = 7;
constexpr std::uint32_t NULL_PEN = 8;

// Text output options.
constexpr std::uint32_t ETO_OPAQUE = 2;
constexpr std::uint32_t ETO_CLIPPED = 4;

constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t DIB_RGB_COLORS = 0;

// Size of a LOGFONTW: five 32-bit fields, eight bytes, 32 UTF-16 units of face name.
constexpr int LogFontSize = 92;
constexpr int FaceNameUnits = 32;

// Reads little-endian fields of a byte block; the caller checks the block's length first.
inline std::uint32_t U32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}
inline std::int32_t I32(const char* p) { return static_cast<std::int32_t>(U32(p)); }
inline std::uint16_t U16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}
inline std::int16_t I16(const char* p) { return static_cast<std::int16_t>(U16(p)); }
// Writes a little-endian field into a byte block.
inline void PutU32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char(v >> (8 * i) & 0xFF);
}

// Builds one record: type and a size field that Finish fills in; pads to 4 bytes.
class RecordWriter {
public:
    explicit RecordWriter(std::uint32_t type)
    {
        U32(type);
        U32(0);
    }
    RecordWriter& U32(std::uint32_t v)
    {
        const char b[4] = {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
        bytes_.append(b, 4);
        return *this;
    }
    RecordWriter& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    RecordWriter& U16(std::uint16_t v)
    {
        const char b[2] = {char(v & 0xFF), char(v >> 8)};
        bytes_.append(b, 2);
        return *this;
    }
    RecordWriter& U8(std::uint8_t v)
    {
        bytes_.append(char(v));
        return *this;
    }
    RecordWriter& F32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    RecordWriter& Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { return I32(l).I32(t).I32(r).I32(b); }
    RecordWriter& Bytes(const QByteArray& b)
    {
        bytes_.append(b);
        return *this;
    }
    // Offset of the next field from the record's start.
    int Offset() const { return int(bytes_.size()); }
    // Pads to a multiple of 4 bytes and sets the size field.
    QByteArray Finish()
    {
        while (bytes_.size() % 4)
            bytes_.append('\0');
        const auto n = static_cast<std::uint32_t>(bytes_.size());
        for (int i = 0; i < 4; ++i)
            bytes_[4 + i] = char(n >> (8 * i) & 0xFF);
        return bytes_;
    }

private:
    QByteArray bytes_;
};

} // namespace emf
