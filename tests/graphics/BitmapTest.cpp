// BMP reading and writing: every header, depth and compression, byte-exact round trips, and
// broken files refused without reading out of range.
#include "platform/graphics/Bitmap.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using testsupport::fixturePath;
using testsupport::readFile;

namespace {

// The pattern that tests/fixtures/bmp/make-fixtures.py draws into every picture.
constexpr int kW = 7;
// Seven pixels make an uneven row: at 24 bits it takes 21 bytes and is padded to 24, so a decoder
// that ignores row padding goes wrong from the second row on.
constexpr int kH = 5;

// Each pixel gets a colour that depends on its position, so swapped axes or flipped rows show up.
// Pixel (3, 2) is red 108, green 120 and blue 3 * 2 * 17 + 40 = 142. In a 7 by 5 picture only blue
// reaches the wrap at 256.
QRgb patternColour(int x, int y)
{
    return qRgb(x * 36 % 256, y * 60 % 256, (x * y * 17 + 40) % 256);
}

// The added 2048 keeps the blue term positive for the indices the pattern uses, since % of a
// negative number is negative in C++. Index 14, the highest the pattern reaches, gives 255 - 406 +
// 2048 = 1897, and 1897 % 256 = 105.
QRgb paletteColour(int i)
{
    return qRgb((i * 53) % 256, (i * 101 + 7) % 256, (255 - i * 29 + 256 * 8) % 256);
}

// Each row starts two entries further on than the row above, wrapped to the palette's size. Pixel
// (6, 4) has index 14 at 4 or 8 bits, and 14 % 2 = 0 at 1 bit.
QRgb palettePixel(int x, int y, int bits)
{
    return paletteColour((x + 2 * y) % (1 << bits));
}

QString bmp(const char* name)
{
    return fixturePath(QStringLiteral("bmp/") + QLatin1String(name));
}

// Compares red, green and blue only; alpha is left to the tests that check it by itself.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

struct Picture {
    const char* file;
    int paletteBits;  // 0: direct colour
    int tolerance;    // 16-bit pixels lose the low bits
    // Zero means the full palette is stored, which is why most entries in the list leave it out.
    int colours = 0;  // palette entries stored, when fewer than the depth allows
};

// GoogleTest finds this function by argument-dependent lookup and uses it to show the parameter,
// so a failure names the picture instead of dumping the struct's bytes.
void PrintTo(const Picture& p, std::ostream* os)
{
    *os << p.file;
}

class BitmapFormats : public ::testing::TestWithParam<Picture> {};

TEST_P(BitmapFormats, DecodesThePatternAndWritesTheFileBackUnchanged)
{
    const Picture p = GetParam();
    TBitmap bitmap;
    bitmap.LoadFromFile(bmp(p.file));
    ASSERT_EQ(bitmap.Width(), kW);
    ASSERT_EQ(bitmap.Height(), kH);
    // Qt's own BMP reader, where it knows the header, is an independent decoder of the same bytes.
    QImage reference;
    // Load returns false for a header Qt cannot read, and the picture is then checked against the
    // formula alone.
    const bool haveReference = reference.load(bmp(p.file), "BMP");
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const QRgb got = bitmap.Image().pixel(x, y);
            QRgb want = p.paletteBits ? palettePixel(x, y, p.paletteBits) : patternColour(x, y);
            // With 12 stored colours, pixel (6, 3) has index 6 + 6 = 12, the first one past the
            // palette, and must come out black.
            if (p.colours && (x + 2 * y) % (1 << p.paletteBits) >= p.colours)
                want = qRgb(0, 0, 0);  // an index past the stored palette shows black
            EXPECT_TRUE(near(got, want, p.tolerance)) << x << "," << y << " got " << std::hex << got;
            if (haveReference) {
                // The extra step of one lets the two decoders round a widened channel differently.
                EXPECT_TRUE(near(got, reference.pixel(x, y), p.tolerance + 1)) << x << "," << y;
            }
        }
    }
    // A picture that was loaded and only read is written back as the same bytes, whatever its
    // header and depth.
    EXPECT_EQ(bitmap.SaveToBytes(), readFile(bmp(p.file)));
}

