// Picture files that state a size beyond the picture bound are refused before their pixels are
// allocated, the way a damaged picture is; pictures within it are still read.
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/MetafileCanvas.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PictureLimits.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QByteArray smallJpeg()
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    TBitmap bitmap;
    bitmap.SetImage(image);
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    return jpeg.SaveToBytes();
}

// The JPEG bytes with the frame header stating another size (the scan data stays as it was).
QByteArray jpegClaiming(int width, int height)
{
    QByteArray bytes = smallJpeg();
    qsizetype at = 2;
    while (at + 4 <= bytes.size()) {
        const auto marker = quint8(bytes[at + 1]);
        const quint16 length = qFromBigEndian<quint16>(bytes.constData() + at + 2);
        if (marker >= 0xC0 && marker <= 0xC2) {
            qToBigEndian<quint16>(quint16(height), bytes.data() + at + 5);
            qToBigEndian<quint16>(quint16(width), bytes.data() + at + 7);
            return bytes;
        }
        at += 2 + length;
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

// A 24-bit BMP header stating a size, with no pixel data after it.
QByteArray bmpClaiming(int width, int height)
{
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    QByteArray bytes = bitmap.SaveToBytes().left(54);
    qToLittleEndian<qint32>(width, bytes.data() + 18);
    qToLittleEndian<qint32>(height, bytes.data() + 22);
    return bytes;
}

TMetafile recordedMetafile()
{
    TMetafile metafile;
    metafile.SetWidth(40);
    metafile.SetHeight(30);
    {
        TMetafileCanvas canvas(&metafile);
        canvas.Brush()->SetColor(clBlack);
        canvas.FillRect({0, 0, 20, 30});
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(QColor(0, 128, 0));
        TBitmap bitmap;
        bitmap.SetImage(image);
        canvas.StretchDraw({20, 0, 40, 30}, &bitmap);
    }
    return metafile;
}

} // namespace

TEST(PictureSizeBound, TheCheckSharedByEveryReader)
{
    const struct {
        std::int64_t width, height;
        bool allowed;
    } cases[] = {
        {1, 1, true},
        {8192, 8192, true},
        {65535, 1024, true},
        {8192, 8193, false},
        {65536, 1, false},
        {30000, 30000, false},
        {0, 10, false},
        {10, -1, false},
        {std::int64_t(1) << 40, std::int64_t(1) << 40, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
}

TEST(PictureSizeBound, TinyFilesClaimingHugeSizesAreRefusedAsInvalid)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"JPEG 30000 x 30000", jpegClaiming(30000, 30000)},
        {"JPEG one row over the bound", jpegClaiming(8192, 8193)},
        {"JPEG 65500 x 65500", jpegClaiming(65500, 65500)},
        {"BMP 30000 x 30000", bmpClaiming(30000, 30000)},
        {"BMP one row over the bound", bmpClaiming(8192, 8193)},
        {"BMP within the bound but without its rows", bmpClaiming(8192, 8192)},
        {"BMP top-down 30000 x 30000", bmpClaiming(30000, -30000)},
    };
    std::unique_ptr<TBitmap> kept(new TBitmap);
    kept->SetSize(5, 3);
    for (const auto& c : cases) {
        ASSERT_LT(c.bytes.size(), 1000) << c.what;
        TPicture picture;
        picture.Assign(kept.get());
        EXPECT_THROW(picture.LoadFromBytes(c.bytes), EInvalidGraphic) << c.what;
        EXPECT_EQ(picture.Width(), 5) << c.what << ": a refused picture leaves the one there was";
    }
    // The stored form of a picture goes the same road.
    TPicture stored;
    EXPECT_THROW(stored.LoadFromData(char(10) + QByteArray("TJPEGImage") + jpegClaiming(30000, 30000)), EInvalidGraphic);
    EXPECT_EQ(stored.Graphic(), nullptr);
}

TEST(PictureSizeBound, PicturesWithinTheBoundAreStillRead)
{
    // A long strip near the longest side: the data runs short, and libjpeg fills the rest.
    for (const auto& [width, height] : {std::pair{16, 8}, std::pair{65500, 8}}) {
        TPicture picture;
        picture.LoadFromBytes(jpegClaiming(width, height));
        EXPECT_EQ(picture.Width(), width);
        EXPECT_EQ(picture.Height(), height);
    }
}

