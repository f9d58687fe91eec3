/*
 * Turns BMP bytes into a QImage and back, and gives a bitmap a canvas that paints straight onto
 * its pixels. Decoding reads the header, checks it, reads the palette, finds the pixel data and
 * then unpacks plain rows or run-length data; the length calculation takes the header steps on a
 * file's head alone, so that a load knows how much to read. A bitmap keeps its image beside the
 * bytes it was loaded from. Saving hands those bytes back unchanged until an edit drops them, and
 * from then on encodes the image. Each drawing call opens and closes its own painter, so clipping
 * has to be remembered between calls.
 */
#include "Bitmap.h"

#include "Canvas.h"
#include "PictureLimits.h"

#include "platform/rtl/BoundedFile.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
// Differs from the value above in that a plain 40-byte header is followed by four masks, not
// three.
constexpr uint32_t kBiAlphaBitfields = 6;

constexpr int kFileHeaderSize = 14;
// This short header has 16-bit sizes and no compression field, and its palette entries take three
// bytes, not four.
constexpr int kCoreHeaderSize = 12;
constexpr int kInfoHeaderSize = 40;
constexpr int kV4HeaderSize = 108;  // carries an alpha mask, so transparency survives a write
// Compressed data can claim a large picture in a few bytes; hold it to a smaller size.
constexpr int64_t kMaxRlePixels = int64_t(1) << 24;

[[noreturn]] void invalid(const char* why)
{
    throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid (%1)").arg(QLatin1String(why)));
}

// Carries the size in the exception and has its own type, so a caller can tell an oversized
// picture from a damaged one.
[[noreturn]] void tooLarge(int64_t width, int64_t height)
{
    throw EPictureTooLarge(QStringLiteral("Bitmap image of %1 x %2 pixels is too large").arg(width).arg(height), width, height);
}

// Bounds-checked little-endian reads over the file bytes.
class Reader {
public:
    // Keeps a pointer into the array, not a copy: the array must outlive the reader and stay
    // unchanged.
    explicit Reader(const QByteArray& bytes)
        : data_(reinterpret_cast<const uint8_t*>(bytes.constData())), size_(bytes.size())
    {
    }
    int64_t size() const { return size_; }
    bool has(int64_t offset, int64_t count) const
    {
        // Compares with the space left instead of adding offset and count, which could overflow.
        // With 100 bytes, offset 98 and count 4, 4 is more than the 2 left, so the answer is
        // false.
        return offset >= 0 && count >= 0 && offset <= size_ && count <= size_ - offset;
    }
    uint8_t u8(int64_t offset) const
    {
        if (!has(offset, 1))
            invalid("truncated");
        return data_[offset];
    }
    uint16_t u16(int64_t offset) const
    {
        if (!has(offset, 2))
            invalid("truncated");
        return uint16_t(data_[offset] | (data_[offset + 1] << 8));
    }
    uint32_t u32(int64_t offset) const
    {
        if (!has(offset, 4))
            invalid("truncated");
        return uint32_t(data_[offset]) | (uint32_t(data_[offset + 1]) << 8) |
               (uint32_t(data_[offset + 2]) << 16) | (uint32_t(data_[offset + 3]) << 24);
    }
    // Not checked, unlike the reads above: the caller must have tested the whole range with has()
    // first, as readPalette does for its entries and DecodeBmp for the rows.
    const uint8_t* at(int64_t offset) const { return data_ + offset; }

private:
    const uint8_t* data_;
    int64_t size_;
};

// One colour channel given by a bit mask: where it sits and how to widen it to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (m) {
            // The width runs from the lowest to the highest set bit. For 0x03E0 the shift is 5 and
            // there are 22 leading zeros, so bits is 32 - 22 - 5 = 5.
            shift = std::countr_zero(m);
            bits = 32 - std::countl_zero(m) - shift;
        }
    }
    uint8_t value(uint32_t pixel, uint8_t absent = 0) const
    {
        // A channel without a mask is not in the pixel at all; callers pass 255 for alpha so that
        // such pixels come out opaque.
        if (!mask)
            return absent;
        uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return uint8_t(v >> (bits - 8));
        // Spread the few bits over 0..255 so that the largest value becomes 255.
        const uint32_t maxValue = (uint32_t(1) << bits) - 1;
        // Adding half of maxValue rounds to the nearest. With five bits, 16 gives (4080 + 15) / 31
        // = 132 and 31 gives 255.
        return uint8_t((v * 255 + maxValue / 2) / maxValue);
    }
};

