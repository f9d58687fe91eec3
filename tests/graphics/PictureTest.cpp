// Pictures: copying graphics of each kind, JPEG through libjpeg, stored picture data.
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/MetafileCanvas.h"
#include "platform/graphics/Picture.h"

#include "tests/common/TestSupport.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Solid red bitmaps of a chosen size are the raw material for most tests here; redBitmap returns a
// new TBitmap that its caller must own. The tests pass graphics through assignment, JPEG encoding,
// files and stored bytes, then judge the result by its dynamic type, size and a few pixels. Input
// that cannot be read has to throw, and a picture that already held a graphic has to keep it.
TBitmap* redBitmap(int w, int h)
{
    auto* b = new TBitmap;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    b->SetImage(img);
    return b;
}

} // namespace

TEST(Picture, AssignCopiesAndNullRemovesTheGraphic)
{
    std::unique_ptr<TBitmap> b(redBitmap(5, 3));
    TPicture pic;
    int changes = 0;
    pic.OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(pic.Width(), 0);
    pic.Assign(b.get());
    // A different address shows that the picture made a graphic of its own, so the unique_ptr
    // stays the sole owner of the source.
    EXPECT_NE(pic.Graphic(), b.get());
    EXPECT_EQ(pic.Width(), 5);
    EXPECT_EQ(pic.Height(), 3);
    TPicture other;
    other.Assign(&pic);
    EXPECT_EQ(other.Width(), 5);
    pic.Bitmap()->Clear();  // a change of the graphic reaches the picture's watchers
    // Assign and Clear should account for two notifications; the lower bound lets either raise
    // more.
    EXPECT_GE(changes, 2);
    pic.Assign(static_cast<const TGraphic*>(nullptr));
    // Checked before Bitmap() is called below, since that call would make Graphic() non-null.
    EXPECT_EQ(pic.Graphic(), nullptr);
    EXPECT_EQ(pic.Height(), 0);
    EXPECT_NE(pic.Bitmap(), nullptr);  // asking for the bitmap creates an empty one
    EXPECT_TRUE(pic.Bitmap()->Empty());
}

TEST(JPEGImage, EncodesABitmapAndReadsItBack)
{
    std::unique_ptr<TBitmap> b(redBitmap(16, 8));
    TJPEGImage jpeg;
    jpeg.Assign(b.get());
    QTemporaryDir dir;
    const QString path = dir.filePath("x.jpg");
    jpeg.SaveToFile(path);
    TPicture pic;
    pic.LoadFromFile(path);
    ASSERT_NE(dynamic_cast<TJPEGImage*>(pic.Graphic()), nullptr);
    EXPECT_EQ(pic.Width(), 16);
    EXPECT_EQ(pic.Height(), 8);
    const QColor c = pic.Graphic()->ImageForDrawing().pixelColor(8, 4);
    // JPEG is lossy, so the colour may drift by up to 8: a red from 192 to 208 passes.
    EXPECT_NEAR(c.red(), 200, 8);
    EXPECT_NEAR(c.green(), 30, 8);
    EXPECT_EQ(testsupport::readFile(path).left(2), QByteArray("\xFF\xD8"));
}

TEST(JPEGImage, BrokenInputFailsWithAClearError)
{
    TJPEGImage jpeg;
    // The last input states a segment of 16 bytes but ends after six of them, its length field
    // included. The explicit count of 10 is needed because the zero byte would otherwise end the
    // array early.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a jpeg"), QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)})
        EXPECT_THROW(jpeg.LoadFromBytes(bytes), EInvalidGraphic);
    EXPECT_TRUE(jpeg.Empty());
    // A file that cannot be opened raises a different error from one whose contents are bad.
    EXPECT_THROW(jpeg.LoadFromFile("/nonexistent/x.jpg"), EInOutError);
}

TEST(Picture, StoredDataOfABitmap)
{
    std::unique_ptr<TBitmap> b(redBitmap(3, 2));
    const QByteArray bmp = b->SaveToBytes();
    QByteArray data;
    // The length byte must match the name after it: 7 for "TBitmap". The bitmap's size follows as
    // four little-endian bytes, then the bitmap itself.
    data += char(7);
    data += "TBitmap";
    char size[4];
    qToLittleEndian<quint32>(quint32(bmp.size()), size);
    data += QByteArray(size, 4);
    data += bmp;
    TPicture pic;
    pic.LoadFromData(data);
    EXPECT_EQ(pic.Width(), 3);
    // Name and size take 1 + 7 + 4 = 12 bytes, so this cut leaves 8 bytes of the bitmap while the
    // size still states all of it.
    EXPECT_THROW(pic.LoadFromData(data.left(20)), EInvalidGraphic);
    EXPECT_THROW(pic.LoadFromData(QByteArray("\x05TIcon") + QByteArray(10, '\0')), EInvalidGraphic);
    EXPECT_EQ(pic.Width(), 3);  // a failed read keeps the picture
}