INSTANTIATE_TEST_SUITE_P(
    AllHeaders, BitmapFormats,
    ::testing::Values(Picture{"core-1.bmp", 1, 0}, Picture{"core-4.bmp", 4, 0}, Picture{"core-8.bmp", 8, 0},
                      Picture{"core-24.bmp", 0, 0}, Picture{"info-1.bmp", 1, 0}, Picture{"info-4.bmp", 4, 0},
                      Picture{"info-8.bmp", 8, 0}, Picture{"info-8-topdown.bmp", 8, 0},
                      Picture{"info-8-used12.bmp", 8, 0, 12}, Picture{"info-16.bmp", 0, 8},
                      Picture{"info-16-565.bmp", 0, 8}, Picture{"info-24.bmp", 0, 0},
                      Picture{"info-24-topdown.bmp", 0, 0}, Picture{"info-32.bmp", 0, 0},
                      Picture{"v2-16-565.bmp", 0, 8}, Picture{"v4-24.bmp", 0, 0}, Picture{"v5-8.bmp", 8, 0},
                      Picture{"v3-32-alpha.bmp", 0, 0}, Picture{"v5-32-alpha.bmp", 0, 0}));

TEST(Bitmap, OpaqueAndAlphaThirtyTwoBitPixels)
{
    TBitmap opaque;
    opaque.LoadFromFile(bmp("info-32.bmp"));
    EXPECT_FALSE(opaque.Image().hasAlphaChannel()) << "fourth bytes all zero mean opaque";
    EXPECT_EQ(qAlpha(opaque.Image().pixel(3, 3)), 255);

    for (const char* name : {"info-32-alpha.bmp", "v3-32-alpha.bmp", "v5-32-alpha.bmp"}) {
        TBitmap alpha;
        alpha.LoadFromFile(bmp(name));
        ASSERT_TRUE(alpha.Image().hasAlphaChannel()) << name;
        EXPECT_EQ(qAlpha(alpha.Image().pixel(0, 2)), 0) << name;
        EXPECT_EQ(qAlpha(alpha.Image().pixel(3, 2)), 120) << name;
        // Red stays 108 at alpha 120, so the colour is handed back without being scaled by its
        // alpha.
        EXPECT_EQ(qRed(alpha.Image().pixel(3, 2)), qRed(patternColour(3, 2))) << name;
    }
}

TEST(Bitmap, RunLengthEncodedPictures)
{
    // Rows are counted from the bottom in the data; see make-fixtures.py for the runs.
    TBitmap rle8;
    rle8.LoadFromFile(bmp("rle8.bmp"));
    const QImage& a = rle8.Image();
    // Data row r lands on image row bottom - r, so the first encoded row is checked at y = 4 and
    // the last at y = 0.
    const int bottom = kH - 1;
    EXPECT_EQ(a.pixel(0, bottom), paletteColour(1));  // run of three
    EXPECT_EQ(a.pixel(2, bottom), paletteColour(1));
    EXPECT_EQ(a.pixel(3, bottom), paletteColour(2));  // literal 2 3 4 5
    EXPECT_EQ(a.pixel(6, bottom), paletteColour(5));
    EXPECT_EQ(a.pixel(1, bottom - 1), qRgb(0, 0, 0));  // skipped by the delta
    EXPECT_EQ(a.pixel(2, bottom - 1), paletteColour(6));
    EXPECT_EQ(a.pixel(4, bottom - 2), qRgb(0, 0, 0));  // empty line
    EXPECT_EQ(a.pixel(0, bottom - 3), paletteColour(9));  // odd literal, padded
    EXPECT_EQ(a.pixel(6, bottom - 3), paletteColour(3));
    EXPECT_EQ(a.pixel(0, 0), qRgb(0, 0, 0));  // after the end of the bitmap

    TBitmap rle4;
    rle4.LoadFromFile(bmp("rle4.bmp"));
    const QImage& b = rle4.Image();
    EXPECT_EQ(b.pixel(0, bottom), paletteColour(1));
    EXPECT_EQ(b.pixel(1, bottom), paletteColour(2));
    EXPECT_EQ(b.pixel(6, bottom), paletteColour(1));
    EXPECT_EQ(b.pixel(0, bottom - 1), paletteColour(4));
    EXPECT_EQ(b.pixel(4, bottom - 1), paletteColour(8));
    EXPECT_EQ(b.pixel(0, bottom - 2), qRgb(0, 0, 0));  // jumped over by the delta
    EXPECT_EQ(b.pixel(3, bottom - 3), paletteColour(3));
    EXPECT_EQ(b.pixel(4, bottom - 3), qRgb(0, 0, 0));

    // Qt's reader agrees on every pixel that the data sets (it leaves skipped ones undefined).
    for (const char* name : {"rle8.bmp", "rle4.bmp"}) {
        TBitmap mine;
        mine.LoadFromFile(bmp(name));
        QImage reference;
        ASSERT_TRUE(reference.load(bmp(name), "BMP"));
        // Black marks a pixel that the data left unset. It cannot be confused with a set one,
        // because paletteColour gives no black: index 0 has green 7, and the red of indices 1 to
        // 255 is not zero.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (mine.Image().pixel(x, y) != qRgb(0, 0, 0)) {
                    // The mask drops the alpha byte, so only the colours have to agree.
                    EXPECT_EQ(mine.Image().pixel(x, y) & 0xFFFFFF, reference.pixel(x, y) & 0xFFFFFF)
                        << name << " " << x << "," << y;
                }
        // The compressed data itself comes back, not a re-encoded picture.
        EXPECT_EQ(mine.SaveToBytes(), readFile(bmp(name)));
    }
}

