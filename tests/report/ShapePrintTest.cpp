// The shape control: every kind drawn on a device of 96 and one of 300 dots per inch at positions
// worked out by hand, the pen kept in device pixels, the export hand-over, the design face.
#include "RecordingCanvas.h"
#include "ReportOnDevice.h"

#include "platform/gui/Forms.h"
#include "report/controls/QRShape.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The report on a device of 96 or 300 dots per inch, its drawing recorded in detail.
struct ShapeOnDevice : ReportOnDevice {
    explicit ShapeOnDevice(int dpi) : ReportOnDevice(dpi) { canvas.details = true; }
    // A shape on the band at left, top, width and height in millimetres.
    TQRShape* Add(TQRShapeType kind, Extended left, Extended top, Extended width, Extended height)
    {
        auto* shape = Make<TQRShape>();
        shape->SetShape(kind);
        return Place(shape, left, top, width, height);
    }
};

} // namespace

TEST(ShapePrint, EveryKindOnTheDevice)
{
    // Left 10 mm, top 5 mm, 20.5 x 12.7 mm: in 0.1 mm L 100, T 50, L + W 305, T + H 177, the
    // middles 202.5 and 113.5. At 96 dpi (x 96/254): 37.80, 18.90, 115.28, 66.90, 76.54, 42.90;
    // at 300 dpi (x 300/254): 118.11, 59.06, 360.24, 209.06, 239.17, 134.06. The rounded corners
    // are the design width (20.5 mm = 77 pixels at zoom 100) x 0.25 = 19 pixels on both devices.
    const struct {
        TQRShapeType kind;
        QStringList at96, at300;
    } cases[] = {
        {qrsRectangle, {"shape0 38,19,115,67 pen1 corners0,0"}, {"shape0 118,59,360,209 pen1 corners0,0"}},
        {qrsCircle, {"shape1 38,19,115,67 pen1 corners0,0"}, {"shape1 118,59,360,209 pen1 corners0,0"}},
        {qrsVertLine, {"line 77,19-77,67 w1"}, {"line 239,59-239,209 w1"}},
        {qrsHorLine, {"line 38,43-115,43 w1"}, {"line 118,134-360,134 w1"}},
        {qrsTopAndBottom, {"line 38,19-115,19 w1", "line 38,67-115,67 w1"},
         {"line 118,59-360,59 w1", "line 118,209-360,209 w1"}},
        {qrsRightAndLeft, {"line 38,19-38,67 w1", "line 115,19-115,67 w1"},
         {"line 118,59-118,209 w1", "line 360,59-360,209 w1"}},
        {qrsRoundRect, {"shape2 38,19,115,67 pen1 corners19,19"}, {"shape2 118,59,360,209 pen1 corners19,19"}},
        {qrsLeftDiagonal, {"line 115,19-38,67 w1"}, {"line 360,59-118,209 w1"}},
        {qrsRightDiagonal, {"line 38,19-115,67 w1"}, {"line 118,59-360,209 w1"}},
    };
    for (int dpi : {96, 300}) {
        for (const auto& c : cases) {
            ShapeOnDevice r(dpi);
            TQRShape* shape = r.Add(c.kind, 10, 5, 20.5L, 12.7L);
            shape->SetRoundFactor(0.25f);
            shape->Brush()->SetColor(clYellow);
            r.Start();
            shape->Print(0, 0);
            EXPECT_EQ(r.canvas.log, dpi == 96 ? c.at96 : c.at300) << dpi << " kind " << c.kind;
            // The shape's tools stay on the device canvas.
            EXPECT_EQ(r.report->QRPrinter()->GetCanvas()->Brush()->Color(), clYellow);
        }
    }
}

TEST(ShapePrint, ThePenIsDevicePixelsAndAThinLineSitsInTheMiddle)
{
    ShapeOnDevice r(300);
    TQRShape* thick = r.Add(qrsRectangle, 10, 5, 20.5L, 12.7L);
    thick->Pen()->SetWidth(3);
    // 0.1 mm high: the middle at 5.05 mm, 59.65 pixels at 300 dpi.
    TQRShape* hair = r.Add(qrsHorLine, 10, 5, 20.5L, 0.1L);
    r.Start();
    thick->Print(0, 0);
    hair->Print(0, 0);
    EXPECT_EQ(r.canvas.log, QStringList({"shape0 118,59,360,209 pen3 corners0,0", "line 118,60-360,60 w1"}));
}

