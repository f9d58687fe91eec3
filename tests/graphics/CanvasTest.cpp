// Pixel rules of the canvas, checked on the pixels of an offscreen image.
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A white image with a canvas drawing on it.
struct Surface {
    QImage image;
    QPainter painter;
    // Members are destroyed in reverse order: the canvas goes first, then the painter, then the
    // image it paints on. Moving the image below the painter would break that.
    TCanvas canvas;
    Surface(int w, int h) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        painter.begin(&image);
        canvas.Attach(&painter);
    }
    // Ends the drawing and returns the picture. The canvas lets go of the painter before the
    // painter ends, so it is not left attached to an inactive one. Call it once, after the last
    // drawing call.
    QImage done()
    {
        canvas.Attach(nullptr);
        painter.end();
        return image;
    }
};

bool isColor(const QImage& img, int x, int y, TColor c) { return img.pixelColor(x, y) == ToQColor(c); }

// Columns of row y that are not white, as a string of '#' and '.'.
std::string rowPattern(const QImage& img, int y, int from, int to)
{
    std::string s;
    // The range leaves out the end column, so the string has to - from characters.
    for (int x = from; x < to; ++x)
        s += img.pixelColor(x, y) == QColor(Qt::white) ? '.' : '#';
    return s;
}

} // namespace

TEST(Colors, SystemColoursResolveThroughTheFixedPalette)
{
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clMoneyGreen), RGB(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(ToQColor(clBlue), QColor(0, 0, 255));  // 0x00BBGGRR: blue in the high byte
    TColor c = 0;
    // Colour names are matched without regard to case.
    EXPECT_TRUE(IdentToColor("clbtnface", &c));
    EXPECT_EQ(c, clBtnFace);
    // A plain decimal number is read as 0x00BBGGRR: 10135981 is 0x9AA9AD, which gives blue 154,
    // green 169 and red 173.
    EXPECT_TRUE(IdentToColor("10135981", &c));
    EXPECT_EQ(c, RGB(173, 169, 154));
    // The dollar sign marks hexadecimal, and the low byte FF is red.
    EXPECT_TRUE(IdentToColor("$0000FF", &c));
    EXPECT_EQ(c, clRed);
    EXPECT_FALSE(IdentToColor("clPink", &c));
    EXPECT_EQ(ColorToString(clSilver), "clSilver");
}

TEST(Canvas, FillRectAndRectangleExcludeRightAndBottom)
{
    Surface s(20, 20);
    s.canvas.Brush()->SetColor(clRed);
    // Covers columns 2 to 4 and rows 2 to 3, so (4, 3) is the last red pixel.
    s.canvas.FillRect(Rect(2, 2, 5, 4));
    s.canvas.Pen()->SetColor(clBlue);
    s.canvas.Brush()->SetColor(clLime);
    s.canvas.Rectangle(8, 8, 12, 11);
    const QImage img = s.done();
    EXPECT_TRUE(isColor(img, 2, 2, clRed));
    EXPECT_TRUE(isColor(img, 4, 3, clRed));
    EXPECT_TRUE(isColor(img, 5, 3, clWhite));
    EXPECT_TRUE(isColor(img, 4, 4, clWhite));
    // Outline on columns 8..11 and rows 8..10, interior filled.
    EXPECT_EQ(rowPattern(img, 8, 7, 13), ".####.");
    EXPECT_TRUE(isColor(img, 11, 10, clBlue));
    EXPECT_TRUE(isColor(img, 12, 10, clWhite));
    EXPECT_TRUE(isColor(img, 11, 11, clWhite));
    EXPECT_TRUE(isColor(img, 9, 9, clLime));
    EXPECT_TRUE(isColor(img, 10, 9, clLime));
}