TEST(Bitmap, ChangedBitmapIsWrittenAsTwentyFourOrThirtyTwoBits)
{
    TBitmap bitmap;
    bitmap.LoadFromFile(bmp("info-8.bmp"));
    // Asking for the mutable image is what separates the picture from its file bytes, so the next
    // save has to encode the pixels anew.
    bitmap.MutableImage().setPixel(0, 0, qRgb(1, 2, 3));
    QByteArray bytes = bitmap.SaveToBytes();
    // The file header of 14 bytes and the info header of 40 make 54. The size is asserted first
    // because byte 28, the low byte of the bit count, is read next.
    ASSERT_GE(bytes.size(), 54);
    EXPECT_EQ(bytes[28], 24) << "bit count";
    // Five rows of 24 bytes after the headers make 54 + 120 = 174 bytes.
    EXPECT_EQ(bytes.size(), 54 + 24 * kH) << "rows of 21 bytes padded to 24";
    QImage back;
    ASSERT_TRUE(back.loadFromData(bytes, "BMP"));
    EXPECT_EQ(back.pixel(0, 0), qRgb(1, 2, 3));
    // An untouched pixel keeps its palette colour, here that of index 14, after the move from 8 to
    // 24 bits.
    EXPECT_EQ(back.pixel(6, 4), palettePixel(6, 4, 8));

    QImage withAlpha(3, 2, QImage::Format_ARGB32);
    withAlpha.fill(qRgba(10, 20, 30, 255));
    withAlpha.setPixel(1, 1, qRgba(40, 50, 60, 128));
    bitmap.SetImage(withAlpha);
    bytes = bitmap.SaveToBytes();
    // An image with an alpha channel is written at 32 bits, even though just one of its six pixels
    // is not opaque.
    EXPECT_EQ(bytes[28], 32);
    TBitmap reread;
    reread.LoadFromBytes(bytes);
    EXPECT_EQ(reread.Image().pixel(1, 1), qRgba(40, 50, 60, 128));
    EXPECT_EQ(reread.Image().pixel(0, 0), qRgba(10, 20, 30, 255));

    // A wholly transparent picture stays transparent, here and in an independent reader.
    QImage clear(2, 2, QImage::Format_ARGB32);
    // This is the hard case for the writer: in info-32.bmp, fourth bytes that are all zero mean
    // opaque, so the saved file has to say in its header that they hold alpha.
    clear.fill(qRgba(0, 0, 0, 0));
    bitmap.SetImage(clear);
    bytes = bitmap.SaveToBytes();
    reread.LoadFromBytes(bytes);
    EXPECT_EQ(reread.Image().pixel(1, 1), qRgba(0, 0, 0, 0));
    ASSERT_TRUE(back.loadFromData(bytes, "BMP"));
    EXPECT_EQ(qAlpha(back.pixel(1, 1)), 0);
}

