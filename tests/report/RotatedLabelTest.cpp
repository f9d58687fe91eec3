// Turned labels and expressions: the stored angle, where the ink of the turned text lands in the
// control for each angle and alignment on a stored page, the same place on a 600-dpi printer,
// AutoSize boxes, blank captions, expression values and the export that gets no text.
#include "DeviceTestSupport.h"
#include "RecordingCanvas.h"
#include "ReportOnDevice.h"

#include "platform/graphics/Metafile.h"
#include "platform/gui/Forms.h"
#include "report/controls/QRPRotated.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The report on stored pages (96 per inch) or a fake printer of 600 dots per inch, its title
// band 100 mm high; its drawing is recorded, in detail, only when asked.
struct RotatedPage : ReportOnDevice {
    explicit RotatedPage(int dpi = 96) : ReportOnDevice(dpi)
    {
        band->Size()->SetValue(TQRBandValue::Length, 100);
        canvas.details = true;
    }
    // A 40 x 40 mm control at 10, 10 mm with a short caption in a 14-point font.
    template <class C>
    C* Add(int degree, TAlignment alignment)
    {
        auto* c = Make<C>();
        c->Font()->SetName(QStringLiteral("IPAGothic"));
        c->Font()->SetSize(14);
        c->SetDegree(degree);
        c->SetAutoSize(false);
        c->SetAlignment(alignment);
        return Place(c, 10, 10, 40, 40);
    }
    // Opens the first page, recording the drawing only when asked.
    void Start(bool record = false) { ReportOnDevice::Start(record); }
    // Ends the run and plays the stored page.
    QImage Played()
    {
        canvas.Release();
        report->EndRun();
        started = false;
        return PlayPage(*report->QRPrinter()->GetPage(1));
    }
};