// Both header families in one form. Sizes are 64-bit so that negating the height and multiplying
// it by the width cannot overflow.
struct Header {
    int64_t width = 0;
    int64_t height = 0;  // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    // Zero stands for the full palette of the bit count.
    int64_t colorsUsed = 0;
    // The alpha entry may be set while hasMasks is false: plain 32-bit pixels under a larger
    // header take only their alpha from here.
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    bool hasMasks = false;
    bool core = false;
    int64_t paletteOffset = 0;
};

// Judges the signature, header size and planes. For the info headers the picture size, bit count
// and compression are passed on as stored, so checkHeader must run before they are used.
Header readHeader(const Reader& r)
{
    // 18 bytes hold the file header and the header size field that tells the header kinds apart.
    if (r.size() < kFileHeaderSize + 4 || r.u8(0) != 'B' || r.u8(1) != 'M')
        invalid("no BMP signature");
    Header h;
    const uint32_t headerSize = r.u32(kFileHeaderSize);
    const int64_t hs = kFileHeaderSize;
    // A core header leaves compression at kBiRgb and topDown at false, its sizes being unsigned.
    if (headerSize == kCoreHeaderSize) {
        h.core = true;
        h.width = r.u16(hs + 4);
        h.height = r.u16(hs + 6);
        if (r.u16(hs + 8) != 1)
            invalid("planes");
        h.bitCount = r.u16(hs + 10);
        h.paletteOffset = hs + kCoreHeaderSize;
        if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24)
            invalid("bit count");
        return h;
    }
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        invalid("header size");
    if (!r.has(hs, headerSize))
        invalid("truncated header");
    // Read as signed: a negative height marks rows stored from the top down, and a negative width
    // is kept as it is for checkHeader to refuse.
    const int32_t width = int32_t(r.u32(hs + 4));
    const int32_t height = int32_t(r.u32(hs + 8));
    if (r.u16(hs + 12) != 1)
        invalid("planes");
    h.bitCount = r.u16(hs + 14);
    h.compression = r.u32(hs + 16);
    h.sizeImage = r.u32(hs + 20);
    h.xPelsPerMeter = int32_t(r.u32(hs + 24));
    h.yPelsPerMeter = int32_t(r.u32(hs + 28));
    h.colorsUsed = r.u32(hs + 32);
    h.width = width;
    h.topDown = height < 0;
    // Widened before the sign is changed, because -2147483648 has no positive 32-bit counterpart.
    h.height = h.topDown ? -int64_t(height) : int64_t(height);
    h.paletteOffset = hs + headerSize;
    if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
        const int maskCount = h.compression == kBiAlphaBitfields ? 4 : 3;
        if (headerSize >= 52) {
            // The masks are part of the larger headers.
            for (int i = 0; i < 4; ++i) {
                // A 52-byte header ends right after the blue mask; reading a fourth mask there
                // would take bytes that lie behind the header.
                if (i < 3 || headerSize >= 56)
                    h.masks[i] = r.u32(hs + 40 + 4 * i);
            }
        } else {
            // The plain info header is followed by the masks.
            for (int i = 0; i < maskCount; ++i)
                h.masks[i] = r.u32(h.paletteOffset + 4 * i);
            h.paletteOffset += 4 * maskCount;
        }
        h.hasMasks = true;
    } else if (headerSize >= 56 && h.compression == kBiRgb && h.bitCount == 32) {
        // Larger headers may name an alpha channel for plain 32-bit pixels too.
        h.masks[3] = r.u32(hs + 52);
    }
    return h;
}