TEST(Canvas, RectangleWithClearBrushOrPen)
{
    Surface s(20, 20);
    s.canvas.Brush()->SetStyle(bsClear);
    s.canvas.Rectangle(0, 0, 10, 10);  // outline only
    s.canvas.Pen()->SetStyle(psClear);
    s.canvas.Brush()->SetColor(clRed);  // makes the brush solid again
    // Without a pen, the column and row where the outline would run stay empty: the fill covers 12
    // to 14, where an outlined rectangle would reach 15.
    s.canvas.Rectangle(12, 12, 16, 16);  // fill only, one pixel smaller
    const QImage img = s.done();
    EXPECT_TRUE(isColor(img, 5, 5, clWhite));
    EXPECT_TRUE(isColor(img, 9, 9, clBlack));
    EXPECT_TRUE(isColor(img, 14, 14, clRed));
    EXPECT_TRUE(isColor(img, 15, 14, clWhite));
    EXPECT_TRUE(isColor(img, 14, 15, clWhite));
}

TEST(Canvas, LineToLeavesOutTheEndPoint)
{
    Surface s(20, 20);
    s.canvas.MoveTo(0, 1);
    s.canvas.LineTo(10, 1);
    s.canvas.MoveTo(3, 5);
    s.canvas.LineTo(3, 8);
    s.canvas.MoveTo(12, 12);
    s.canvas.LineTo(16, 16);
    // The position moves to the end point although that pixel is not drawn, so a following LineTo
    // would start there and draw it once.
    EXPECT_EQ(s.canvas.PenPos(), Point(16, 16));
    const QImage img = s.done();
    EXPECT_EQ(rowPattern(img, 1, 0, 12), "##########..");
    EXPECT_TRUE(isColor(img, 3, 7, clBlack));
    EXPECT_TRUE(isColor(img, 3, 8, clWhite));
    EXPECT_TRUE(isColor(img, 15, 15, clBlack));
    EXPECT_TRUE(isColor(img, 16, 16, clWhite));
}

TEST(Canvas, DottedOnePixelPenDrawsThreeOnThreeOff)
{
    Surface s(20, 3);
    s.canvas.Pen()->SetStyle(psDot);
    s.canvas.MoveTo(0, 1);
    s.canvas.LineTo(14, 1);
    const QImage img = s.done();
    // The dots take 14 pixels, two rounds of six and two more; column 14 is the end point that is
    // left out.
    EXPECT_EQ(rowPattern(img, 1, 0, 15), "###...###...##.");
}

// A damaged file can ask for a line billions of pixels long: only the part on the surface is
// walked, with the dot pattern where the whole walk would have left it.
TEST(Canvas, ALineFarBeyondTheSurfaceDrawsWhatShowsWithItsPatternInStep)
{
    // The whole span of 2,000,000,000 just fits a 32-bit int, so a line walk that multiplies it
    // needs a wider type.
    constexpr int far = 1'000'000'000;
    Surface s(20, 20);
    s.canvas.MoveTo(-far, 1);
    s.canvas.LineTo(far, 1);
    s.canvas.MoveTo(-far, -far);
    s.canvas.LineTo(far, far);
    s.canvas.MoveTo(-far, 50);  // beside the surface: nothing to draw
    s.canvas.LineTo(far, 50);
    s.canvas.Pen()->SetStyle(psDot);
    // One round is three on and three off, six pixels, and 600,000 is 100,000 rounds, so column 0
    // starts a fresh one.
    s.canvas.MoveTo(-600'000, 16);  // a whole number of rounds of the pattern before the surface
    s.canvas.LineTo(14, 16);
    // 600,001 leaves a remainder of one, so column 0 is the second pixel of a round: two on, three
    // off, then three on.
    s.canvas.MoveTo(-600'001, 18);  // one step more: the pattern one place on
    s.canvas.LineTo(14, 18);
    EXPECT_EQ(s.canvas.PenPos(), Point(14, 18));
    const QImage img = s.done();
    EXPECT_EQ(rowPattern(img, 1, 0, 20), std::string(20, '#'));
    // Starts at 2 because (1, 1) also lies on the horizontal line and would prove nothing about
    // the diagonal.
    for (int i = 2; i < 20; ++i)
        EXPECT_TRUE(isColor(img, i, i, clBlack)) << i;
    EXPECT_EQ(rowPattern(img, 16, 0, 15), "###...###...##.");
    EXPECT_EQ(rowPattern(img, 18, 0, 15), "##...###...###.");
}

TEST(Canvas, PolygonFillsAndOutlinesTheClosedPath)
{
    Surface s(12, 12);
    s.canvas.Brush()->SetColor(clRed);
    s.canvas.Pen()->SetColor(clBlue);
    // The last point is joined to the first, which draws the left edge checked at (0, 5). Unlike
    // Rectangle, the outline includes column 9 and row 9, as the points themselves are drawn.
    s.canvas.Polygon({{0, 0}, {9, 0}, {9, 9}, {0, 9}});
    const QImage img = s.done();
    for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {9, 9}, {0, 9}, {5, 9}, {0, 5}})
        EXPECT_TRUE(isColor(img, x, y, clBlue)) << x << "," << y;
    EXPECT_TRUE(isColor(img, 5, 5, clRed));
    EXPECT_TRUE(isColor(img, 10, 5, clWhite));
}

