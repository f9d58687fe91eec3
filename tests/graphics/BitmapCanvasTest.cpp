// A bitmap's own canvas: drawing lands in the image exactly as on a canvas over a painter, the
// clip and the saved state behave the same, and the picture stays readable between calls.
#include "platform/graphics/Canvas.h"
#include "platform/graphics/MetafileCanvas.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Every kind of call, with a clip inside a saved state and one left after it is removed.
void drawScene(TCanvas& c)
{
    c.Brush()->SetColor(RGB(255, 255, 200));
    c.FillRect({2, 2, 118, 78});
    c.Pen()->SetColor(clBlue);
    c.Brush()->SetColor(clSilver);
    c.Rectangle(5, 5, 40, 30);
    c.Pen()->SetStyle(psDot);
    c.MoveTo(5, 35);
    c.LineTo(100, 35);
    c.Pen()->SetStyle(psSolid);
    c.Pen()->SetWidth(3);
    c.Polyline({{5, 40}, {30, 60}, {55, 40}});
    c.Pen()->SetWidth(1);
    c.Brush()->SetColor(clRed);
    c.Polygon({{60, 40}, {100, 40}, {80, 60}});
    c.Ellipse(45, 5, 75, 30);
    c.RoundRect(80, 5, 115, 30, 8, 8);
    c.Font()->SetName("IPAGothic");
    c.Font()->SetHeight(-12);
    c.Brush()->SetColor(clYellow);
    c.TextOut(5, 62, "請求 No.1");
    c.TextRect({70, 62, 100, 75}, 71, 62, "clipped text");
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(QColor(0, 128, 0));
    TBitmap stamp;
    stamp.SetImage(img);
    c.StretchDraw({100, 60, 116, 72}, &stamp);
    c.SaveState();
    c.IntersectClipRect({10, 10, 20, 20});
    c.Brush()->SetColor(clNavy);
    c.FillRect({0, 0, 60, 60});
    c.RestoreState();
    c.IntersectClipRect({30, 0, 120, 80});
    c.Brush()->SetColor(clGreen);
    c.FillRect({25, 76, 90, 80});
    c.RemoveClip();
    c.FillRect({0, 78, 10, 80});
}

QImage whiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(BitmapCanvas, DrawsTheSamePixelsAsACanvasOverAPainter)
{
    QImage direct = whiteImage(120, 80);
    {
        QPainter painter(&direct);
        TCanvas canvas;
        canvas.Attach(&painter);
        drawScene(canvas);
        canvas.Attach(nullptr);
    }
    TBitmap bitmap;
    bitmap.SetImage(whiteImage(120, 80));
    int changes = 0;
    bitmap.OnChange = [&](TObject*) { ++changes; };
    drawScene(*bitmap.Canvas());
    EXPECT_EQ(bitmap.Image(), direct);
    EXPECT_GT(changes, 10) << "each drawing call reports a change";
    // The clip held only inside the saved state; the last fill ran after the clip was removed.
    EXPECT_EQ(bitmap.Image().pixelColor(25, 78), QColor(Qt::white));
    EXPECT_EQ(bitmap.Image().pixelColor(15, 15), QColor(0, 0, 128));
    EXPECT_EQ(bitmap.Image().pixelColor(5, 79), QColor(0, 128, 0));
}

TEST(BitmapCanvas, ThePictureStaysReadableAndCopiesKeepTheirPixels)
{
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    const QByteArray bytes = bitmap.SaveToBytes();
    TBitmap loaded;
    loaded.LoadFromBytes(bytes);
    ASSERT_TRUE(loaded.HoldsFileBytes());
    TCanvas* canvas = loaded.Canvas();  // held across reads, as callers do
    const TBitmap before(loaded);
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect({0, 0, 5, 5});
    EXPECT_FALSE(loaded.HoldsFileBytes()) << "the file's bytes no longer describe the picture";
    EXPECT_NE(loaded.SaveToBytes(), bytes);
    EXPECT_EQ(loaded.Image().pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(before.Image().pixelColor(2, 2), QColor(Qt::white)) << "a copy taken before keeps its pixels";
    canvas->FillRect({5, 5, 10, 10});
    EXPECT_EQ(loaded.Image().pixelColor(7, 7), QColor(Qt::red));
    EXPECT_EQ(loaded.Canvas(), canvas);

    // A picture of another format is drawn in after conversion; an empty one takes nothing.
    TBitmap indexed;
    indexed.SetImage(QImage(4, 4, QImage::Format_Indexed8));
    indexed.MutableImage().setColorTable({qRgb(255, 255, 255)});
    indexed.MutableImage().fill(0);
    indexed.Canvas()->Brush()->SetColor(clBlue);
    indexed.Canvas()->FillRect({0, 0, 2, 2});
    EXPECT_EQ(indexed.Image().pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(indexed.Image().pixelColor(3, 3), QColor(Qt::white));
    TBitmap empty;
    empty.Canvas()->FillRect({0, 0, 5, 5});
    EXPECT_TRUE(empty.Empty());
}

TEST(BitmapCanvas, AMetafilePlaysIntoTheBitmap)
{
    TMetafile metafile;
    metafile.SetWidth(20);
    metafile.SetHeight(20);
    {
        TMetafileCanvas recorder(&metafile);
        recorder.Brush()->SetColor(clBlack);
        recorder.FillRect({0, 0, 10, 10});
    }
    TBitmap bitmap;
    bitmap.SetSize(40, 40);
    bitmap.Canvas()->StretchDraw({0, 0, 40, 40}, &metafile);
    EXPECT_EQ(bitmap.Image().pixelColor(19, 19), QColor(Qt::black));
    EXPECT_EQ(bitmap.Image().pixelColor(21, 21), QColor(Qt::white));
}