// Runs for both header families before anything is allocated or any pixel is read. The decoders
// rely on it for the pairing of compression and bit count.
void checkHeader(const Header& h)
{
    if (h.width <= 0 || h.height <= 0)
        invalid("size");
    if (!PictureSizeAllowed(h.width, h.height))
        tooLarge(h.width, h.height);
    switch (h.compression) {
    case kBiRgb:
        if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 16 &&
            h.bitCount != 24 && h.bitCount != 32)
            invalid("bit count");
        break;
    case kBiRle8:
        // Run-length rows are counted from the bottom, so a top-down picture is refused here.
        if (h.bitCount != 8 || h.topDown)
            invalid("RLE8 layout");
        break;
    case kBiRle4:
        if (h.bitCount != 4 || h.topDown)
            invalid("RLE4 layout");
        break;
    case kBiBitfields:
    case kBiAlphaBitfields:
        if (h.bitCount != 16 && h.bitCount != 32)
            invalid("bit fields layout");
        break;
    default:
        invalid("compression");
    }
    // The limit is 16777216 pixels: 4096 x 4096 still passes, 4096 x 4097 does not.
    if ((h.compression == kBiRle8 || h.compression == kBiRle4) && h.width * h.height > kMaxRlePixels)
        tooLarge(h.width, h.height);
}

// Gives a table with an entry for each index the bit count can express, so the decoders look
// colours up without a range check. An 8-bit file with 16 stored colours gets 16 entries from the
// file and 240 black ones. Above 8 bits the table is empty.
std::vector<QRgb> readPalette(const Reader& r, const Header& h)
{
    std::vector<QRgb> palette;
    if (h.bitCount > 8)
        return palette;
    const int64_t maxColors = int64_t(1) << h.bitCount;
    // A claimed count above what the bit count allows is cut down, not refused.
    int64_t count = h.colorsUsed == 0 ? maxColors : std::min(h.colorsUsed, maxColors);
    const int entrySize = h.core ? 3 : 4;
    // A palette that runs past the end of the file is invalid, whatever count the header claims.
    if (!r.has(h.paletteOffset, count * entrySize))
        invalid("truncated palette");
    palette.reserve(size_t(maxColors));
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* p = r.at(h.paletteOffset + i * entrySize);
        // Entries are stored blue, green, red; the fourth byte of the longer form is ignored.
        palette.push_back(qRgb(p[2], p[1], p[0]));
    }
    // Indexes beyond the stored colours show black.
    palette.resize(size_t(maxColors), qRgb(0, 0, 0));
    return palette;
}

// Bytes of one stored row of uncompressed pixels, padded to a word.
int64_t rowStride(const Header& h) { return ((h.width * h.bitCount + 31) / 32) * 4; }