TEST(PictureSizeBound, AMetafileClaimingAHugeFrameIsNotRendered)
{
    const TMetafile good = recordedMetafile();
    const QImage image = good.ImageForDrawing();
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixelColor(10, 15), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(30, 15), QColor(0, 128, 0));

    // The frame (hundredths of a millimetre) stating 30000 x 30000 reference pixels at 96 per inch.
    QByteArray bytes = good.Bytes();
    const qint32 edge = 30000 * 2540 / 96 - 1;
    qToLittleEndian<qint32>(0, bytes.data() + 24);
    qToLittleEndian<qint32>(0, bytes.data() + 28);
    qToLittleEndian<qint32>(edge, bytes.data() + 32);
    qToLittleEndian<qint32>(edge, bytes.data() + 36);
    TPicture picture;
    picture.LoadFromBytes(bytes);  // a metafile holds drawing records, not pixels
    EXPECT_EQ(picture.Width(), 30000);
    EXPECT_TRUE(picture.Graphic()->ImageForDrawing().isNull());
}

TEST(PictureSizeBound, AMetafileFrameWiderThanAnIntHoldsInPrinterPixels)
{
    // The widest frame there is, recorded against a 4800 dots-per-inch device: 4 billion pixels.
    QByteArray bytes = recordedMetafile().Bytes();
    qToLittleEndian<qint32>(std::numeric_limits<qint32>::min(), bytes.data() + 24);
    qToLittleEndian<qint32>(std::numeric_limits<qint32>::max(), bytes.data() + 32);
    qToLittleEndian<qint32>(4800 * 10, bytes.data() + 72);  // device width in pixels
    qToLittleEndian<qint32>(254, bytes.data() + 80);        // the same in millimetres
    TMetafile metafile;
    metafile.LoadFromBytes(bytes);
    EXPECT_GT(metafile.Width(), 0);
    EXPECT_TRUE(metafile.ImageForDrawing().isNull());
}

// A small file stating the largest size allowed is read at a reduced scale: it keeps the size it
// states (so it lays out and draws over the same place) in a quarter of the pixels, and draws
// over its whole stated size.
TEST(PictureSizeBound, ALargePictureIsDecodedAtAReducedScaleAndKeepsItsSize)
{
    const struct {
        int width, height;
        QSize decoded;
    } cases[] = {
        {8192, 8192, QSize(4096, 4096)},
        {4096, 4096, QSize(4096, 4096)},
        {4097, 4096, QSize(2049, 2048)},
        {65500, 1024, QSize(32750, 512)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const QByteArray bytes = jpegClaiming(c.width, c.height);
        ASSERT_LT(bytes.size(), 1000);
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(bytes);
        EXPECT_EQ(jpeg.Width(), c.width);
        EXPECT_EQ(jpeg.Height(), c.height);
        EXPECT_EQ(jpeg.ImageForDrawing().size(), c.decoded);
        EXPECT_LE(std::int64_t(c.decoded.width()) * c.decoded.height(), MaxDecodedPicturePixels);
        EXPECT_EQ(jpeg.SaveToBytes(), bytes) << "the file's bytes are kept whole";
        TJPEGImage copy;
        copy.Assign(&jpeg);
        EXPECT_EQ(copy.Width(), c.width);
    }
    // Drawn unstretched, the reduced picture still covers its stated size: its bottom right
    // corner lands at the far corner (a strip of the canvas there is enough to see it).
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(jpegClaiming(8192, 8192));
    const QColor corner = jpeg.ImageForDrawing().pixelColor(4095, 4095);
    ASSERT_NE(corner, QColor(Qt::white));
    TBitmap target;
    target.SetSize(8192, 16);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect({0, 0, 8192, 16});
    target.Canvas()->Draw(0, 16 - 8192, &jpeg);
    EXPECT_EQ(target.Image().pixelColor(8190, 14), corner);
}
