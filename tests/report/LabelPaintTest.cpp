// The design face of labels, rendered to images at zoom 100 and 200 and checked on the pixels:
// the background, where the text's ink lies for each alignment and layout, the frame's inset.
#include "ReportOnForm.h"

#include "report/controls/QRLabel.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

const TColor yellow = TColor(0x0000FFFF);
const QRgb marker = qRgb(0x12, 0x34, 0x56);

// The box of the blue text's ink (pixels far bluer than red and green).
struct Ink {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool empty() const { return right < 0; }
};

Ink BlueInk(const QImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qBlue(p) > qRed(p) + 80 && qBlue(p) > qGreen(p) + 80) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

// A yellow label in blue 10-point Gothic, 40 x 12 mm, at the report's zoom.
struct PaintedLabel : ReportOnForm<> {
    TQRBand* band = addBand(rbTitle, "Title", 30);
    TQRLabel* label;

    explicit PaintedLabel(int zoom, const char16_t* caption = u"Hello")
    {
        report->SetZoom(zoom);
        label = new TQRLabel(&form);
        label->SetParent(band);
        label->SetAutoSize(false);
        TFont font;
        font.SetName(QStringLiteral("ＭＳ ゴシック"));
        font.SetSize(10);
        font.SetColor(clBlue);
        label->SetFont(&font);
        label->SetColor(yellow);
        label->Size()->SetValue(TQRSizeValue::Left, 5);
        label->Size()->SetValue(TQRSizeValue::Top, 2);
        label->Size()->SetValue(TQRSizeValue::Width, 40);
        label->Size()->SetValue(TQRSizeValue::Height, 12);
        label->SetCaption(QString::fromUtf16(caption));
    }
    QImage render() const
    {
        QImage image(label->Width(), label->Height(), QImage::Format_RGB32);
        image.fill(marker);
        QPainter painter(&image);
        label->PaintTo(&painter);
        painter.end();
        return image;
    }
};

// IPA Gothic's cell height at the pixel size of a point size at the zoom.
int CellHeight(int points, int zoom)
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(MulDiv(QRRound(Extended(points) * zoom / 100), 96, 72));
    font.setHintingPreference(QFont::PreferFullHinting);
    return QFontMetrics(font).height();
}

} // namespace

TEST(LabelPaint, TheTextScalesWithTheZoomOnItsBackground)
{
    Ink at[2];
    int i = 0;
    for (const int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        PaintedLabel p(zoom);
        const QImage image = p.render();
        const Ink ink = BlueInk(image);
        ASSERT_FALSE(ink.empty());
        // Left-aligned at the top; the rest of the box is the label's colour.
        EXPECT_LE(ink.left, 2 * zoom / 100);
        EXPECT_LT(ink.bottom, CellHeight(10, zoom));
        EXPECT_EQ(image.pixel(image.width() - 10, image.height() / 2), qRgb(255, 255, 0));
        EXPECT_EQ(image.pixel(ink.right + 3, ink.top), qRgb(255, 255, 0));
        at[i++] = ink;
    }
    EXPECT_NEAR(double(at[1].height()) / at[0].height(), 2.0, 0.25);
    EXPECT_NEAR(double(at[1].width()) / at[0].width(), 2.0, 0.25);
}

TEST(LabelPaint, AlignmentLayoutAndFrameMoveTheInk)
{
    for (const int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        PaintedLabel top(zoom);
        const Ink base = BlueInk(top.render());
        const int W = top.label->Width(), H = top.label->Height();
        const int free = H - CellHeight(10, zoom);

        PaintedLabel right(zoom);
        right.label->SetAlignment(taRightJustify);
        const Ink r = BlueInk(right.render());
        EXPECT_GE(r.right, W - 3);
        EXPECT_EQ(r.width(), base.width());

        PaintedLabel centre(zoom);
        centre.label->SetAlignment(taCenter);
        const Ink c = BlueInk(centre.render());
        EXPECT_NEAR((c.left + c.right) / 2.0, W / 2.0, 2.0);

        PaintedLabel bottom(zoom);
        bottom.label->SetVerticalAlignment(tlBottom);
        EXPECT_EQ(BlueInk(bottom.render()).top - base.top, free);

        PaintedLabel middle(zoom);
        middle.label->SetVerticalAlignment(tlCenter);
        EXPECT_EQ(BlueInk(middle.render()).top - base.top, QRRound(Extended(free) / 2));

        // Several lines keep to the top, one line height apart.
        PaintedLabel two(zoom, u"Hello\r\nHello");
        two.label->SetVerticalAlignment(tlBottom);
        const Ink t = BlueInk(two.render());
        EXPECT_EQ(t.top, base.top);
        EXPECT_EQ(t.bottom - base.bottom, CellHeight(10, zoom));

        // A one-point frame's left and top lines push the text in by Round(zoom / 72 x 96 / 100).
        PaintedLabel framed(zoom);
        framed.label->Frame()->SetDrawLeft(true);
        framed.label->Frame()->SetDrawTop(true);
        const Ink f = BlueInk(framed.render());
        const int inset = QRRound(Extended(zoom) / 72 * 96 / 100);
        EXPECT_EQ(f.left - base.left, inset);
        EXPECT_EQ(f.top - base.top, inset);
    }
}

TEST(LabelPaint, ATransparentLabelLeavesWhatIsBehind)
{
    PaintedLabel p(100);
    p.label->SetTransparent(true);
    const QImage image = p.render();
    EXPECT_EQ(image.pixel(image.width() - 10, image.height() / 2), marker);
    EXPECT_FALSE(BlueInk(image).empty());
}