// Reads through raw pointers, so the caller must have checked that all rows are present, and the
// image must have 32-bit pixels. anyAlpha is set when a pixel is not fully opaque.
void decodeRows(const Reader& r, const Header& h, int64_t dataOffset,
                const std::vector<QRgb>& palette, QImage& image, bool& anyAlpha)
{
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which round up to 4 words
    // or 16 bytes.
    const int64_t stride = rowStride(h);

    Channel red, green, blue, alpha;
    if (h.bitCount == 16 || h.bitCount == 32) {
        if (h.hasMasks) {
            red = Channel(h.masks[0]);
            green = Channel(h.masks[1]);
            blue = Channel(h.masks[2]);
            alpha = Channel(h.masks[3]);
        } else if (h.bitCount == 16) {
            // Without masks a 16-bit pixel holds five bits per colour, and its top bit is ignored.
            red = Channel(0x7C00);
            green = Channel(0x03E0);
            blue = Channel(0x001F);
        } else {
            red = Channel(0x00FF0000);
            green = Channel(0x0000FF00);
            blue = Channel(0x000000FF);
            alpha = Channel(h.masks[3]);
        }
    }
    // Plain 32-bit pixels carry alpha in the fourth byte when a writer put one there; a file
    // whose fourth bytes are all zero is opaque.
    const bool guessAlpha = h.bitCount == 32 && !h.hasMasks && !h.masks[3];
    const Channel guessed(0xFF000000);
    bool sawAlphaByte = false;

    for (int64_t row = 0; row < h.height; ++row) {
        const uint8_t* src = r.at(dataOffset + row * stride);
        const int64_t y = h.topDown ? row : h.height - 1 - row;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (int64_t x = 0; x < h.width; ++x) {
            switch (h.bitCount) {
            case 1:
                // The leftmost pixel sits in the highest bit: x = 10 reads byte 1, shifted right
                // by 5.
                dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                // An even x takes the high half of the byte, an odd x the low half.
                dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
                break;
            case 8:
                dst[x] = palette[src[x]];
                break;
            case 24: {
                const uint8_t* p = src + 3 * x;
                dst[x] = qRgb(p[2], p[1], p[0]);
                break;
            }
            case 16: {
                const uint32_t v = uint32_t(src[2 * x]) | (uint32_t(src[2 * x + 1]) << 8);
                dst[x] = qRgba(red.value(v), green.value(v), blue.value(v), alpha.value(v, 255));
                if (alpha.mask && qAlpha(dst[x]) != 255)
                    anyAlpha = true;
                break;
            }
            case 32: {
                const uint8_t* p = src + 4 * x;
                const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                   (uint32_t(p[3]) << 24);
                uint8_t a = alpha.value(v, 255);
                if (guessAlpha) {
                    a = guessed.value(v);
                    if (a)
                        sawAlphaByte = true;
                }
                dst[x] = qRgba(red.value(v), green.value(v), blue.value(v), a);
                // While alpha is being guessed, fourth bytes of zero set this too; the pass after
                // the loop takes it back if no other value turned up.
                if (a != 255)
                    anyAlpha = true;
                break;
            }
            default:
                invalid("bit count");
            }
        }
    }
    if (guessAlpha && !sawAlphaByte) {
        // All fourth bytes were zero: that is an opaque picture, not an invisible one.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xFF000000u;
        }
        anyAlpha = false;
    }
}

// Unpacks byte pairs: a non-zero count repeats a value, a zero count introduces a line end, the
// end of the picture, a jump or literal pixels. Data that stops too early throws.
void decodeRle(const Reader& r, const Header& h, int64_t dataOffset,
               const std::vector<QRgb>& palette, QImage& image)
{
    // Pixels that the data skips stay black, as they do in a fresh device-independent bitmap.
    image.fill(qRgb(0, 0, 0));
    const bool four = h.compression == kBiRle4;
    int64_t end = r.size();
    // The stated data size counts only when that many bytes are present; otherwise the data may
    // run to the end of the bytes.
    if (h.sizeImage != 0 && r.has(dataOffset, h.sizeImage))
        end = dataOffset + h.sizeImage;
    int64_t pos = dataOffset;
    int64_t x = 0;
    int64_t row = 0;  // counted from the bottom
    auto put = [&](uint8_t index) {
        // Pixels beyond the right edge or the top row are dropped, yet x still advances. Overlong
        // runs therefore neither write outside the image nor wrap into the next row.
        if (x < h.width && row < h.height) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(h.height - 1 - row)));
            line[x] = palette[index];
        }
        ++x;
    };
    auto next = [&]() -> uint8_t {
        if (pos >= end)
            invalid("truncated RLE data");
        return r.u8(pos++);
    };
    // Leaving the top row also ends the loop, so data without an end-of-bitmap code is accepted
    // once its last row has been closed.
    while (row < h.height) {
        const uint8_t count = next();
        const uint8_t value = next();
        if (count > 0) {
            // A 4-bit run alternates the two halves of its byte: count 5 with value 0x12 draws 1,
            // 2, 1, 2, 1.
            for (int i = 0; i < count; ++i)
                put(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // move right and up
            // Nothing is drawn on the way, so the skipped pixels keep the black of the fill.
            x += next();
            row += next();
        } else {  // a run of literal pixels, padded to a word
            const int n = value;
            // Here n is at least 3, the smaller values being the codes above. Five 4-bit pixels
            // take 3 bytes and one of padding; five 8-bit pixels take 5 and one of padding.
            const int bytes = four ? (n + 1) / 2 : n;
            for (int i = 0; i < n; ++i) {
                const int64_t at = pos + (four ? i / 2 : i);
                if (at >= end)
                    invalid("truncated RLE data");
                const uint8_t v = r.u8(at);
                put(four ? ((i & 1) ? (v & 0x0F) : (v >> 4)) : v);
            }
            pos += bytes + (bytes & 1);
            // The loop checked only the bytes that hold pixels; this covers the padding byte as
            // well.
            if (pos > end)
                invalid("truncated RLE data");
        }
    }
}

