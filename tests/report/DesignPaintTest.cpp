// The design view of a report and its bands, checked on the pixels: rulers in every unit and both
// paint sets, margins, the page frame, column guides, band outlines and labels, disabled panels.
#include "FakePrinters.h"

#include "platform/graphics/MetafileCanvas.h"
#include "platform/gui/Forms.h"
#include "report/core/QRBands.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A report whose design picture and modified flag a test can reach.
class DesignReport : public TRororAvu {
public:
    using TRororAvu::TRororAvu;
    void SetPreviewPage(std::unique_ptr<TMetafile> page) { FPreviewPage = std::move(page); }
    bool Modified() const { return FModified; }
};

// The control's face on an image that starts in a colour no drawing uses.
QImage Render(TCustomControl* control)
{
    QImage image(control->Width(), control->Height(), QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x34, 0x56));
    QPainter painter(&image);
    control->PaintTo(&painter);
    painter.end();
    return image;
}

TColor At(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return TColor(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16);
}

// The share of the pixels of column x (rows y0..y1-1) or row y (columns x0..x1-1) in one of the
// colours.
double ColumnShare(const QImage& image, int x, int y0, int y1, std::set<TColor> colors)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        n += colors.count(At(image, x, y)) ? 1 : 0;
    return double(n) / (y1 - y0);
}

double RowShare(const QImage& image, int y, int x0, int x1, std::set<TColor> colors)
{
    int n = 0;
    for (int x = x0; x < x1; ++x)
        n += colors.count(At(image, x, y)) ? 1 : 0;
    return double(n) / (x1 - x0);
}

// The share a line of the style covers: solid all, dashes 18 of 24, dots 3 of 6.
double StyleShare(TPenStyle style)
{
    return style == psDash ? 0.75 : style == psDot ? 0.5 : 1.0;
}

// Pixels of a region that are not white, and the darkest channel among them (255 when none).
struct Ink {
    int count = 0;
    int darkest = 255;
    int top = INT_MAX, bottom = -1;
};

Ink InkIn(const QImage& image, int x0, int y0, int x1, int y1)
{
    Ink ink;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const QRgb p = image.pixel(x, y);
            if ((p & 0xFFFFFF) == 0xFFFFFF)
                continue;
            ++ink.count;
            ink.darkest = std::min({ink.darkest, qRed(p), qGreen(p), qBlue(p)});
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

const char* PaintSet(bool lo)
{
    return lo ? "lo" : "hi";
}

// A report on a 100 x 60 mm page with 10 mm margins (378 x 227 pixels at 100 percent), its
// font at 12 points, in the paint set for many colours; the set is put back afterwards.
class DesignPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetQRDefaultUnits(TQRUnit::MM);
        SetQRHiColor();
        report = new DesignReport(&form);
        report->SetParent(&form);
        TQRPage* page = report->Page();
        page->SetPaperSize(TQRPaperSize::Custom);
        page->SetValue(TQRPageValue::Width, 100);
        page->SetValue(TQRPageValue::Length, 60);
        report->Font()->SetSize(12);
    }
    void TearDown() override { SetQRHiColor(); }

    static void UseSet(bool lo)
    {
        if (lo)
            SetQRLoColor();
        else
            SetQRHiColor();
    }

    ScopedFakePrinters none;
    TForm form{nullptr};
    DesignReport* report = nullptr;
};

} // namespace

TEST_F(DesignPaint, ThePageIsLaidOutAtNinetySixPixelsPerInch)
{
    EXPECT_EQ(report->Width(), 378);
    EXPECT_EQ(report->Height(), 227);
}

