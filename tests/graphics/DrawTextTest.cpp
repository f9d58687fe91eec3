// The text-in-rectangle call: alignment, vertical centring, prefixes, tabs, lines, clipping.
#include "platform/graphics/DrawText.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Draws with the given flags on a white image and returns the bounding box of the ink.
QRect inkOf(const UnicodeString& text, TRect r, unsigned flags, int* result = nullptr, int w = 200, int h = 60)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TCanvas c;
    c.Attach(&p);
    c.Brush()->SetStyle(bsClear);
    c.Font()->SetHeight(-16);
    // The rectangle came in by value, so whatever DrawText writes to it stays here and a caller
    // can reuse one TRect for several calls.
    const int res = DrawText(&c, text, &r, flags);
    if (result)
        *result = res;
    // The canvas lets go of the painter before the painter ends, and the painter ends before the
    // pixels are read.
    c.Attach(nullptr);
    p.end();
    // A null QRect united with a pixel becomes that pixel, so the box grows from the first ink
    // found. A blank image leaves it null, with right() at -1. Faint antialiased pixels count as
    // ink too.
    QRect box;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The font height must match the one in inkOf, or the expected positions worked out from this
// width would not fit the drawn text.
int widthOf(const UnicodeString& text)
{
    TCanvas c;
    c.Font()->SetHeight(-16);
    return c.TextWidth(text);
}

} // namespace

TEST(DrawText, HorizontalAlignment)
{
    const TRect r = Rect(10, 0, 190, 40);
    const QRect left = inkOf("MMM", r, DT_LEFT);
    const QRect right = inkOf("MMM", r, DT_RIGHT);
    const QRect centre = inkOf("MMM", r, DT_CENTER);
    const int w = widthOf("MMM");
    // The tolerance of 2 allows for the blank margin a glyph has beside its ink. QRect::right() is
    // the last column inside, hence 190 - 1 below, and 180 is the rectangle's width, 190 - 10.
    EXPECT_NEAR(left.left(), 10, 2);
    EXPECT_NEAR(right.right(), 190 - 1, 2);
    EXPECT_NEAR(centre.left(), 10 + (180 - w) / 2, 2);
}

TEST(DrawText, VerticalCentringNeedsSingleLine)
{
    int res = 0;
    const QRect top = inkOf("MMM", Rect(0, 0, 200, 60), DT_VCENTER, &res);
    const QRect mid = inkOf("MMM", Rect(0, 0, 200, 60), DT_VCENTER | DT_SINGLELINE);
    const QRect bottom = inkOf("MMM", Rect(0, 0, 200, 60), DT_BOTTOM | DT_SINGLELINE);
    EXPECT_LT(top.top(), 8);
    EXPECT_GT(mid.top(), top.top() + 10);
    EXPECT_GT(bottom.top(), mid.top() + 10);
    TCanvas c;
    c.Font()->SetHeight(-16);
    EXPECT_EQ(res, c.TextHeight("M"));
}

TEST(DrawText, LineBreaksStartNewLinesUnlessSingleLine)
{
    const QRect two = inkOf("M\r\nM", Rect(0, 0, 200, 60), 0);
    const QRect one = inkOf("M\r\nM", Rect(0, 0, 200, 60), DT_SINGLELINE);
    EXPECT_GT(two.height(), one.height() + 10);
    EXPECT_GT(one.width(), two.width() + 5);
}

TEST(DrawText, PrefixesUnderlineAndDoubleAmpersandDrawsOne)
{
    TRect calc = Rect(0, 0, 0, 0);
    TCanvas c;
    c.Font()->SetHeight(-16);
    // DT_CALCRECT stores the measured size in the rectangle, which is why it starts empty and is
    // reset before the second call.
    DrawText(&c, "A&&B", &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.Width(), c.TextWidth("A&B"));
    calc = Rect(0, 0, 0, 0);
    DrawText(&c, "A&&B", &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(calc.Width(), c.TextWidth("A&&B"));
    // "&x" underlines x: the ink reaches further down than without the prefix.
    const QRect plain = inkOf("x", Rect(0, 0, 200, 60), DT_SINGLELINE);
    const QRect marked = inkOf("&x", Rect(0, 0, 200, 60), DT_SINGLELINE);
    EXPECT_GT(marked.bottom(), plain.bottom());
    EXPECT_EQ(inkOf("&x", Rect(0, 0, 200, 60), DT_SINGLELINE | DT_NOPREFIX).left(), plain.left());
}

TEST(DrawText, TabsStopAtEightAverageCharacterWidths)
{
    TCanvas c;
    c.Font()->SetHeight(-16);
    const int stop = QFontMetrics(c.Font()->ToQFont()).averageCharWidth() * 8;
    const QRect ink = inkOf("i\tM", Rect(0, 0, 200, 60), DT_EXPANDTABS | DT_SINGLELINE);
    // The right edges are compared because the left edge of the tabbed text belongs to the "i".
    // With an average width of 8 the M would start at 64 in both drawings.
    const QRect mOnly = inkOf("M", Rect(stop, 0, 200, 60), DT_SINGLELINE);
    EXPECT_EQ(ink.right(), mOnly.right());
    TRect calc = Rect(0, 0, 0, 0);
    DrawText(&c, "i\tM", &calc, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE);
    EXPECT_EQ(calc.Right, stop + c.TextWidth("M"));
    EXPECT_EQ(calc.Bottom, c.TextHeight("M"));
}

TEST(DrawText, ClipsToTheRectangleUnlessNoClip)
{
    // Eight letters are far wider than 20 pixels. The rectangle's right side is exclusive, so
    // column 19 is the last that may hold ink.
    const QRect clipped = inkOf("MMMMMMMM", Rect(0, 0, 20, 60), DT_SINGLELINE);
    const QRect free = inkOf("MMMMMMMM", Rect(0, 0, 20, 60), DT_SINGLELINE | DT_NOCLIP);
    EXPECT_LE(clipped.right(), 19);
    EXPECT_GT(free.right(), 40);
}

TEST(DrawText, AnsiTextGoesThroughTheCodePage)
{
    TCanvas c;
    TRect a = Rect(0, 0, 0, 0), u = Rect(0, 0, 0, 0);
    DrawTextA(&c, QByteArray("\x8D\x84", 2), -1, &a, DT_CALCRECT);  // 剛 in code page 932
    DrawText(&c, QStringLiteral("剛"), &u, DT_CALCRECT);
    EXPECT_EQ(a, u);
    // Two empty rectangles would also be equal, so the width must be shown to be above zero.
    EXPECT_GT(a.Width(), 0);
}
