// The image box: where the picture lands at each zoom, fit and centring; its frames; and how
// assigning a picture succeeds or fails.
#include "PageControlTestSupport.h"

#include "tests/gui/GuiTestSupport.h"

#include "controls/ImageControl.h"

#include <gtest/gtest.h>

using namespace pagetest;

namespace {

TBitmap solidBitmap(int w, int h)
{
    TBitmap bitmap;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(Qt::red));
    bitmap.SetImage(img);
    return bitmap;
}

TImageControl* makeBox(TForm* form)
{
    auto* box = new TImageControl(form);
    box->SetParent(form);
    box->SetBounds(10, 10, 100, 100);
    box->SetColor(clWhite);
    return box;
}

// A picture of a kind that a picture holder cannot copy.
class TForeignGraphic : public TGraphic {
public:
    bool Empty() const override { return false; }
    int Width() const override { return 10; }
    int Height() const override { return 10; }
    void LoadFromFile(const UnicodeString&) override {}
    void LoadFromBytes(const QByteArray&) override {}
    void SaveToFile(const UnicodeString&) const override {}
    void Assign(const TGraphic*) override {}
};

} // namespace

TEST(ImageControl, PictureLandsWhereZoomFitAndCentringPutIt)
{
    struct Case {
        int pw, ph, zoom;
        bool proportional, center;
        QRect drawn;  // the red pixels inside the 100 x 100 box
    };
    const Case cases[] = {
        {80, 60, 50, false, true, QRect(30, 35, 40, 30)},
        {80, 60, 50, false, false, QRect(0, 0, 40, 30)},
        {80, 60, 100, false, true, QRect(10, 20, 80, 60)},
        {200, 100, 100, true, true, QRect(0, 25, 100, 50)},
        {100, 200, 100, true, true, QRect(25, 0, 50, 100)},
        {100, 100, 100, true, false, QRect(0, 0, 100, 100)},
        {150, 60, 100, false, true, QRect(0, 20, 100, 60)},    // cut off at the right edge
        {80, 60, 200, true, true, QRect(0, 0, 100, 100)},      // 160 x 120 from (0, 0), cut off
        {80, 60, 10, true, true, QRect(46, 47, 8, 6)},
        {300, 300, 30, true, true, QRect(5, 5, 90, 90)},      // zoom wins over the fit
    };
    ShownForm f;
    for (const Case& c : cases) {
        TImageControl* box = makeBox(&f.form);
        const TBitmap bitmap = solidBitmap(c.pw, c.ph);
        ASSERT_TRUE(box->AssignPicture(&bitmap));
        box->SetZoom(c.zoom);
        box->SetProportional(c.proportional);
        box->SetCenter(c.center);
        EXPECT_EQ(boundsOfColor(grab(box), TColor(0x0000FF)), c.drawn)
            << c.pw << "x" << c.ph << " zoom " << c.zoom << (c.proportional ? " fit" : "") << (c.center ? " centred" : "");
        delete box;
    }
}

TEST(ImageControl, APictureLargerThanItsBoxShowsItsMiddleAsOnPaper)
{
    // A red stamp of 300 x 200 pixels with a black cross through its middle, in a 100 x 100
    // box: centred, the cross meets at the box's middle at every zoom, and the picture is cut on
    // every side (the top-left corner of the picture is not what shows).
    TBitmap stamp = solidBitmap(300, 200);
    for (int d = -3; d < 3; ++d) {
        for (int x = 0; x < 300; ++x)
            stamp.MutableImage().setPixelColor(x, 100 + d, Qt::black);
        for (int y = 0; y < 200; ++y)
            stamp.MutableImage().setPixelColor(150 + d, y, Qt::black);
    }
    const struct {
        int zoom;
        QPoint cross;
    } cases[] = {{100, {50, 50}}, {50, {50, 50}}, {200, {50, 50}}};
    ShownForm f;
    for (const auto& c : cases) {
        TImageControl* box = makeBox(&f.form);
        ASSERT_TRUE(box->AssignPicture(&stamp));
        box->SetZoom(c.zoom);
        box->SetCenter(true);
        const QImage shown = grab(box);
        EXPECT_EQ(boundsOfColor(shown, TColor(0x0000FF)), QRect(0, 0, 100, 100)) << "zoom " << c.zoom;
        // The cross's arms, seen along a row and a column near the box's edge.
        const auto dark = [](QColor p) { return p.lightness() < 100; };
        const QRect upright = boundsOf(shown, dark, QRect(0, 5, 100, 1));
        const QRect across = boundsOf(shown, dark, QRect(5, 0, 1, 100));
        EXPECT_NEAR(upright.center().x(), c.cross.x(), 1) << "zoom " << c.zoom;
        EXPECT_NEAR(across.center().y(), c.cross.y(), 1) << "zoom " << c.zoom;
        delete box;
    }
}