TEST_F(DesignPaint, RulerLinesInEveryUnitAndBothPaintSets)
{
    enum Kind { Minor, Major, Chars, None };
    struct Probe {
        bool vertical;  // a column at pos, else a row
        int pos;
        Kind kind;
    };
    struct Case {
        TQRUnit unit;
        int zoom;
        std::vector<Probe> probes;
    } cases[] = {
        // Every 5 mm (18.9 pixels), major every centimetre.
        {TQRUnit::MM, 100, {{true, 19, Minor}, {true, 76, Major}, {false, 19, Minor}, {false, 76, Major}}},
        // Minor lines from 60 percent on: at 60 a 5 mm step is 11.3 pixels, at 59 11.2.
        {TQRUnit::MM, 60, {{true, 11, Minor}, {true, 45, Major}, {false, 11, Minor}, {false, 45, Major}}},
        {TQRUnit::MM, 59, {{true, 11, None}, {true, 45, Major}, {false, 11, None}, {false, 45, Major}}},
        // Every quarter inch, major every inch.
        {TQRUnit::Inches, 100, {{true, 24, Minor}, {true, 96, Major}, {false, 24, Minor}, {false, 96, Major}}},
        // Minor lines from 50 percent on.
        {TQRUnit::Inches, 50, {{true, 12, Minor}, {true, 48, Major}, {false, 12, Minor}, {false, 48, Major}}},
        {TQRUnit::Inches, 49, {{true, 12, None}, {true, 47, Major}, {false, 12, None}, {false, 47, Major}}},
        // At 12 points ten characters are 26.2 mm (99.2 pixels), a line is 4.77 mm (18.0 pixels).
        {TQRUnit::Characters, 100, {{true, 99, Chars}, {true, 198, Chars}, {false, 18, Chars}, {false, 36, Chars},
                                    {true, 150, None}}},
        // Character cells grow with the zoom like the page does.
        {TQRUnit::Characters, 200, {{true, 99, None}, {true, 198, Chars}, {true, 397, Chars}, {false, 18, None},
                                    {false, 36, Chars}}},
        {TQRUnit::Pixels, 100, {}},
        {TQRUnit::Native, 100, {}},
    };
    for (bool lo : {false, true}) {
        UseSet(lo);
        const TQRDesignPaint& set = QRDesignPaint;
        const std::set<TColor> rulerColors{set.RulerMinorColor, set.RulerMajorColor, TColor(0xC0C0C0)};
        for (const Case& c : cases) {
            report->SetUnits(c.unit);
            report->SetZoom(c.zoom);
            const QImage image = Render(report);
            const int W = image.width(), H = image.height();
            const std::string what = std::string(PaintSet(lo)) + " unit " + std::to_string(int(c.unit)) + " zoom " +
                                     std::to_string(c.zoom);
            if (c.probes.empty()) {
                // No ruler at all.
                int n = 0;
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        n += rulerColors.count(At(image, x, y)) ? 1 : 0;
                EXPECT_EQ(n, 0) << what;
            }
            for (const Probe& p : c.probes) {
                std::set<TColor> colors = rulerColors;
                double expected = 0;
                if (p.kind == Minor) {
                    colors = {set.RulerMinorColor};
                    expected = StyleShare(set.RulerMinorStyle);
                } else if (p.kind == Major) {
                    colors = {set.RulerMajorColor};
                    expected = StyleShare(set.RulerMajorStyle);
                } else if (p.kind == Chars) {
                    colors = {TColor(0xC0C0C0)};
                    expected = 0.5;
                }
                // The middle half of the line, clear of the margin lines.
                const double share = p.vertical ? ColumnShare(image, p.pos, H / 4, 3 * H / 4, colors)
                                                : RowShare(image, p.pos, W / 4, 3 * W / 4, colors);
                EXPECT_NEAR(share, expected, 0.12) << what << (p.vertical ? " x " : " y ") << p.pos;
            }
        }
        report->SetZoom(100);
    }
}

TEST_F(DesignPaint, RulerLabelsOnTheReportInTheRulerFont)
{
    struct Case {
        TQRUnit unit;
        int zoom;
        int x, y;  // top left of the label's place
        bool labelled;
    } cases[] = {
        {TQRUnit::MM, 100, 40, 2, true},          // "1" beside the 1 cm line
        {TQRUnit::MM, 100, 2, 40, true},          // and below it
        {TQRUnit::MM, 59, 24, 2, false},          // none below 60 percent
        {TQRUnit::Inches, 100, 98, 2, true},      // "1" beside the inch line
        {TQRUnit::Inches, 49, 49, 2, true},       // inch labels at any zoom
        {TQRUnit::Characters, 100, 101, 2, true}, // "10"
        {TQRUnit::Characters, 100, 2, 20, true},  // "1"
    };
    for (bool lo : {false, true}) {
        UseSet(lo);
        for (const Case& c : cases) {
            report->SetUnits(c.unit);
            report->SetZoom(c.zoom);
            const QImage image = Render(report);
            const Ink ink = InkIn(image, c.x, c.y, c.x + 14, c.y + 12);
            const std::string what = std::string(PaintSet(lo)) + " unit " + std::to_string(int(c.unit)) + " at " +
                                     std::to_string(c.x) + "," + std::to_string(c.y);
            if (!c.labelled) {
                EXPECT_EQ(ink.count, 0) << what;
                continue;
            }
            EXPECT_GT(ink.count, 3) << what;
            // Drawn in the ruler font's colour (antialiased towards white, never darker) at 6 points.
            EXPECT_GE(ink.darkest, (QRDesignPaint.RulerFontColor & 0xFF) - 8) << what;
            EXPECT_LE(ink.darkest, (QRDesignPaint.RulerFontColor & 0xFF) + 0x30) << what;
            EXPECT_GE(ink.top, c.y) << what;
            EXPECT_LE(ink.bottom - ink.top, 8) << what;
        }
    }
    EXPECT_EQ(QFontInfo(report->Canvas()->Font()->ToQFont()).family(), "Liberation Sans");
    EXPECT_EQ(report->Canvas()->Font()->Size(), 6);
}