TEST(Picture, ReadsPictureBytesByTheirContent)
{
    std::unique_ptr<TBitmap> b(redBitmap(6, 4));
    TJPEGImage jpeg;
    jpeg.Assign(b.get());
    TMetafile metafile;
    metafile.SetWidth(30);
    metafile.SetHeight(20);
    {
        TMetafileCanvas canvas(&metafile);
        canvas.Brush()->SetColor(clBlack);
        canvas.FillRect({0, 0, 10, 10});
    }
    const struct {
        const char* what;
        QByteArray bytes;
        const char* kind;  // nullptr: no graphic
        int width;
    } cases[] = {
        {"BMP", b->SaveToBytes(), "bitmap", 6},
        {"JPEG", jpeg.SaveToBytes(), "jpeg", 6},
        {"metafile", metafile.Bytes(), "metafile", 30},
        {"nothing", QByteArray(), nullptr, 0},
    };
    for (const auto& c : cases) {
        TPicture pic;
        // Starting with a bitmap shows that a load replaces what was there; for the empty input it
        // must remove it, where TJPEGImage throws.
        pic.Assign(b.get());
        pic.LoadFromBytes(c.bytes);
        const TGraphic* g = pic.Graphic();
        const char* kind = !g                                      ? nullptr
                           : dynamic_cast<const TBitmap*>(g)       ? "bitmap"
                           : dynamic_cast<const TJPEGImage*>(g)    ? "jpeg"
                           : dynamic_cast<const TMetafile*>(g)     ? "metafile"
                                                                   : "other";
        // EXPECT_STREQ takes two null pointers as equal, which lets the row without a graphic
        // pass.
        EXPECT_STREQ(kind, c.kind) << c.what;
        EXPECT_EQ(pic.Width(), c.width) << c.what;
    }
    // Anything else, or a picture cut short, is refused and the picture stays as it was.
    TPicture pic;
    pic.Assign(b.get());
    for (const QByteArray& bad : {QByteArray("GIF89a......"), b->SaveToBytes().left(30), jpeg.SaveToBytes().left(20),
                                  metafile.Bytes().left(60)}) {
        // One picture serves all the bad inputs, so each refusal must leave it intact for the
        // next.
        EXPECT_THROW(pic.LoadFromBytes(bad), EInvalidGraphic);
        EXPECT_NE(dynamic_cast<TBitmap*>(pic.Graphic()), nullptr);
        EXPECT_EQ(pic.Width(), 6);
    }
}

TEST(Picture, HoldsAMetafileAndReadsItFromFilesAndStoredData)
{
    TMetafile metafile;
    metafile.SetWidth(40);
    metafile.SetHeight(25);
    {
        TMetafileCanvas canvas(&metafile);
        canvas.Brush()->SetColor(clBlack);
        canvas.FillRect({0, 0, 20, 25});
    }
    TPicture pic;
    pic.Assign(&metafile);
    TPicture copy;
    copy.Assign(&pic);
    // The copy's kind and size are checked before copy.Bitmap(), which discards the metafile.
    ASSERT_NE(dynamic_cast<TMetafile*>(copy.Graphic()), nullptr);
    EXPECT_EQ(copy.Width(), 40);
    EXPECT_EQ(copy.Height(), 25);
    EXPECT_TRUE(copy.Bitmap()->Empty()) << "asking for a bitmap replaces another kind by an empty bitmap";

    QTemporaryDir dir;
    const QString path = dir.filePath("page.emf");
    metafile.SaveToFile(path);
    TPicture fromFile;
    fromFile.LoadFromFile(path);
    EXPECT_EQ(fromFile.Width(), 40);

    const QByteArray& bytes = metafile.Bytes();
    char size[4];
    qToLittleEndian<quint32>(quint32(bytes.size()), size);
    // The stored metafile is accepted both bare and with its four-byte size in front.
    for (const QByteArray& body : {bytes, QByteArray(size, 4) + bytes}) {
        TPicture stored;
        stored.LoadFromData(char(9) + QByteArray("TMetafile") + body);
        ASSERT_NE(dynamic_cast<TMetafile*>(stored.Graphic()), nullptr);
        // The picture plays as it was recorded: the left half black.
        const QImage image = stored.Graphic()->ImageForDrawing();
        // The fill covers x from 0 to 19, so 10 lies inside it and 30 in the unpainted half, which
        // comes out white.
        EXPECT_EQ(image.pixelColor(10, 12), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(30, 12), QColor(Qt::white));
    }
}

TEST(JPEGImage, TransparentPixelsGoOnWhite)
{
    QImage stamp(8, 8, QImage::Format_ARGB32);
    stamp.fill(Qt::transparent);
    stamp.setPixelColor(0, 0, QColor(200, 0, 0));
    TBitmap bitmap;
    bitmap.SetImage(stamp);
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    TJPEGImage back;
    back.LoadFromBytes(jpeg.SaveToBytes());
    // JPEG has no alpha, and Qt::transparent is black underneath, so dropping the alpha would give
    // a grey near 0. The limit is below 255 because the red corner shares this 8 x 8 block and can
    // tint it.
    EXPECT_GT(qGray(back.ImageForDrawing().pixel(6, 6)), 240);
}
