// The windowed label: text placement by alignment and layout, the placeholder and its frame,
// the border, and the label's own font.
#include "PageControlTestSupport.h"

#include "tests/gui/GuiTestSupport.h"

#include "controls/WinLabel.h"

#include <gtest/gtest.h>

using namespace pagetest;

namespace {

TWinLabel* makeLabel(TForm* form, int w, int h)
{
    auto* label = new TWinLabel(form);
    label->SetParent(form);
    label->SetBounds(10, 10, w, h);
    label->SetColor(clYellow);  // the text's opaque cell is white on it
    return label;
}

} // namespace

TEST(WinLabel, TextCellIsPlacedByAlignmentAndLayoutWithTheBorderMargin)
{
    ShownForm f;
    TWinLabel* label = makeLabel(&f.form, 100, 30);
    label->SetCaption("請求");
    label->SetBorderDraw(true);
    label->Pen()->SetColor(clRed);
    const int tw = label->Canvas()->TextWidth("請求"), th = label->Canvas()->TextHeight("請求");
    ASSERT_LT(tw + 4, 100);
    ASSERT_LT(th + 4, 30);
    struct Case {
        TAlignment alignment;
        TTextLayout layout;
        int x, y;
    };
    const Case cases[] = {
        {taLeftJustify, tlTop, 2, 2},
        {taRightJustify, tlTop, 100 - tw - 2, 2},
        {taCenter, tlCenter, (100 - tw) / 2, (30 - th) / 2},
        {taLeftJustify, tlBottom, 2, 30 - th - 2},
        {TAlignment(7), TTextLayout(9), (100 - tw) / 2, (30 - th) / 2},  // out of range: centred
    };
    for (const Case& c : cases) {
        label->SetAlignment(c.alignment);
        label->SetLayout(c.layout);
        const QImage img = grab(label);
        EXPECT_EQ(boundsOfColor(img, clWhite), QRect(c.x, c.y, tw, th)) << int(c.alignment) << "/" << int(c.layout);
        EXPECT_EQ(boundsOfColor(img, clRed), QRect(0, 0, 100, 30));  // the border on every edge pixel
        EXPECT_EQ(img.pixelColor(50, 1), ToQColor(clYellow));
    }

    // A text that needs exactly the width less the margins starts at the margin whatever the alignment.
    label->SetWidth(tw + 4);
    label->SetHeight(th + 4);
    for (TAlignment a : {taRightJustify, taCenter}) {
        label->SetAlignment(a);
        label->SetLayout(a == taCenter ? tlCenter : tlBottom);
        EXPECT_EQ(boundsOfColor(grab(label), clWhite), QRect(2, 2, tw, th));
    }
}

TEST(WinLabel, PlaceholderAndItsDottedFrameShowOnlyWhileTheCaptionIsEmpty)
{
    ShownForm f;
    TWinLabel* label = makeLabel(&f.form, 80, 20);
    label->SetNoCaption("<年>");
    label->SetNoCaptionDraw(true);
    QImage img = grab(label);
    savePicture(img, "win-label-placeholder.png");
    // The dotted silver frame: three on, three off along the top edge.
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(img.pixelColor(x, 0) == ToQColor(clSilver), (x % 6) < 3) << x;
    EXPECT_EQ(img.pixelColor(79, 0), ToQColor(clSilver));
    // The placeholder in its silver font on a white cell.
    const QRect cell = boundsOfColor(img, clWhite);
    ASSERT_FALSE(cell.isNull());
    EXPECT_FALSE(boundsOf(img, [](QColor c) { return c.red() < 230 && c.red() == c.blue(); }, cell).isNull());

    label->SetCaption("年");
    img = grab(label);
    EXPECT_EQ(img.pixelColor(79, 0), ToQColor(clYellow));  // no frame
    EXPECT_EQ(img.pixelColor(0, 19), ToQColor(clYellow));
    EXPECT_FALSE(boundsOf(img, [](QColor c) { return c.lightness() < 60; }).isNull());  // black text

    // A caption of blanks is not empty: neither placeholder nor frame.
    label->SetCaption("  ");
    EXPECT_EQ(grab(label).pixelColor(79, 0), ToQColor(clYellow));

    // An empty placeholder still gets its frame; without NoCaptionDraw only the background shows.
    label->SetCaption("");
    label->SetNoCaption("");
    img = grab(label);
    EXPECT_EQ(img.pixelColor(0, 0), ToQColor(clSilver));
    label->SetNoCaptionDraw(false);
    EXPECT_EQ(inkBounds(grab(label), clYellow), QRect());

    // With the border the placeholder sits inside the solid border, without the dotted frame.
    label->SetNoCaption("<年>");
    label->SetNoCaptionDraw(true);
    label->SetBorderDraw(true);
    img = grab(label);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(img.pixelColor(x, 0), ToQColor(clBlack)) << x;
    EXPECT_EQ(boundsOfColor(img, clWhite).topLeft(), QPoint(2, 2));
}

TEST(WinLabel, OwnFontSizesTheCaptionWhileTheControlFontIsIgnored)
{
    ShownForm f;
    TWinLabel* label = makeLabel(&f.form, 120, 40);
    label->SetCaption("合計");
    const QRect small = boundsOfColor(grab(label), clWhite);
    label->Font()->SetSize(20);
    const QRect large = boundsOfColor(grab(label), clWhite);
    EXPECT_GT(large.height(), small.height());
    EXPECT_GT(large.width(), small.width());
    // The control's inherited font plays no part.
    static_cast<TControl*>(label)->Font()->SetSize(6);
    EXPECT_EQ(boundsOfColor(grab(label), clWhite), large);

    TFont given;
    given.SetColor(clRed);
    label->SetFont(&given);
    EXPECT_EQ(label->Font()->Color(), clRed);
    EXPECT_NE(label->Font(), &given);  // copied, not taken
}