TEST_F(DesignPaint, MarginsInTheMarginPenAtAnyZoom)
{
    report->Page()->SetRuler(false);
    struct Case {
        int zoom;
        int left, top, right, bottom;  // columns and rows of the margin lines
    } cases[] = {
        {100, 38, 38, 339, 188},  // 10 mm is 37.8 pixels; 378 - 37.8 and 227 - 37.8, less one
        {200, 76, 76, 679, 377},  // 756 - 75.6 and 454 - 75.6, less one
    };
    for (bool lo : {false, true}) {
        UseSet(lo);
        const std::set<TColor> margin{QRDesignPaint.MarginColor};
        const double share = StyleShare(QRDesignPaint.MarginStyle);
        for (const Case& c : cases) {
            report->SetZoom(c.zoom);
            const QImage image = Render(report);
            const std::string what = std::string(PaintSet(lo)) + " zoom " + std::to_string(c.zoom);
            EXPECT_NEAR(RowShare(image, c.top, c.left, c.right + 1, margin), share, 0.05) << what;
            EXPECT_NEAR(RowShare(image, c.bottom, c.left, c.right + 1, margin), share, 0.05) << what;
            EXPECT_NEAR(ColumnShare(image, c.left, c.top, c.bottom + 1, margin), share, 0.05) << what;
            EXPECT_NEAR(ColumnShare(image, c.right, c.top, c.bottom + 1, margin), share, 0.05) << what;
            // Nothing outside the rectangle, nothing just inside.
            EXPECT_EQ(RowShare(image, c.top - 1, 0, image.width(), margin), 0) << what;
            EXPECT_EQ(RowShare(image, c.bottom + 1, 0, image.width(), margin), 0) << what;
            EXPECT_EQ(ColumnShare(image, c.right + 1, 0, image.height(), margin), 0) << what;
            EXPECT_EQ(ColumnShare(image, c.left + 1, c.top + 1, c.bottom, margin), 0) << what;
            EXPECT_EQ(ColumnShare(image, c.right - 1, c.top + 1, c.bottom, margin), 0) << what;
        }
    }
}

TEST_F(DesignPaint, EachFrameSideOnTheMarginRectangleInTheFramePen)
{
    report->Page()->SetRuler(false);
    struct Case {
        int side;       // 0 top, 1 bottom, 2 left, 3 right
        TPenStyle style;
        bool row;       // the side is a row (else a column)
        int pos;
    } cases[] = {
        {0, psSolid, true, 38},
        {1, psSolid, true, 188},
        {2, psDash, false, 38},
        {3, psSolid, false, 339},
    };
    for (const Case& c : cases) {
        TQRFrame* frame = report->Frame();
        for (int side = 0; side < 4; ++side)
            frame->SetValue(side, side == c.side);
        frame->SetColor(clRed);
        frame->SetStyle(c.style);
        frame->SetWidth(3);  // the page frame is a one-pixel line whatever the width
        const QImage image = Render(report);
        const std::set<TColor> red{clRed};
        const std::string what = "side " + std::to_string(c.side);
        // The side runs from corner to corner of the margin rectangle, and no further.
        const double share = c.row ? RowShare(image, c.pos, 38, 340, red) : ColumnShare(image, c.pos, 38, 189, red);
        EXPECT_NEAR(share, StyleShare(c.style), 0.05) << what;
        if (c.row) {
            EXPECT_EQ(At(image, 37, c.pos), clWhite) << what;
            EXPECT_EQ(At(image, 340, c.pos), clWhite) << what;
            EXPECT_EQ(RowShare(image, c.pos + 1, 0, image.width(), red), 0) << what;
        } else {
            EXPECT_EQ(At(image, c.pos, 37), clWhite) << what;
            EXPECT_EQ(At(image, c.pos, 189), clWhite) << what;
            EXPECT_EQ(ColumnShare(image, c.pos + 1, 0, image.height(), red), 0) << what;
        }
        // Only that side.
        int reds = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                reds += At(image, x, y) == clRed ? 1 : 0;
        EXPECT_EQ(reds, int(share * (c.row ? 302 : 151) + 0.5)) << what;
    }
}

