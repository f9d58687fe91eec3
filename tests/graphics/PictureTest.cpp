// Pictures: copying graphics of each kind, JPEG through libjpeg, stored picture data.
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/Picture.h"

#include "common/TestSupport.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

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
    EXPECT_NE(pic.Graphic(), b.get());
    EXPECT_EQ(pic.Width(), 5);
    EXPECT_EQ(pic.Height(), 3);
    TPicture other;
    other.Assign(&pic);
    EXPECT_EQ(other.Width(), 5);
    pic.Bitmap()->Clear();  // a change of the graphic reaches the picture's watchers
    EXPECT_GE(changes, 2);
    pic.Assign(static_cast<const TGraphic*>(nullptr));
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
    EXPECT_NEAR(c.red(), 200, 8);
    EXPECT_NEAR(c.green(), 30, 8);
    EXPECT_EQ(testsupport::readFile(path).left(2), QByteArray("\xFF\xD8"));
}

TEST(JPEGImage, BrokenInputFailsWithAClearError)
{
    TJPEGImage jpeg;
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a jpeg"), QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)})
        EXPECT_THROW(jpeg.LoadFromBytes(bytes), EInvalidGraphic);
    EXPECT_TRUE(jpeg.Empty());
    EXPECT_THROW(jpeg.LoadFromFile("/nonexistent/x.jpg"), EInOutError);
}

TEST(Picture, StoredDataOfABitmap)
{
    std::unique_ptr<TBitmap> b(redBitmap(3, 2));
    const QByteArray bmp = b->SaveToBytes();
    QByteArray data;
    data += char(7);
    data += "TBitmap";
    char size[4];
    qToLittleEndian<quint32>(quint32(bmp.size()), size);
    data += QByteArray(size, 4);
    data += bmp;
    TPicture pic;
    pic.LoadFromData(data);
    EXPECT_EQ(pic.Width(), 3);
    EXPECT_THROW(pic.LoadFromData(data.left(20)), EInvalidGraphic);
    EXPECT_THROW(pic.LoadFromData(QByteArray("\x05TIcon") + QByteArray(10, '\0')), EInvalidGraphic);
    EXPECT_EQ(pic.Width(), 3);  // a failed read keeps the picture
}