TEST(Bitmap, EmptyBitmapAndZeroByteFile)
{
    QTemporaryDir dir;
    TBitmap bitmap;
    bitmap.LoadFromFile(bmp("info-24.bmp"));
    // A zero-byte file is a valid empty picture, not an error, and loading it replaces the picture
    // loaded just before.
    bitmap.LoadFromFile(bmp("empty.bmp"));
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    const QString out = dir.filePath(QStringLiteral("out.bmp"));
    // Saving an empty bitmap still creates the file, with no bytes in it, which mirrors how such a
    // file is loaded.
    bitmap.SaveToFile(out);
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(QFileInfo(out).size(), 0);
    // Files that cannot be opened raise EInOutError; unreadable contents raise EInvalidGraphic, as
    // the tests of broken files expect.
    EXPECT_THROW(bitmap.LoadFromFile(dir.filePath(QStringLiteral("missing.bmp"))), EInOutError);
    EXPECT_THROW(bitmap.SaveToFile(dir.filePath(QStringLiteral("no/such/folder.bmp"))), EInOutError);
}

class BrokenBitmaps : public ::testing::TestWithParam<const char*> {};

// A good picture is loaded first so that a failed load has something to damage. The saved bytes
// are compared as well as the width, so a decoder that stored its result before finishing its
// checks would be caught.
TEST_P(BrokenBitmaps, AreRefusedAndLeaveTheBitmapAsItWas)
{
    TBitmap bitmap;
    bitmap.LoadFromFile(bmp("info-24.bmp"));
    const QByteArray before = bitmap.SaveToBytes();
    EXPECT_THROW(bitmap.LoadFromFile(bmp(GetParam())), EInvalidGraphic);
    EXPECT_EQ(bitmap.Width(), kW);
    EXPECT_EQ(bitmap.SaveToBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenBitmaps,
                         ::testing::Values("bad-truncated.bmp", "bad-signature.bmp", "bad-header-only.bmp",
                                           "bad-huge.bmp", "bad-min-height.bmp", "bad-palette-count.bmp",
                                           "bad-offset.bmp", "bad-rle8-short.bmp", "bad-rle-topdown.bmp",
                                           "bad-bitcount.bmp", "bad-jpeg.bmp"));

TEST(Bitmap, EveryPrefixOfEveryPictureDecodesOrIsRefused)
{
    // Cutting a file anywhere must never read past its end (the sanitizer build checks that).
    for (const char* name : {"core-8.bmp", "info-4.bmp", "info-16-565.bmp", "v5-32-alpha.bmp", "rle8.bmp",
                             "rle4.bmp", "info-1.bmp"}) {
        const QByteArray whole = readFile(bmp(name));
        ASSERT_FALSE(whole.isEmpty()) << name;
        // Starts at one byte, since no bytes at all count as an empty picture, and stops one short
        // of the whole file.
        for (int n = 1; n < whole.size(); ++n) {
            // Either outcome is accepted, because a cut may still leave a complete picture. An
            // exception of another type is not caught here and fails the test.
            try {
                (void)DecodeBmp(whole.left(n));
            } catch (const EInvalidGraphic&) {
            }
        }
    }
}

// The length a file's headers give it: its pixels' offset and the rows as stored, or what an
// encoder makes of compressed ones; what lies past them is never read.
TEST(Bitmap, AFileIsReadNoFurtherThanItsHeadersSayThePictureHolds)
{
    // Reads four bytes, lowest first. Each goes through quint8 because char may be signed, and a
    // byte of 0x80 or more would otherwise fill the higher bits with ones.
    const auto u32 = [](const QByteArray& b, int at) {
        return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
    };
    // Takes the array by value and returns the changed copy, so the fixture's bytes can serve
    // several cases. Writing 1 << 16 at offset 10 stores 00 00 01 00.
    const auto put32 = [](QByteArray b, int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(v >> (8 * i));
        return b;
    };
    const QByteArray info24 = readFile(bmp("info-24.bmp"));
    const QByteArray rle8 = readFile(bmp("rle8.bmp"));
    // Bytes 10 to 13 of a BMP file hold the offset of its pixels.
    const qint64 rleOffset = u32(rle8, 10);
    // For compressed pictures the cap is two bytes for each pixel, two for each line end and two
    // for the end of the bitmap: 70 + 10 + 2 = 82 bytes past the offset. It applies when the
    // stated length is zero and when it is larger than that. A pixel offset of 65536 is still
    // accepted, while 65537 is refused.
    struct Case {
        const char* what;
        QByteArray head;
        qint64 bytes;  // -1: refused
    } cases[] = {
        {"rows as stored", info24, info24.size()},
        {"compressed, as long as its header states", rle8, rle8.size()},
        {"compressed, stating no length", put32(rle8, 34, 0), rleOffset + 2 * kW * kH + 2 * kH + 2},
        {"compressed, stating more than an encoder makes", put32(rle8, 34, 1u << 30), rleOffset + 2 * kW * kH + 2 * kH + 2},
        {"pixels 64 KB on", put32(info24, 10, 1u << 16), (1 << 16) + (info24.size() - u32(info24, 10))},
        {"pixels beyond 64 KB", put32(info24, 10, (1u << 16) + 1), -1},
        {"no bitmap", QByteArray("BM") + QByteArray(200, '\0'), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bytes < 0) {
            // Just the head is passed, so the length has to come from the headers alone.
            EXPECT_THROW(ReadBmpFileLength(c.head.left(BmpHeadBytes)), EInvalidGraphic);
            continue;
        }
        const BmpFileLength length = ReadBmpFileLength(c.head.left(BmpHeadBytes));
        EXPECT_EQ(length.bytes, c.bytes);
        EXPECT_EQ(length.width, kW);
        EXPECT_EQ(length.height, kH);
    }

    // Bytes past the pixels are not the picture's: neither read nor kept.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("tail.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(info24 + QByteArray(4096, 'x'));
    file.close();
    TBitmap bitmap;
    testsupport::ReadCount read = testsupport::readBy([&] { bitmap.LoadFromFile(file.fileName()); });
    // A negative count means that reads cannot be measured here, and the upper limits below would
    // then pass without proving anything.
    ASSERT_GE(read.bytes, 0) << "the kernel counts no reads of this process";
    EXPECT_EQ(bitmap.SaveToBytes(), info24);
    // Its head, then the picture its head states.
    EXPECT_LE(read.bytes, BmpHeadBytes + info24.size()) << "the bytes past the pixels are read";
    // The limit of 34 pixels is one below the picture's 35, so the load has to be refused from the
    // head, before any pixels are read.
    read = testsupport::readBy([&] { EXPECT_THROW(bitmap.LoadFromFile(file.fileName(), kW * kH - 1), EPictureTooLarge); });
    EXPECT_LE(read.bytes, BmpHeadBytes) << "the pixels of a picture too large are read";
    // The refused load leaves the earlier picture in place.
    EXPECT_EQ(bitmap.SaveToBytes(), info24);
}

} // namespace

