// Picture files that state a size beyond the picture bound are refused before their pixels are
// allocated, the way a damaged picture is, and read no further than the picture they state;
// pictures within it are still read.
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/MetafileCanvas.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PictureLimits.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <vector>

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

// The JPEG bytes with the frame header stating another size (the scan data stays as it was), and
// the last scan repeated until the picture has `scans` of them.
QByteArray jpegClaiming(QByteArray bytes, int width, int height, int scans = 1)
{
    qsizetype at = 2, lastScan = -1;
    int found = 0;
    while (at + 4 <= bytes.size() && quint8(bytes[at + 1]) != 0xD9) {
        const auto marker = quint8(bytes[at + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            qToBigEndian<quint16>(quint16(height), bytes.data() + at + 5);
            qToBigEndian<quint16>(quint16(width), bytes.data() + at + 7);
        }
        const qsizetype start = at;
        at += 2 + qFromBigEndian<quint16>(bytes.constData() + at + 2);
        if (marker == 0xDA) {
            lastScan = start;
            ++found;
            // Coded data: up to the next byte 0xFF that is not stuffing or a restart marker.
            const auto coded = [&](qsizetype i) {
                const auto next = quint8(bytes[i + 1]);
                return quint8(bytes[i]) != 0xFF || next == 0 || (next >= 0xD0 && next <= 0xD7);
            };
            while (at + 1 < bytes.size() && coded(at))
                ++at;
        }
    }
    EXPECT_GT(found, 0) << "no scan";
    if (found < scans)
        bytes.insert(at, bytes.mid(lastScan, at - lastScan).repeated(scans - found));
    return bytes;
}

QByteArray jpegClaiming(int width, int height)
{
    return jpegClaiming(smallJpeg(), width, height);
}

// A 16 x 16 picture written progressively by libjpeg's own script of ten scans, its colour at
// half resolution each way or at full resolution.
QByteArray progressiveJpeg(bool fullColour)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (fullColour)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(16 * 3, 0);
    for (int x = 0; x < 16; ++x)
        row[size_t(x) * 3] = 200;  // red
    for (JSAMPROW line = row.data(); info.next_scanline < info.image_height;)
        jpeg_write_scanlines(&info, &line, 1);
    jpeg_finish_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&info);
    free(out);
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