TEST_F(DesignPaint, ColumnGuidesAboveTheTopMargin)
{
    report->Page()->SetRuler(false);
    report->Page()->SetValue(TQRPageValue::ColumnSpace, 5);  // 5 mm between columns
    struct Case {
        int columns;
        std::set<int> guides;  // columns of the image holding a guide
    } cases[] = {
        {1, {}},
        // Column width Round((377.95 - 75.59 - 18.90) / 2) = 142: ends at 179.8, next starts at 198.7.
        {2, {180, 199}},
        // Round((377.95 - 75.59 - 37.80) / 3) = 88.
        {3, {126, 145, 233, 252}},
    };
    for (bool lo : {false, true}) {
        UseSet(lo);
        const std::set<TColor> margin{QRDesignPaint.MarginColor};
        for (const Case& c : cases) {
            report->Page()->SetColumns(c.columns);
            const QImage image = Render(report);
            const std::string what = std::string(PaintSet(lo)) + " columns " + std::to_string(c.columns);
            std::set<int> found;
            for (int x = 0; x < image.width(); ++x) {
                if (ColumnShare(image, x, 0, 38, margin) > 0)
                    found.insert(x);
            }
            EXPECT_EQ(found, c.guides) << what;
            for (int x : c.guides) {
                EXPECT_NEAR(ColumnShare(image, x, 0, 38, margin), StyleShare(QRDesignPaint.MarginStyle), 0.1) << what;
                // The guides stop at the top margin.
                EXPECT_EQ(ColumnShare(image, x, 39, image.height() - 39, margin), 0) << what;
            }
        }
    }
}

TEST_F(DesignPaint, ThePreviewPictureIsStretchedUnderTheRulerAndModifiedIsCleared)
{
    report->Modify();
    EXPECT_TRUE(report->Modified());
    auto picture = std::make_unique<TMetafile>();
    picture->SetWidth(100);
    picture->SetHeight(60);
    {
        TMetafileCanvas canvas(picture.get());
        canvas.Brush()->SetColor(clLime);
        canvas.FillRect(Rect(50, 30, 100, 60));
    }
    report->SetPreviewPage(std::move(picture));
    const QImage image = Render(report);
    EXPECT_FALSE(report->Modified());
    EXPECT_EQ(At(image, 300, 160), clLime);
    EXPECT_EQ(At(image, 100, 60), clWhite);
    // The ruler lies over the picture: the line at 6 cm.
    EXPECT_EQ(At(image, 227, 160), QRDesignPaint.RulerMajorColor);
}

TEST_F(DesignPaint, BandOutlineAndNameInBothPaintSets)
{
    report->Page()->SetRuler(false);
    TQRBand* band = report->CreateBand(rbPageHeader);
    band->Size()->SetValue(TQRBandValue::Length, 15);  // mm
    ASSERT_EQ(band->Width(), 302);
    ASSERT_EQ(band->Height(), 57);
    const int W = band->Width(), H = band->Height();
    for (bool lo : {false, true}) {
        UseSet(lo);
        const QImage image = Render(band);
        const std::set<TColor> outline{QRDesignPaint.BandOutlineColor};
        const double share = StyleShare(QRDesignPaint.BandOutlineStyle);
        const std::string what = PaintSet(lo);
        EXPECT_NEAR(RowShare(image, 0, 0, W, outline), share, 0.05) << what;
        EXPECT_NEAR(RowShare(image, H - 1, 0, W, outline), share, 0.05) << what;
        EXPECT_NEAR(ColumnShare(image, 0, 0, H, outline), share, 0.15) << what;
        EXPECT_NEAR(ColumnShare(image, W - 1, 0, H, outline), share, 0.15) << what;
        EXPECT_EQ(RowShare(image, 1, 1, W - 1, outline), 0) << what;
        EXPECT_EQ(ColumnShare(image, W - 2, 1, H - 1, outline), 0) << what;

        // "Page Header" in the ruler font, its cell ending four pixels above the bottom.
        TCanvas measure;
        measure.Font()->SetName(QStringLiteral("Small Fonts"));
        measure.Font()->SetSize(6);
        const int th = measure.TextHeight(QStringLiteral("W"));
        const int tw = measure.TextWidth(QStringLiteral("Page Header"));
        const Ink ink = InkIn(image, 1, 1, W - 1, H - 1);
        EXPECT_GT(ink.count, 20) << what;
        EXPECT_GE(ink.top, H - th - 4) << what;
        EXPECT_LT(ink.bottom, H - 4) << what;
        EXPECT_EQ(InkIn(image, 2 + tw + 1, 1, W - 1, H - 1).count, 0) << what;
        EXPECT_EQ(InkIn(image, 1, 1, 2, H - 1).count, 0) << what;
        EXPECT_GE(ink.darkest, (QRDesignPaint.RulerFontColor & 0xFF) - 8) << what;
        EXPECT_LE(ink.darkest, (QRDesignPaint.RulerFontColor & 0xFF) + 0x30) << what;
    }
}

