// The windowed shape: which pixels its lines and rectangle cover.
#include "PageControlTestSupport.h"

#include "tests/gui/GuiTestSupport.h"

#include "controls/WinShape.h"

#include <gtest/gtest.h>

using namespace pagetest;

// Grabs TWinShape controls from a shown form into images and checks which pixels they cover. One
// test runs a table of shapes and sizes and compares colour bounds. The other keeps a single
// rectangle, changes its brush and pen between grabs, and samples single pixels.
TEST(WinShape, LinesCoverTheMiddleRowOrColumnEdgeToEdge)
{
    ShownForm f(500, 200);
    struct Case {
        TWinShapeType shape;
        int w, h;
        QRect line;  // the pen-coloured pixels
    };
    // The line lies at half the height or width, rounded down: height 4 gives row 2, height 1
    // gives row 0 and width 5 gives column 2.
    const Case cases[] = {
        {wsHorLine, 427, 1, QRect(0, 0, 427, 1)},
        {wsHorLine, 170, 2, QRect(0, 1, 170, 1)},
        {wsHorLine, 170, 4, QRect(0, 2, 170, 1)},
        {wsVertLine, 2, 50, QRect(1, 0, 1, 50)},
        {wsVertLine, 5, 30, QRect(2, 0, 1, 30)},
        {wsRectangle, 40, 20, QRect(0, 0, 40, 20)},
        {TWinShapeType(5), 40, 20, QRect()},  // outside the enumeration: nothing drawn
    };
    for (const Case& c : cases) {
        auto* shape = new TWinShape(&f.form);
        shape->SetParent(&f.form);
        shape->SetBounds(0, 0, c.w, c.h);
        shape->SetColor(clWhite);
        shape->Pen()->SetColor(clRed);
        shape->SetShape(c.shape);
        const QImage img = grab(shape);
        EXPECT_EQ(boundsOfColor(img, clRed), c.line) << int(c.shape) << " " << c.w << "x" << c.h;
        // The second measure is taken against the white background, so ink of another colour
        // outside the line would fail here.
        EXPECT_EQ(inkBounds(img, clWhite), c.line);
        delete shape;
    }
}

TEST(WinShape, RectangleOutlinesWithThePenAndFillsWithTheControlColour)
{
    ShownForm f;
    auto* shape = new TWinShape(&f.form);
    shape->SetParent(&f.form);
    shape->SetBounds(0, 0, 30, 20);
    shape->Pen()->SetColor(clBlue);
    shape->SetColor(clLime);
    QImage img = grab(shape);
    EXPECT_EQ(img.pixelColor(0, 0), ToQColor(clBlue));
    EXPECT_EQ(img.pixelColor(29, 19), ToQColor(clBlue));
    EXPECT_EQ(img.pixelColor(15, 10), ToQColor(clLime));
    // The brush is the control's: changing it shows at once.
    shape->Brush()->SetColor(clAqua);
    EXPECT_EQ(grab(shape).pixelColor(15, 10), ToQColor(clAqua));
    TPen dotted;
    dotted.SetStyle(psDot);
    dotted.SetColor(clRed);
    shape->SetPen(&dotted);
    img = grab(shape);
    EXPECT_EQ(img.pixelColor(0, 0), ToQColor(clRed));
    // Along the dotted outline, pixel 0 falls on a dot and pixel 3 in a gap, where the brush
    // colour set above shows instead of the pen.
    EXPECT_EQ(img.pixelColor(3, 0), ToQColor(clAqua));
}
