// Text in a turned font: drawn about its reference corner on a canvas, recorded in a metafile's
// font record and turned again on playback; extents stay those of the unturned text.
#include "platform/graphics/Canvas.h"
#include "platform/graphics/MetafileCanvas.h"
#include "platform/graphics/MetafileRecords.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The bounding box of the dark pixels.
QRect Ink(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

void Write(TCanvas& c, int orientation, std::uint32_t align = TA_LEFT)
{
    c.Font()->SetName(QStringLiteral("IPAGothic"));
    c.Font()->SetHeight(-20);
    c.Font()->SetColor(clBlack);
    c.Font()->SetOrientation(orientation);
    c.Brush()->SetStyle(bsClear);
    c.SetTextAlign(align);
    c.TextOut(100, 100, QStringLiteral("WWWWWW"));
}

QImage Direct(int orientation, std::uint32_t align = TA_LEFT)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas;
    canvas.Attach(&painter);
    Write(canvas, orientation, align);
    return image;
}

} // namespace

TEST(RotatedText, TurnsAboutTheReferenceCornerAndPlaysBackTheSame)
{
    TCanvas measure;
    measure.Font()->SetName(QStringLiteral("IPAGothic"));
    measure.Font()->SetHeight(-20);
    const int w = measure.TextWidth(QStringLiteral("WWWWWW"));
    measure.Font()->SetOrientation(900);
    EXPECT_EQ(measure.TextWidth(QStringLiteral("WWWWWW")), w) << "extents stay unturned";

    // Where the ink lies relative to the reference point (100, 100), by angle.
    const struct {
        int orientation;
        std::uint32_t align;
        bool left, right, above, below;  // ink wholly left of / right of / above / below the point
    } cases[] = {
        {0, TA_LEFT, false, true, false, true},
        {900, TA_LEFT, false, true, true, false},    // reads upwards, cell to the right
        {1800, TA_LEFT, true, false, true, false},   // upside down, to the left and above
        {2700, TA_LEFT, true, false, false, true},   // reads downwards, cell to the left
        {900, TA_RIGHT, false, true, false, true},   // ends at the point: text lies below it
    };
    for (const auto& c : cases) {
        const QRect ink = Ink(Direct(c.orientation, c.align));
        ASSERT_FALSE(ink.isNull()) << c.orientation;
        EXPECT_EQ(ink.right() < 100, c.left) << c.orientation << " " << c.align;
        EXPECT_EQ(ink.left() >= 99, c.right) << c.orientation << " " << c.align;
        EXPECT_EQ(ink.bottom() < 100, c.above) << c.orientation << " " << c.align;
        EXPECT_EQ(ink.top() >= 99, c.below) << c.orientation << " " << c.align;
        // The long side follows the angle.
        const bool upright = c.orientation == 900 || c.orientation == 2700;
        EXPECT_EQ(ink.height() > ink.width(), upright) << c.orientation;

        // Recorded and played back on the same grid: the same ink.
        TMetafile metafile;
        metafile.SetWidth(200);
        metafile.SetHeight(200);
        {
            TMetafileCanvas recorder(&metafile);
            Write(recorder, c.orientation, c.align);
        }
        QImage played(200, 200, QImage::Format_RGB32);
        played.fill(Qt::white);
        {
            QPainter painter(&played);
            TCanvas canvas;
            canvas.Attach(&painter);
            canvas.StretchDraw(Rect(0, 0, 200, 200), &metafile);
        }
        const QRect again = Ink(played);
        // The font record carries the angle as escapement and orientation.
        const QByteArray& bytes = metafile.Bytes();
        bool recorded = false;
        for (qsizetype pos = 0; pos + 8 <= bytes.size(); pos += emf::U32(bytes.constData() + pos + 4))
            if (emf::U32(bytes.constData() + pos) == emf::EMR_EXTCREATEFONTINDIRECTW)
                recorded = recorded || (emf::U32(bytes.constData() + pos + 20) == std::uint32_t(c.orientation) &&
                                        emf::U32(bytes.constData() + pos + 24) == std::uint32_t(c.orientation));
        EXPECT_TRUE(recorded) << c.orientation;
        EXPECT_LE(std::abs(again.left() - ink.left()) + std::abs(again.top() - ink.top()), 2) << c.orientation;
        EXPECT_LE(std::abs(again.width() - ink.width()) + std::abs(again.height() - ink.height()), 2) << c.orientation;
    }
}