// Where the pixels begin; refused within the headers.
int64_t pixelOffset(const Reader& r, const Header& h)
{
    const int64_t offset = r.u32(10);
    // The smallest offset accepted is 26 behind a core header and 54 behind any other.
    if (offset < kFileHeaderSize + (h.core ? kCoreHeaderSize : kInfoHeaderSize))
        invalid("pixel data offset");
    return offset;
}

bool compressed(const Header& h) { return h.compression == kBiRle8 || h.compression == kBiRle4; }

} // namespace

// Needs only the start of the file, long enough for the header and its masks; neither palette nor
// pixels are touched. A bad header throws as it does in DecodeBmp.
BmpFileLength ReadBmpFileLength(const QByteArray& head)
{
    const Reader r(head);
    const Header h = readHeader(r);
    checkHeader(h);
    const int64_t offset = pixelOffset(r, h);
    if (offset > BmpMaxPixelOffset)
        invalid("pixel data offset");
    int64_t pixels = rowStride(h) * h.height;
    // The header does not give a dependable length for run-length data, so this is a ceiling: 10 x
    // 10 pixels give 200 + 20 + 2 = 222 bytes, or the stated size if that is smaller.
    if (compressed(h)) {
        // Every pixel in a run of its own, and a line's end after each row and the picture's.
        pixels = 2 * h.width * h.height + 2 * h.height + 2;
        if (h.sizeImage != 0)
            pixels = std::min<int64_t>(pixels, h.sizeImage);
    }
    return BmpFileLength{h.width, h.height, offset + pixels};
}

// Gives an RGB32 image when every pixel is opaque and ARGB32 otherwise. Invalid input throws, and
// so does an empty array, which callers have to handle beforehand.
QImage DecodeBmp(const QByteArray& bytes)
{
    const Reader r(bytes);
    Header h = readHeader(r);
    checkHeader(h);
    const std::vector<QRgb> palette = readPalette(r, h);
    const int64_t dataOffset = pixelOffset(r, h);
    if (dataOffset >= r.size())
        invalid("pixel data offset");
    // Uncompressed rows must all be there; checked before the image is made, so a few bytes
    // claiming a large picture cost no allocation.
    if (!compressed(h) && !r.has(dataOffset, rowStride(h) * h.height))
        invalid("truncated pixel data");

    // A picture that memory cannot hold is not a damaged one: the caller must not take it for
    // none (a document would lose it at its next save).
    QImage image(int(h.width), int(h.height), QImage::Format_ARGB32);
    if (image.isNull())
        throw std::bad_alloc();
    bool anyAlpha = false;
    if (compressed(h))
        decodeRle(r, h, dataOffset, palette, image);
    else
        decodeRows(r, h, dataOffset, palette, image, anyAlpha);
    // Both formats lay out a pixel alike, so only the label changes. Without an alpha channel
    // EncodeBmp can skip its search for transparent pixels.
    if (!anyAlpha)
        image.reinterpretAsFormat(QImage::Format_RGB32);
    // Zero or negative values are not passed on, which leaves the image at Qt's default
    // resolution.
    if (h.xPelsPerMeter > 0)
        image.setDotsPerMeterX(h.xPelsPerMeter);
    if (h.yPelsPerMeter > 0)
        image.setDotsPerMeterY(h.yPelsPerMeter);
    return image;
}