// The box of dark pixels inside the area.
QRect Ink(const QImage& image, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(RotatedLabel, TheAngleIsStoredWithinAFullTurnAndTurnsAutoSizeOff)
{
    TForm form{nullptr};
    auto* label = new TQRPLabel(&form);
    EXPECT_TRUE(label->AutoSize());
    label->SetDegree(7300);
    EXPECT_EQ(label->Degree(), 100);
    EXPECT_FALSE(label->AutoSize());
    label->SetDegree(3600);
    EXPECT_EQ(label->Degree(), 3600);
    label->SetAutoSize(true);
    label->SetDegree(3600);  // the same value changes nothing
    EXPECT_TRUE(label->AutoSize());
    label->SetDegree(0);
    EXPECT_TRUE(label->AutoSize());
    label->SetDegree(900);
    label->SetDegree(0);
    EXPECT_FALSE(label->AutoSize()) << "back at 0, AutoSize stays off";
}

TEST(RotatedLabel, InkLandsWhereTheAlignmentPutsIt)
{
    // The control: 10..50 mm = pixels 38..189 on both axes of the stored page. Which edges the
    // ink touches (within 4 pixels) and whether it stands upright.
    enum Edge { L = 1, R = 2, T = 4, B = 8, MidX = 16, MidY = 32 };
    const struct {
        int degree;
        TAlignment alignment;
        int edges;
        bool upright;
    } cases[] = {
        {900, taLeftJustify, L | B, true},        // reads upwards from the bottom-left corner
        {900, taRightJustify, L | T, true},       // ends at the top-left corner
        {900, taCenter, L | MidY, true},          // centred vertically at the left edge
        {2700, taLeftJustify, R | T, true},       // reads downwards along the right edge
        {1800, taLeftJustify, R | B, false},      // upside down in the bottom-right corner
        // Upside down and right-aligned: the placement table shifts it down at 1800 as at any
        // angle from there, so it sits bottom-left (the turned image of top-right).
        {1800, taRightJustify, L | B, false},
        {0 + 3600, taLeftJustify, L | T, false},  // a full turn: unwrapped at the top-left
        {450, taCenter, MidX | MidY, false},
    };
    for (const auto& c : cases) {
        RotatedPage page;
        auto* label = page.Add<TQRPLabel>(c.degree, c.alignment);
        label->SetCaption(QStringLiteral("WWWWW"));
        page.Start();
        label->Print(0, 0);
        const QRect control(38, 38, 151, 151);
        const QRect ink = Ink(page.Played(), control.adjusted(-20, -20, 20, 20));
        SCOPED_TRACE(std::to_string(c.degree) + " alignment " + std::to_string(c.alignment));
        ASSERT_FALSE(ink.isNull());
        EXPECT_TRUE(control.adjusted(-1, -1, 1, 1).contains(ink)) << "clipped to the control";
        const auto near = [](int a, int b) { return std::abs(a - b) <= 4; };
        EXPECT_EQ(near(ink.left(), control.left()), bool(c.edges & L));
        EXPECT_EQ(near(ink.right(), control.right()), bool(c.edges & R));
        EXPECT_EQ(near(ink.top(), control.top()), bool(c.edges & T));
        EXPECT_EQ(near(ink.bottom(), control.bottom()), bool(c.edges & B));
        if (c.edges & MidX) {
            EXPECT_LE(std::abs(ink.center().x() - control.center().x()), 4);
        }
        if (c.edges & MidY) {
            EXPECT_LE(std::abs(ink.center().y() - control.center().y()), 4);
        }
        if (c.degree % 900 == 0) {
            EXPECT_EQ(ink.height() > ink.width(), c.upright);
        }
    }
}

TEST(RotatedLabel, APrinterPlacesTheTextAtTheSameShareOfTheControl)
{
    // The reference corner's place in the control, as a share of its size, is the same on the
    // stored page (96 per inch) and on a 600-dpi printer.
    for (const auto& [degree, alignment] : {std::pair{900, taLeftJustify}, {1800, taCenter}, {2700, taRightJustify}}) {
        QPointF share[2];
        for (int i = 0; i < 2; ++i) {
            const int dpi = i == 0 ? 96 : 600;
            RotatedPage page(dpi);
            auto* label = page.Add<TQRPLabel>(degree, alignment);
            label->SetCaption(QStringLiteral("WWWWW"));
            page.Start(true);
            label->Print(0, 0);
            const QStringList texts = page.canvas.log.filter(QStringLiteral("text "));
            ASSERT_EQ(texts.size(), 1) << page.canvas.log.join(u'|').toStdString();
            const QStringList at = texts[0].section(u' ', 1, 1).split(u',');
            const double box = 400 * dpi / 254.0, left = 100 * dpi / 254.0;
            share[i] = QPointF((at[0].toInt() - left) / box, (at[1].toInt() - left) / box);
        }
        EXPECT_NEAR(share[0].x(), share[1].x(), 0.02) << degree;
        EXPECT_NEAR(share[0].y(), share[1].y(), 0.02) << degree;
    }
}

TEST(RotatedLabel, AutoSizeTakesTheTurnedBoxAndTheHeightComesBack)
{
    RotatedPage page;
    auto* label = page.Add<TQRPLabel>(450, taLeftJustify);
    label->SetCaption(QStringLiteral("WWWWW"));
    label->SetAutoSize(true);
    TCanvas measure;
    measure.SetFont(label->Font());
    const double w = measure.TextWidth(QStringLiteral("WWWWW")), h = measure.TextHeight(QStringLiteral("W"));
    const double c = std::cos(std::numbers::pi / 4);
    const int boxW = int(w * c) + int(h * c), boxH = int(w * c) + int(h * c);
    page.Start();
    const int height = label->Height();
    label->Print(0, 0);
    EXPECT_EQ(label->Width(), boxW) << "the box at zoom 100 stays";
    EXPECT_EQ(label->Height(), height) << "the height comes back";
    EXPECT_NE(boxH, height);
}

TEST(RotatedLabel, BlankCaptionsExpressionValuesAndNoExport)
{
    RotatedPage page;
    auto* blank = page.Add<TQRPLabel>(900, taLeftJustify);
    blank->SetCaption(QStringLiteral("   "));
    blank->SetTransparent(false);
    blank->SetColor(clYellow);
    blank->Frame()->SetDrawTop(true);
    const struct {
        const char* expression;
        const char* printed;
    } values[] = {{"1=1", "True"}, {"'ab'+'c'", "abc"}, {"1+", "1+"}, {"2*3", "6"}};
    std::vector<TQRPExpr*> exprs;
    for (const auto& v : values) {
        auto* e = page.Add<TQRPExpr>(900, taLeftJustify);
        e->SetExpression(QString::fromLatin1(v.expression));
        exprs.push_back(e);
    }
    auto* emptyExpr = page.Add<TQRPExpr>(900, taLeftJustify);
    emptyExpr->SetExpression(QStringLiteral("''"));
    emptyExpr->SetTransparent(false);
    emptyExpr->SetColor(clYellow);
    page.Start(true);
    RecordingFilter filter;
    page.report->ExportTo(&filter);
    blank->Print(0, 0);
    EXPECT_TRUE(page.canvas.log.isEmpty()) << "a blank label prints nothing, not even its frame";
    for (size_t i = 0; i < exprs.size(); ++i) {
        page.canvas.log.clear();
        exprs[i]->Print(0, 0);
        const QStringList texts = page.canvas.log.filter(QStringLiteral("text "));
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].endsWith(QStringLiteral(" ") + QString::fromLatin1(values[i].printed))) << texts[0].toStdString();
        EXPECT_EQ(exprs[i]->GetCaption(), QString::fromLatin1(values[i].printed)) << "the caption keeps the value";
    }
    page.canvas.log.clear();
    emptyExpr->Print(0, 0);
    EXPECT_EQ(page.canvas.log.filter(QStringLiteral("fill ")).size(), 1) << "a blank value still fills";
    EXPECT_TRUE(filter.log.filter(QStringLiteral("text")).isEmpty()) << "turned text goes to no filter";
    page.report->ExportTo(nullptr);
}

TEST(RotatedLabel, DesignFaceAtTwoZooms)
{
    for (int zoom : {100, 200}) {
        RotatedPage page;
        page.report->SetZoom(zoom);
        auto* label = page.Add<TQRPLabel>(900, taLeftJustify);
        label->SetCaption(QStringLiteral("WWWWW"));
        QImage face(label->Width(), label->Height(), QImage::Format_RGB32);
        face.fill(Qt::white);
        {
            QPainter painter(&face);
            label->PaintTo(&painter);
        }
        // Reading upwards from the bottom-left corner, the font scaled with the zoom.
        const QRect ink = Ink(face, QRect(4, 4, face.width() - 8, face.height() - 8));
        ASSERT_FALSE(ink.isNull()) << zoom;
        EXPECT_LE(ink.left(), 4 + 3 * zoom / 100) << zoom;
        EXPECT_GE(ink.bottom(), face.height() - 6 - 3 * zoom / 100) << zoom;
        EXPECT_GT(ink.height(), ink.width()) << zoom;
        static int heightAt100 = 0;
        if (zoom == 100)
            heightAt100 = ink.height();
        else
            EXPECT_NEAR(ink.height(), 2 * heightAt100, 6) << "the text grows with the zoom";
    }
}