TEST_F(DesignPaint, BandFrameAtScreenScaleWhateverTheZoom)
{
    report->Page()->SetRuler(false);
    TQRBand* band = report->CreateBand(rbTitle);
    band->Size()->SetValue(TQRBandValue::Length, 15);  // mm
    band->Frame()->SetDrawLeft(true);
    band->Frame()->SetDrawBottom(true);
    band->Frame()->SetWidth(3);  // 3 points are 4 pixels at 96 per inch
    band->Frame()->SetColor(clBlue);
    for (int zoom : {100, 200}) {
        report->SetZoom(zoom);
        const QImage image = Render(band);
        const int W = image.width(), H = image.height();
        const std::string what = "zoom " + std::to_string(zoom);
        const std::set<TColor> blue{clBlue};
        // Over the client rectangle less one pixel at the right and bottom (the label lies over
        // the bottom left corner, so the sides are looked at away from it).
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(ColumnShare(image, x, 0, H / 2, blue), 1) << what << " x " << x;
        EXPECT_EQ(ColumnShare(image, 4, 0, H - 5, blue), 0) << what;
        for (int y = H - 5; y < H - 1; ++y)
            EXPECT_EQ(RowShare(image, y, W / 2, W - 1, blue), 1) << what << " y " << y;
        EXPECT_EQ(RowShare(image, H - 6, 4, W, blue), 0) << what;
        EXPECT_EQ(RowShare(image, H - 1, 0, W, blue), 0) << what;
        EXPECT_EQ(ColumnShare(image, W - 1, 0, H, blue), 0) << what;
    }
}

TEST_F(DesignPaint, BandRulerTakesTheReportFontAndHasNoLabels)
{
    report->SetUnits(TQRUnit::Characters);
    TQRBand* band = report->CreateBand(rbTitle);
    band->Size()->SetValue(TQRBandValue::Length, 20);  // mm
    struct Case {
        int size;
        int line;  // first column line: ten characters of the size
    } cases[] = {{10, 119}, {-10, 119}, {12, 99}};
    for (const Case& c : cases) {
        report->Font()->SetSize(c.size);
        const QImage image = Render(band);
        const std::set<TColor> grey{TColor(0xC0C0C0)};
        const int H = image.height();
        const std::string what = "size " + std::to_string(c.size);
        EXPECT_NEAR(ColumnShare(image, c.line, 4, H - 4, grey), 0.5, 0.12) << what;
        // Where the other size would put it only the dotted text lines cross.
        EXPECT_LT(ColumnShare(image, c.line == 99 ? 119 : 99, 4, H - 4, grey), 0.1) << what;
        EXPECT_EQ(InkIn(image, c.line + 2, 2, c.line + 16, 12).count, 0) << what;
    }
}

TEST_F(DesignPaint, DisabledPanelsFillGrey)
{
    report->Page()->SetRuler(false);
    TQRBand* band = report->CreateBand(rbDetail);
    band->Size()->SetValue(TQRBandValue::Length, 15);  // mm
    struct Case {
        TCustomControl* panel;
        bool enabled;
        TColor color;
        TColor expected;
    } cases[] = {
        {band, true, clYellow, clYellow},
        {band, false, clYellow, TColor(0xC0C0C0)},
        {report, true, clAqua, clAqua},
        {report, false, clAqua, TColor(0xC0C0C0)},
    };
    for (const Case& c : cases) {
        c.panel->SetEnabled(c.enabled);
        c.panel->SetColor(c.color);
        const QImage image = Render(c.panel);
        EXPECT_EQ(At(image, image.width() / 2, image.height() / 2), c.expected)
            << c.panel->Name().toStdString() << " enabled " << c.enabled;
        c.panel->SetEnabled(true);
    }
}