// Writes uncompressed rows from the bottom up, with 24 bits per pixel, or 32 when at least one
// pixel is not opaque. A null image gives an empty array.
QByteArray EncodeBmp(const QImage& source)
{
    if (source.isNull())
        return QByteArray();
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    bool alpha = false;
    // Having an alpha channel is not enough: if all its values are 255, the picture is still
    // written with 24 bits.
    if (source.hasAlphaChannel()) {
        for (int y = 0; y < image.height() && !alpha; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(line[x]) != 255) {
                    alpha = true;
                    break;
                }
            }
        }
    }
    const int bitCount = alpha ? 32 : 24;
    // With alpha the masks are explicit: readers ignore the fourth byte of a plain 32-bit
    // bitmap when it is 0 everywhere, which would turn a transparent picture opaque.
    const int headerSize = alpha ? kV4HeaderSize : kInfoHeaderSize;
    // The same rounding as rowStride: 3 pixels of 24 bits need 9 bytes and are stored in 12.
    const int64_t stride = ((int64_t(image.width()) * bitCount + 31) / 32) * 4;
    const int64_t dataSize = stride * image.height();
    const int64_t fileSize = kFileHeaderSize + headerSize + dataSize;
    if (fileSize > INT32_MAX)
        throw EInvalidGraphic(QStringLiteral("Bitmap image is too large to save"));

    // The zero fill also provides the row padding and the header fields that are not set below.
    QByteArray out(int(fileSize), '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    auto put16 = [&](int64_t at, uint32_t v) {
        p[at] = uint8_t(v);
        p[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](int64_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[at + i] = uint8_t(v >> (8 * i));
    };
    p[0] = 'B';
    p[1] = 'M';
    put32(2, uint32_t(fileSize));
    // No palette is written, so the pixels follow the header directly, at 54 or, with alpha, at
    // 122.
    put32(10, uint32_t(kFileHeaderSize + headerSize));
    put32(14, uint32_t(headerSize));
    put32(18, uint32_t(image.width()));
    // A positive height announces bottom-up rows and has to agree with the row order of the loop
    // below.
    put32(22, uint32_t(image.height()));
    put16(26, 1);
    put16(28, uint32_t(bitCount));
    put32(30, alpha ? kBiBitfields : kBiRgb);
    put32(34, uint32_t(dataSize));
    put32(38, uint32_t(std::max(0, image.dotsPerMeterX())));
    put32(42, uint32_t(std::max(0, image.dotsPerMeterY())));
    if (alpha) {
        // The masks start 40 bytes into the header, at 14 + 40 = 54, which is where readHeader
        // looks for them.
        put32(54, 0x00FF0000u);  // red
        put32(58, 0x0000FF00u);  // green
        put32(62, 0x000000FFu);  // blue
        put32(66, 0xFF000000u);  // alpha
        put32(70, 0x73524742u);  // colour space "sRGB"
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Computed afresh for each row, which steps over the padding left by the row before.
        uint8_t* dst = p + kFileHeaderSize + headerSize + int64_t(image.height() - 1 - y) * stride;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            *dst++ = uint8_t(qBlue(c));
            *dst++ = uint8_t(qGreen(c));
            *dst++ = uint8_t(qRed(c));
            if (alpha)
                *dst++ = uint8_t(qAlpha(c));
        }
    }
    return out;
}

// A bitmap's canvas: every drawing call comes here as a recorded call and is painted at once on a
// canvas over the image, with the tools of the moment. No painter stays open on the image, so
// the picture can be read, copied or replaced between calls.
class TBitmapCanvas final : public TCanvas, private TCanvasRecorder {
public:
    // Makes this object the recorder of its own drawing calls, which is how they reach the Record
    // functions below.
    explicit TBitmapCanvas(TBitmap& bitmap) : bitmap_(bitmap) { SetRecorder(this); }

private:
    // Runs one drawing call on the image. A bitmap without an image ignores the call and reports
    // no change.
    template <class Draw>
    void paint(const TCanvas& tools, Draw&& draw)
    {
        if (bitmap_.image_.isNull())
            return;
        // Drops the kept file bytes as well; otherwise the next save would return the picture
        // without this drawing.
        QImage& image = bitmap_.MutableImage();
        // QPainter cannot paint on indexed images, so other formats are first converted to 32-bit
        // colour, keeping an alpha channel if there is one.
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        {
            // The inner block ends the painter before Changed() is called, so whoever reacts to
            // the change finds the image free.
            QPainter painter(&image);
            if (clip_)
                painter.setClipRect(*clip_);
            // A separate canvas does the painting, since drawing on the recording one would only
            // lead back here. It starts with its own tools, hence the copying.
            TCanvas canvas;
            canvas.Attach(&painter);
            canvas.SetPen(tools.Pen());
            canvas.SetBrush(tools.Brush());
            canvas.SetFont(tools.Font());
            canvas.SetTextAlign(tools.TextAlign());
            canvas.SetBkMode(tools.BkMode());
            draw(canvas, painter);
            canvas.Attach(nullptr);
        }
        bitmap_.Changed();
    }