TEST(ShapePrint, HandsItselfToAnExportAndDrawsOnlyOnTheFinalPass)
{
    ShapeOnDevice r(96);
    TQRShape* shape = r.Add(qrsRectangle, 10, 5, 20.5L, 12.7L);
    TQRShape* off = r.Add(qrsHorLine, 10, 30, 20, 1);
    off->SetEnabled(false);
    r.Start();
    RecordingFilter filter;
    r.report->ExportTo(&filter);
    shape->Print(0, 0);
    off->Print(0, 0);
    r.report->ExportTo(nullptr);
    // The filter gets the device position and the control, whose bounds are design pixels.
    EXPECT_EQ(filter.log, QStringList({"graphic 38,19 rect 38,19,77,48 pen1 000000 brushsolid #ffffff"}));
    EXPECT_TRUE(r.canvas.log.isEmpty()) << "an export is not the final pass";
    off->Print(0, 0);
    EXPECT_TRUE(r.canvas.log.isEmpty()) << "a disabled shape draws nothing";
    // On the final pass the frame goes over the shape.
    shape->Frame()->SetDrawLeft(true);
    shape->Print(0, 0);
    ASSERT_EQ(r.canvas.log.size(), 2);
    EXPECT_EQ(r.canvas.log[0], QStringLiteral("shape0 38,19,115,67 pen1 corners0,0"));
    EXPECT_TRUE(r.canvas.log[1].startsWith(QStringLiteral("fill 38,19,"))) << r.canvas.log[1].toStdString();
}

namespace {

// The control's design face on an image that starts in a colour no drawing uses.
QImage Render(TCustomControl* control)
{
    QImage image(control->Width(), control->Height(), QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x34, 0x56));
    QPainter painter(&image);
    control->PaintTo(&painter);
    painter.end();
    return image;
}

bool Dark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 64;
}

} // namespace

TEST(ShapePaint, DesignFaceAtTheZoom)
{
    for (int zoom : {100, 200}) {
        ShapeOnDevice r(96);
        r.report->SetZoom(zoom);
        const auto add = [&](TQRShapeType kind) {
            TQRShape* s = r.Add(kind, 0, 0, 20, 10);
            s->SetRoundFactor(0.25f);
            s->Brush()->SetColor(clYellow);
            return s;
        };
        // 20 x 10 mm: 76 x 38 pixels at zoom 100, 151 x 76 at zoom 200.
        const int W = zoom == 100 ? 76 : 151;
        const int H = zoom == 100 ? 38 : 76;

        const QImage hor = Render(add(qrsHorLine));
        ASSERT_EQ(hor.width(), W);
        ASSERT_EQ(hor.height(), H);
        for (int x : {5, W / 2, W - 5}) {
            EXPECT_TRUE(Dark(hor, x, H / 2)) << zoom;
            EXPECT_FALSE(Dark(hor, x, H / 2 - 1)) << zoom << ": the pen stays one pixel";
            EXPECT_FALSE(Dark(hor, x, H / 2 + 1)) << zoom;
        }

        const QImage sides = Render(add(qrsRightAndLeft));
        EXPECT_TRUE(Dark(sides, 0, H / 2)) << zoom;
        EXPECT_TRUE(Dark(sides, W - 1, H / 2)) << zoom;
        EXPECT_FALSE(Dark(sides, 1, H / 2)) << zoom;
        EXPECT_FALSE(Dark(sides, W / 2, H / 2)) << zoom;

        const QImage box = Render(add(qrsRectangle));
        EXPECT_EQ(box.pixelColor(W / 2, H / 2), QColor(Qt::yellow)) << zoom;
        EXPECT_EQ(box.pixelColor(2, 2), QColor(Qt::yellow)) << zoom;
        EXPECT_TRUE(Dark(box, W / 2, H - 1)) << zoom;
        // Rounded: the corner stays white outside the arc (corners of W x 0.25 pixels).
        const QImage round = Render(add(qrsRoundRect));
        EXPECT_EQ(round.pixelColor(W / 2, H / 2), QColor(Qt::yellow)) << zoom;
        EXPECT_EQ(round.pixelColor(2, 2), QColor(Qt::white)) << zoom;
        EXPECT_TRUE(Dark(round, W / 2, 0)) << zoom;
    }
}