TEST(ImageControl, FrameIsSolidOrDottedOverThePicture)
{
    ShownForm f;
    TImageControl* box = makeBox(&f.form);
    const TBitmap bitmap = solidBitmap(100, 100);
    box->AssignPicture(&bitmap);
    box->Pen()->SetColor(clBlack);
    box->SetBorderDraw(true);
    QImage img = grab(box);
    savePicture(img, "image-control-solid.png");
    for (QPoint p : {QPoint(0, 0), QPoint(50, 0), QPoint(99, 99), QPoint(0, 50)})
        EXPECT_EQ(img.pixelColor(p), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::red));  // the clear brush leaves the picture visible

    box->Pen()->SetStyle(psDot);
    img = grab(box);
    savePicture(img, "image-control-dotted.png");
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(img.pixelColor(x, 0), (x % 6) < 3 ? QColor(Qt::black) : QColor(Qt::red)) << x;

    // A box without a picture shows only its frame.
    TImageControl* empty = makeBox(&f.form);
    empty->SetBorderDraw(true);
    img = grab(empty);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(inkBounds(img, clWhite, QRect(1, 1, 98, 98)), QRect());
}

TEST(ImageControl, ZoomTakesOnlyOneTo999)
{
    ShownForm f;
    TImageControl* box = makeBox(&f.form);
    EXPECT_EQ(box->Zoom(), 100);
    struct Step {
        int set, expected;
    };
    for (const Step s : {Step{50, 50}, Step{0, 50}, Step{-5, 50}, Step{1000, 50}, Step{1, 1}, Step{999, 999}})
    {
        box->SetZoom(s.set);
        EXPECT_EQ(box->Zoom(), s.expected) << s.set;
    }
}

TEST(ImageControl, AssignPictureCopiesClearsTheNameAndFailsQuietly)
{
    ShownForm f;
    TImageControl* box = makeBox(&f.form);
    EXPECT_EQ(box->Picture(), nullptr);
    box->SetBorderDraw(true);

    EXPECT_TRUE(box->AssignPicture(nullptr));  // an empty picture, only the border drawn
    ASSERT_NE(box->Picture(), nullptr);
    EXPECT_EQ(box->Picture()->Graphic(), nullptr);
    EXPECT_EQ(box->FileName(), u"");
    EXPECT_EQ(inkBounds(grab(box), clWhite, QRect(1, 1, 98, 98)), QRect());

    TBitmap bitmap = solidBitmap(20, 10);
    EXPECT_TRUE(box->AssignPicture(&bitmap));
    bitmap.SetSize(5, 5);  // the box holds its own copy
    EXPECT_EQ(box->Picture()->Width(), 20);

    TPicture picture;
    picture.Assign(&bitmap);
    EXPECT_TRUE(box->AssignPicture(&picture));
    EXPECT_EQ(box->Picture()->Width(), 5);

    TForeignGraphic foreign;
    EXPECT_FALSE(box->AssignPicture(&foreign));
    EXPECT_EQ(box->Picture(), nullptr);
    EXPECT_EQ(inkBounds(grab(box), clWhite, QRect(1, 1, 98, 98)), QRect());  // painting without a picture is fine
}

TEST(ImageControl, SettingThePictureCopiesItsGraphicAndWorksBeforeTheFirstAssign)
{
    ShownForm f;
    TImageControl* box = makeBox(&f.form);
    TPicture picture;
    const TBitmap bitmap = solidBitmap(30, 30);
    picture.Assign(&bitmap);
    box->SetPicture(&picture);  // the box gets a picture of its own first
    ASSERT_NE(box->Picture(), nullptr);
    EXPECT_NE(box->Picture(), &picture);
    EXPECT_EQ(boundsOfColor(grab(box), TColor(0x0000FF)), QRect(0, 0, 30, 30));
    TPicture* own = box->Picture();
    box->SetPicture(nullptr);  // removes the graphic, keeps the picture
    EXPECT_EQ(box->Picture(), own);
    EXPECT_EQ(own->Graphic(), nullptr);
}