TEST(Canvas, TextOutIsOpaqueOnlyWithASolidBrush)
{
    Surface s(200, 40);
    s.canvas.Font()->SetColor(clBlue);
    s.canvas.Brush()->SetColor(clYellow);
    s.canvas.TextOut(2, 2, "ii");
    const int w = s.canvas.TextWidth("ii");
    const int h = s.canvas.TextHeight("ii");
    // TextOut moves the pen position right by the width of the text and leaves its height
    // unchanged.
    EXPECT_EQ(s.canvas.PenPos(), Point(2 + w, 2));
    s.canvas.Brush()->SetStyle(bsClear);
    s.canvas.TextOut(100, 2, "ii");
    const QImage img = s.done();
    EXPECT_TRUE(isColor(img, 2, 2, clYellow));            // cell corner: background, no ink
    EXPECT_TRUE(isColor(img, 2 + w - 1, 2 + h - 1, clYellow));
    // The background covers w columns from 2 to 2 + w - 1, so the next column is still white.
    EXPECT_TRUE(isColor(img, 2 + w, 2, clWhite));
    EXPECT_TRUE(isColor(img, 100, 2, clWhite));           // transparent cell
}

TEST(Canvas, TextRectFillsAndClipsToItsRectangle)
{
    Surface s(100, 30);
    s.canvas.Brush()->SetColor(clYellow);
    s.canvas.Font()->SetHeight(-20);
    // Four wide letters at this height need far more than the ten columns of the rectangle, so the
    // clip has something to cut.
    s.canvas.TextRect(Rect(10, 5, 20, 25), 10, 5, "WWWW");
    const QImage img = s.done();
    // The corner may hold background or ink depending on the font, so both are accepted.
    EXPECT_TRUE(isColor(img, 19, 24, clYellow) || isColor(img, 19, 24, clBlack));
    for (int y = 0; y < 30; ++y)
        EXPECT_TRUE(isColor(img, 21, y, clWhite)) << y;  // nothing beyond the clip
}

TEST(Canvas, MeasuresWithoutAPainter)
{
    TCanvas canvas;
    canvas.Font()->SetHeight(-12);
    // Three full-width characters at 12 pixels come to about 36, so 30 leaves room for differences
    // between fonts.
    EXPECT_GT(canvas.TextWidth("請求書"), 30);
    EXPECT_GE(canvas.TextHeight("剛"), 12);
    canvas.Rectangle(0, 0, 10, 10);  // no painter: nothing happens, nothing fails
}

TEST(Canvas, DrawAndStretchDrawPlaceTheGraphic)
{
    TBitmap bitmap;
    QImage red(4, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    bitmap.SetImage(red);
    Surface s(30, 30);
    s.canvas.Draw(1, 1, &bitmap);
    // The 4 by 2 picture is doubled to 8 by 4 and fills columns 10 to 17 and rows 10 to 13; the
    // right and bottom edges are left out here too.
    s.canvas.StretchDraw(Rect(10, 10, 18, 14), &bitmap);
    // A null graphic is accepted and must not fail.
    s.canvas.Draw(0, 20, nullptr);
    const QImage img = s.done();
    EXPECT_TRUE(isColor(img, 4, 2, clRed));
    EXPECT_TRUE(isColor(img, 5, 2, clWhite));
    EXPECT_TRUE(isColor(img, 1, 3, clWhite));
    EXPECT_TRUE(isColor(img, 17, 13, clRed));
    EXPECT_TRUE(isColor(img, 18, 13, clWhite));
    EXPECT_TRUE(isColor(img, 17, 14, clWhite));
}