TEST(Bitmap, PixelsPerInchAsTheFileStatesThem)
{
    TBitmap fresh;
    EXPECT_EQ(fresh.PixelsPerInch(), 96);
    TBitmap stated;
    stated.SetSize(2, 2);
    QByteArray bytes = stated.SaveToBytes();
    // Patches the horizontal resolution, stored in pixels per metre at bytes 38 to 41 with the
    // lowest byte first. The vertical one after it stays as saved.
    const auto setPerMetre = [&](quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[38 + i] = char((value >> (8 * i)) & 0xFF);
    };
    struct Case {
        quint32 perMetre;
        int perInch;
    };
    // One inch is 0.0254 metres, so 11811 gives 299.9994 and must round to 300; cutting it off
    // would give 299. Zero falls back to 96, and so does 0x80000000, which is negative when read
    // as a signed number.
    const Case cases[] = {{11811, 300}, {3780, 96}, {2835, 72}, {0, 96}, {0x80000000u, 96}};
    for (const Case& c : cases) {
        setPerMetre(c.perMetre);
        TBitmap read;
        read.LoadFromBytes(bytes);
        EXPECT_EQ(read.PixelsPerInch(), c.perInch) << c.perMetre;
        TBitmap copy(read);
        // A copy carries the stated resolution along with the pixels.
        EXPECT_EQ(copy.PixelsPerInch(), c.perInch) << c.perMetre;
    }
    // The 12-byte core header states no resolution.
    EXPECT_EQ(BmpPixelsPerInch(readFile(bmp("core-24.bmp"))), 96);
}