    void RecordLine(const TCanvas& c, TPoint from, TPoint to) override
    {
        paint(c, [&](TCanvas& canvas, QPainter&) {
            // The start is set each time because the temporary canvas knows nothing of an earlier
            // pen position.
            canvas.MoveTo(from.X, from.Y);
            canvas.LineTo(to.X, to.Y);
        });
    }
    void RecordPoly(const TCanvas& c, const std::vector<TPoint>& points, bool polygon) override
    {
        paint(c, [&](TCanvas& canvas, QPainter&) { polygon ? canvas.Polygon(points) : canvas.Polyline(points); });
    }
    void RecordShape(const TCanvas& c, int kind, const TRect& r, int cornerW, int cornerH) override
    {
        paint(c, [&](TCanvas& canvas, QPainter&) {
            if (kind == csEllipse)
                canvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
            else if (kind == csRoundRect)
                canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, cornerW, cornerH);
            else
                canvas.Rectangle(r);
        });
    }
    void RecordFill(const TCanvas& c, const TRect& r) override
    {
        paint(c, [&](TCanvas& canvas, QPainter&) { canvas.FillRect(r); });
    }
    void RecordText(const TCanvas& c, int x, int y, const UnicodeString& text, const TRect* clip) override
    {
        paint(c, [&](TCanvas& canvas, QPainter&) { clip ? canvas.TextRect(*clip, x, y, text) : canvas.TextOut(x, y, text); });
    }
    void RecordImage(const TCanvas& c, const TRect& r, const QImage& image) override
    {
        paint(c, [&](TCanvas&, QPainter& painter) {
            // Drawn with the painter itself so that the picture is smoothed when it is stretched
            // to the rectangle.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), image);
        });
    }
    void RecordClip(const TCanvas&, const TRect* r) override
    {
        // No rectangle lifts the clip altogether. Otherwise clips only narrow: 0 to 100 followed
        // by 50 to 150 leaves 50 to 100. The result takes effect with the next paint().
        if (!r) {
            clip_.reset();
            return;
        }
        const QRect rect(r->Left, r->Top, r->Width(), r->Height());
        clip_ = clip_ ? clip_->intersected(rect) : rect;
    }
    void RecordSaveState(const TCanvas&) override { savedClips_.push_back(clip_); }
    void RecordRestoreState(const TCanvas&) override
    {
        // A restore without a matching save is ignored and keeps the current clip.
        if (savedClips_.empty())
            return;
        clip_ = savedClips_.back();
        savedClips_.pop_back();
    }

    TBitmap& bitmap_;
    // In image pixels; empty means that nothing is clipped, and that state is saved and restored
    // like any other.
    std::optional<QRect> clip_;
    std::vector<std::optional<QRect>> savedClips_;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() = default;

// The canvas is left out because it refers to the bitmap it was made for; the copy makes its own
// when asked. The pixels are shared by QImage until one side changes them.
TBitmap::TBitmap(const TBitmap& other)
    : TGraphic(), image_(other.image_), fileBytes_(other.fileBytes_), pixelsPerInch_(other.pixelsPerInch_)
{
}

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this != &other) {
        image_ = other.image_;
        fileBytes_ = other.fileBytes_;
        pixelsPerInch_ = other.pixelsPerInch_;
    }
    return *this;
}

TCanvas* TBitmap::Canvas()
{
    // Made on first use and owned by the bitmap, so the pointer must not be deleted or kept longer
    // than the bitmap.
    if (!canvas_)
        canvas_ = std::make_unique<TBitmapCanvas>(*this);
    return canvas_.get();
}