// The bytes with the 32-bit number at `at` replaced.
QByteArray with32(QByteArray bytes, int at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
    return bytes;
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

// A progressive picture is read whole before its first row comes out, each scan a pass over all
// its blocks and every coefficient kept, at any scale: a file of a few hundred bytes repeating
// its last scan, or stating the largest size with its colour at full resolution, would take
// minutes or hundreds of megabytes. Such a picture is refused as a damaged one as soon as it
// shows what it is; what encoders write still reads, at the largest size too.
TEST(PictureSizeBound, AProgressivePictureIsBoundedInScansAndMemory)
{
    const struct {
        const char* what;
        bool fullColour;
        int side, scans;
        QSize decoded;  // empty when refused
        const char* why;
    } cases[] = {
        {"as written", false, 16, 10, QSize(16, 16), ""},
        {"scans to the limit", false, 16, MaxJpegScans, QSize(16, 16), ""},
        {"one scan more", false, 16, MaxJpegScans + 1, QSize(), "more than 64 scans"},
        {"2,660 scans", false, 1024, 2660, QSize(), "more than 64 scans"},
        {"the largest size, colour at half resolution", false, 8192, 10, QSize(4096, 4096), ""},
        {"the largest size, colour at full resolution", true, 8192, 10, QSize(), "too large to read"},
        {"half the largest size, colour at full resolution", true, 5792, 10, QSize(2896, 2896), ""},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The picture a picture control is given, as a file.
        const QString file = dir.filePath(QStringLiteral("picture.jpg"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(jpegClaiming(progressiveJpeg(c.fullColour), c.side, c.side, c.scans));
        out.close();
        TPicture picture;
        if (c.decoded.isEmpty()) {
            try {
                picture.LoadFromFile(file);
                ADD_FAILURE() << "read";
            } catch (const EInvalidGraphic& e) {
                EXPECT_TRUE(e.Message.contains(QLatin1String(c.why))) << e.Message.toStdString();
            }
            EXPECT_EQ(picture.Graphic(), nullptr);
            continue;
        }
        picture.LoadFromFile(file);
        EXPECT_EQ(picture.Width(), c.side);
        const QImage pixels = picture.Graphic()->ImageForDrawing();
        EXPECT_EQ(pixels.size(), c.decoded);
        EXPECT_GT(qRed(pixels.pixel(0, 0)), 150) << "the first blocks as written";
    }
}

// Files are judged by what they begin with, not by their names, and read no further than the
// picture their headers state can take: files of 2 GB whose heads are no sound picture come back
// at once, their heads read, and of a sound picture followed by 2 GB only the picture is kept,
// read with no more of the hole than the decoder looks at for its next marker.
TEST(PictureSizeBound, FilesAreJudgedByTheirHeadsAndReadNoFurtherThanTheirPictures)
{
    QTemporaryDir dir;
    const QByteArray jpeg = smallJpeg();
    const QByteArray metafile = recordedMetafile().Bytes();
    QByteArray hugeFrame = jpeg;
    const qsizetype frame = hugeFrame.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    qToBigEndian<quint16>(65535, hugeFrame.data() + frame + 5);
    qToBigEndian<quint16>(65535, hugeFrame.data() + frame + 7);
    const QByteArray header = metafile.left(qsizetype(qFromLittleEndian<quint32>(metafile.constData() + 4)));
    struct Case {
        const char* name;
        QByteArray head;    // the file's first bytes, a hole to 2 GB after them
        QByteArray kept;    // what the picture keeps of them; empty: refused
        const char* kind;   // the kind of picture it is read as
        qint64 mostRead;    // the most bytes of it read
    } cases[] = {
        {"bm.bmp", "BM", {}, "", 4096},
        {"soi.jpg", "\xFF\xD8", {}, "", 128 << 10},
        {"frame.jpg", hugeFrame, {}, "", 128 << 10},
        {"whole.emf", with32(header, 48, 0x7FFFFFF0u), {}, "", 4096},
        {"records.emf", with32(header, 48, 100u << 20), {}, "", 128 << 10},
        {"photo.bmp", jpeg, jpeg, "jpeg", 2 << 20},
        {"page.jpg", metafile, metafile, "metafile", 128 << 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.head);
        file.close();
        ASSERT_TRUE(file.resize(qint64(1) << 31));
        TPicture picture;
        if (c.kept.isEmpty()) {
            const testsupport::ReadCount read =
                testsupport::readBy([&] { EXPECT_THROW(picture.LoadFromFile(file.fileName()), EInvalidGraphic); });
            EXPECT_LE(read.bytes, c.mostRead);
            EXPECT_EQ(picture.Graphic(), nullptr);
            continue;
        }
        const testsupport::ReadCount read = testsupport::readBy([&] { picture.LoadFromFile(file.fileName()); });
        ASSERT_GE(read.bytes, 0) << "the kernel counts no reads of this process";
        EXPECT_LE(read.bytes, c.mostRead);
        if (QByteArray(c.kind) == "jpeg") {
            const auto* read = dynamic_cast<TJPEGImage*>(picture.Graphic());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->Width(), 16);
            // The picture's bytes, and no more of the hole than a picture of its size can take.
            EXPECT_TRUE(read->SaveToBytes().startsWith(c.kept));
            EXPECT_LT(read->SaveToBytes().size(), 2 << 20);
        } else {
            const auto* read = dynamic_cast<TMetafile*>(picture.Graphic());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->Bytes(), c.kept);
        }
    }
}

// A JPEG file given to a picture by its name is read as the decoder asks for its data, no further
// than a picture of the kind its frame header states may take, and a run of bytes where the
// decoder finds no marker ends the picture: 3 GB files whose first bytes are a frame header of 255
// components (once read to the end), a frame header with no scan after it, and pictures stating
// 8192 x 8192 whose data stops (a baseline one without its end marker, a progressive one after
// its first scan), each followed by a hole. Those with a scan show what they hold; nothing reads
// far into the hole.
TEST(PictureSizeBound, AJpegFileIsReadAsTheDecoderAsksAndNoFurther)
{
    QByteArray frameOnly("\xFF\xD8\xFF\xC0\x00\x11\x08\x20\x00\x20\x00\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 21);
    QByteArray baseline = jpegClaiming(8192, 8192);
    ASSERT_TRUE(baseline.endsWith("\xFF\xD9"));
    baseline.chop(2);
    // The progressive picture up to the marker after its first scan's data.
    QByteArray progressive = jpegClaiming(progressiveJpeg(false), 8192, 8192);
    qsizetype cut = progressive.indexOf("\xFF\xDA");
    ASSERT_GT(cut, 0);
    cut += 2 + qFromBigEndian<quint16>(progressive.constData() + cut + 2);
    while (cut + 1 < progressive.size()
           && !(quint8(progressive[cut]) == 0xFF && quint8(progressive[cut + 1]) != 0 && (quint8(progressive[cut + 1]) & 0xF8) != 0xD0))
        ++cut;
    progressive.truncate(cut);
    QFile fixture(testsupport::fixturePath(QStringLiteral("jpeg/header-claims-255-components.jpg")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const struct {
        const char* what;
        QByteArray head;
        bool shown;
        qint64 mostRead;
    } cases[] = {
        {"a frame of 255 components", fixture.readAll(), false, 1 << 20},
        {"a frame of three components and no scan", frameOnly, false, 4 << 20},
        {"a baseline picture without its end", baseline, true, 64 << 20},
        {"a progressive picture after its first scan", progressive, true, 4 << 20},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(dir.filePath(QStringLiteral("picture.jpg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.head);
        file.close();
        ASSERT_TRUE(file.resize(qint64(3) << 30));
        TPicture picture;
        const qint64 before = testsupport::bytesReadSoFar();
        ASSERT_GE(before, 0) << "the kernel counts no reads of this process";
        if (c.shown) {
            picture.LoadFromFile(file.fileName());
            ASSERT_NE(picture.Graphic(), nullptr);
            EXPECT_EQ(picture.Width(), 8192);
            const auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic());
            ASSERT_NE(jpeg, nullptr);
            EXPECT_TRUE(jpeg->SaveToBytes().startsWith(c.head)) << "the picture keeps its bytes";
            EXPECT_FALSE(jpeg->ImageForDrawing().isNull());
        } else {
            EXPECT_THROW(picture.LoadFromFile(file.fileName()), EInvalidGraphic);
            EXPECT_EQ(picture.Graphic(), nullptr);
        }
        EXPECT_LT(testsupport::bytesReadSoFar() - before, c.mostRead);
    }
}