void TBitmap::LoadFromFile(const UnicodeString& fileName)
{
    LoadFromFile(fileName, MaxPicturePixels);
}

// Reads the head first, so an oversized picture is refused before its pixels are read. An empty
// file clears the bitmap.
void TBitmap::LoadFromFile(const UnicodeString& fileName, std::int64_t maxPixels)
{
    const TBoundedFile file(NativePath(fileName), TBoundedFile::Unbounded);
    file.Require();
    const QByteArray head = file.Part<QByteArray>(0, BmpHeadBytes);
    if (head.isEmpty()) {
        Clear();
        return;
    }
    const BmpFileLength length = ReadBmpFileLength(head);
    // The caller's own limit, applied on top of those that checkHeader has already enforced.
    if (length.width * length.height > maxPixels)
        tooLarge(length.width, length.height);
    // Whatever lies past the pixels is none of the picture's, however long the file.
    LoadFromBytes(file.Part<QByteArray>(0, length.bytes));
}

void TBitmap::SaveToFile(const UnicodeString& fileName) const
{
    // Written beside the name and renamed over it: a pipe or a device there is refused, and a
    // failed write leaves the old file.
    WriteFileAtomically(fileName, SaveToBytes());
}

// Null clears the bitmap, and a graphic of another kind throws before anything is changed. The
// file bytes come along, so both bitmaps save the same file.
void TBitmap::Assign(const TGraphic* source)
{
    if (source == this)
        return;
    if (!source) {
        Clear();
        return;
    }
    const auto* bitmap = dynamic_cast<const TBitmap*>(source);
    if (!bitmap)
        throw EConvertError(QStringLiteral("Cannot assign this picture to a bitmap"));
    image_ = bitmap->image_;
    fileBytes_ = bitmap->fileBytes_;
    pixelsPerInch_ = bitmap->pixelsPerInch_;
    Changed();
}

void TBitmap::LoadFromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        Clear();
        return;
    }
    // Decoded before any member is touched: if this throws, the old picture stays whole.
    QImage image = DecodeBmp(bytes);
    image_ = image;
    fileBytes_ = bytes;
    pixelsPerInch_ = BmpPixelsPerInch(bytes);
    Changed();
}

int BmpPixelsPerInch(const QByteArray& bytes)
{
    // The info headers (40 bytes and longer) state pixels per metre; the core header does not.
    if (bytes.size() < 42)
        return 96;
    // Reads without a bounds check; the length test above covers it, as the last byte used is 41.
    const auto u32 = [&](int at) {
        return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16 |
               quint32(quint8(bytes[at + 3])) << 24;
    };
    if (u32(14) < 40)
        return 96;
    const qint32 perMetre = qint32(u32(38));
    // For example, 2835 per metre gives 72.009 and so 72 per inch. Zero, negative or extreme
    // values fall back to 96.
    const int perInch = int(std::lround(perMetre * 0.0254));
    return perMetre > 0 && perInch >= 1 && perInch <= 100000 ? perInch : 96;
}

QByteArray TBitmap::SaveToBytes() const
{
    if (image_.isNull())
        return QByteArray();
    // Returning the loaded bytes keeps what encoding would lose, such as a palette or run-length
    // compression.
    if (!fileBytes_.isEmpty())
        return fileBytes_;
    return EncodeBmp(image_);
}

void TBitmap::Clear()
{
    image_ = QImage();
    fileBytes_.clear();
    Changed();
}

void TBitmap::SetImage(const QImage& image)
{
    image_ = image;
    // The old bytes describe other pixels; if they stayed, SaveToBytes would return the previous
    // picture.
    fileBytes_.clear();
    Changed();
}

// The bytes go at once because the caller may write through the reference at any time. Changed()
// is left to the caller, as in paint().
QImage& TBitmap::MutableImage()
{
    fileBytes_.clear();
    return image_;
}

// Starts a new white picture instead of scaling or cropping the old one, whose content is lost. A
// width or height of zero or less clears the bitmap.
void TBitmap::SetSize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        Clear();
        return;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Bitmap image is too large"));
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    SetImage(image);
}
