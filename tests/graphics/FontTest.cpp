// Fonts: points and pixels at 96 per inch and at other devices' resolutions, change notices, and the face rules.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontSetup.h"
#include "platform/graphics/GraphicsObjects.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

TEST(Font, SizeAndHeightAt96PixelsPerInch)
{
    TFont f;
    EXPECT_EQ(f.Name(), u"ＭＳ Ｐゴシック");
    EXPECT_EQ(f.Size(), 9);
    f.SetSize(12);
    EXPECT_EQ(f.Height(), -16);
    f.SetHeight(-13);
    EXPECT_EQ(f.Size(), 10);
    f.SetSize(10);
    EXPECT_EQ(f.Height(), -13);
    EXPECT_EQ(f.ToQFont().pixelSize(), 13);
}

TEST(Font, EveryAttributeChangeIsReportedAndAssignCopiesAll)
{
    TFont a;
    int changes = 0;
    a.OnChange = [&](TObject* s) {
        EXPECT_EQ(s, &a);
        ++changes;
    };
    a.SetColor(clRed);
    a.SetColor(clRed);  // unchanged value still reported
    a.SetStyle({fsBold, fsUnderline});
    EXPECT_EQ(changes, 3);
    TFont b;
    b.SetName("ＭＳ 明朝");
    b.SetHeight(-20);
    a.Assign(&b);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(a.Name(), u"ＭＳ 明朝");
    EXPECT_EQ(a.Height(), -20);
    EXPECT_TRUE(a.Style().Empty());
}

TEST(Font, PointsAndPixelsAtTheFontsPixelsPerInch)
{
    // Height = -MulDiv(points, pixels per inch, 72), halves away from zero.
    const struct {
        int ppi, points, height;
    } cases[] = {{96, 9, -12},  {96, 10, -13}, {300, 9, -38}, {300, 10, -42},
                 {600, 9, -75}, {72, 10, -10}, {300, -10, 42}};
    for (const auto& c : cases) {
        TFont f;
        f.SetPixelsPerInch(c.ppi);
        f.SetSize(c.points);
        EXPECT_EQ(f.Height(), c.height) << c.ppi << " " << c.points;
        EXPECT_EQ(f.Size(), c.points) << c.ppi;
        if (c.height < 0) {
            EXPECT_EQ(f.ToQFont().pixelSize(), -c.height);
        }
    }
    TFont f;
    EXPECT_EQ(f.PixelsPerInch(), 96);
    f.SetHeight(-41);
    f.SetPixelsPerInch(300);  // the height stays; the size is read at the new resolution
    EXPECT_EQ(f.Height(), -41);
    EXPECT_EQ(f.Size(), 10);
}

TEST(Font, AssignBetweenResolutionsKeepsThePointSize)
{
    TFont screen;
    screen.SetName(QStringLiteral("ＭＳ 明朝"));
    screen.SetSize(10);
    TFont page;
    page.SetPixelsPerInch(300);
    page.Assign(&screen);
    EXPECT_EQ(page.Name(), u"ＭＳ 明朝");
    EXPECT_EQ(page.Size(), 10);
    EXPECT_EQ(page.Height(), -42);
    EXPECT_EQ(page.PixelsPerInch(), 300);  // not copied
    // Back again, and between fonts of one resolution the height itself is copied.
    TFont back;
    back.Assign(&page);
    EXPECT_EQ(back.Height(), -13);
    page.SetHeight(-41);
    TFont samePage;
    samePage.SetPixelsPerInch(300);
    samePage.Assign(&page);
    EXPECT_EQ(samePage.Height(), -41);
}

TEST(Font, ACanvasOfAnotherResolutionMeasuresInItsPixels)
{
    TCanvas screen;
    TCanvas printer;
    EXPECT_EQ(screen.PixelsPerInch(), 96);
    printer.SetPixelsPerInch(300);
    EXPECT_EQ(printer.Font()->Size(), 9);  // the canvas font keeps its size
    TFont font;
    font.SetName(QStringLiteral("ＭＳ ゴシック"));
    font.SetSize(10);
    screen.SetFont(&font);
    printer.SetFont(&font);
    EXPECT_EQ(printer.Font()->Height(), -42);
    // Monospaced IPA Gothic: half-width letters are half an em at any pixel size. Paper measures
    // at the exact 41.67 pixels of 10 points, not the Qt font's whole 42.
    const QString letters = QStringLiteral("ABCDEFGHIJ");
    EXPECT_EQ(screen.TextWidth(letters), QFontMetrics(font.ToQFont()).horizontalAdvance(letters));
    EXPECT_EQ(printer.TextWidth(letters), 208);
    EXPECT_EQ(printer.TextWidth(QStringLiteral("請求書")), 125);
    const QString W = QStringLiteral("W");
    EXPECT_NEAR(double(printer.TextHeight(W)) / screen.TextHeight(W), 42.0 / 13, 0.2);
    // A saved and restored state gives back the very height, not one rounded through points.
    printer.Font()->SetHeight(-41);
    printer.SaveState();
    printer.Font()->SetHeight(-20);
    printer.RestoreState();
    EXPECT_EQ(printer.Font()->Height(), -41);
}

TEST(Font, DocumentFacesMapToTheIpaFonts)
{
    struct Case {
        const char16_t* face;
        const char* family;
    };
    for (const Case& c : {Case{u"ＭＳ Ｐゴシック", "IPAPGothic"}, Case{u"ＭＳ ゴシック", "IPAGothic"},
                          Case{u"ＭＳ 明朝", "IPAMincho"}, Case{u"ＭＳ Ｐ明朝", "IPAPMincho"},
                          Case{u"MS PGothic", "IPAPGothic"}, Case{u"MS Mincho", "IPAMincho"},
                          // Face names match in any case, as Qt and fontconfig match them.
                          Case{u"ms gothic", "IPAGothic"}, Case{u"ｍｓ 明朝", "IPAMincho"},
                          // A face no rule names is drawn by itself.
                          Case{u"IPAexGothic", "IPAexGothic"}}) {
        TFont f;
        f.SetName(QString::fromUtf16(c.face));
        EXPECT_EQ(QFontInfo(f.ToQFont()).family(), c.family) << QString::fromUtf16(c.face).toStdString();
        EXPECT_EQ(MappedFontFamily(QString::fromUtf16(c.face)), c.family);
        // The font keeps the face the document names; Qt is given the family itself, which it
        // finds without a search for stand-ins.
        EXPECT_EQ(f.Name(), QString::fromUtf16(c.face));
        EXPECT_EQ(f.ToQFont().family(), c.family);
    }
}

namespace {

// The ink of a text drawn on a white bitmap, in fully black pixels.
double inkOfText(const TFont& font, const QString& text)
{
    TBitmap bitmap;
    const int h = -font.Height();
    bitmap.SetSize(h * (int(text.size()) + 1), h * 2);
    bitmap.Canvas()->SetFont(&font);
    bitmap.Canvas()->Brush()->SetStyle(bsClear);
    bitmap.Canvas()->TextOut(h / 2, h / 2, text);
    const QImage& image = bitmap.Image();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - qGray(image.pixel(x, y));
    return sum / 255;
}

} // namespace

TEST(Font, DocumentFacesDrawBoldAtEverySize)
{
    // No IPA face has a bold cut: bold is synthesised, from a 12-pixel screen text to a title on
    // a printer page.
    for (const char* family : {"IPAPGothic", "IPAGothic", "IPAMincho", "IPAPMincho"})
        if (!QFontDatabase::families().contains(QLatin1String(family)))
            GTEST_SKIP() << family << " is not installed (fonts-ipafont-gothic, fonts-ipafont-mincho)";
    for (const char16_t* face : {u"ＭＳ Ｐゴシック", u"ＭＳ ゴシック", u"ＭＳ 明朝", u"ＭＳ Ｐ明朝"}) {
        for (const int pixels : {12, 40, 64, 80, 300}) {
            TFont regular, bold;
            regular.SetName(QString::fromUtf16(face));
            regular.SetHeight(-pixels);
            bold.Assign(&regular);
            bold.SetStyle(TFontStyles() << fsBold);
            const QString trace = QString::fromUtf16(face) + QStringLiteral(" %1 px").arg(pixels);
            EXPECT_EQ(QFontInfo(bold.ToQFont()).family(), MappedFontFamily(QString::fromUtf16(face))) << trace.toStdString();
            const double thin = inkOfText(regular, QStringLiteral("請求書"));
            const double thick = inkOfText(bold, QStringLiteral("請求書"));
            EXPECT_GT(thick, thin * 1.3) << trace.toStdString() << ": " << thin << " against " << thick;
        }
    }
}

TEST(Font, ReportFacesMapToLiberationSans)
{
    for (const char* face : {"Arial", "Small Fonts"}) {
        TFont f;
        f.SetName(QString::fromLatin1(face));
        EXPECT_EQ(QFontInfo(f.ToQFont()).family(), "Liberation Sans") << face;
        EXPECT_EQ(MappedFontFamily(QString::fromLatin1(face)), "Liberation Sans");
    }
    // Metric compatibility is the point of the choice: Arial's advance of "W" is 1933/2048 em.
    TFont arial;
    arial.SetName(QStringLiteral("Arial"));
    arial.SetHeight(-2048);
    EXPECT_EQ(QFontMetrics(arial.ToQFont()).horizontalAdvance(QLatin1Char('W')), 1933);
}

TEST(Pens, DefaultsAndAssign)
{
    TPen p;
    EXPECT_EQ(p.Color(), clBlack);
    EXPECT_EQ(p.Width(), 1);
    EXPECT_EQ(p.Style(), psSolid);
    TPen q;
    q.SetColor(clSilver);
    q.SetStyle(psDot);
    int changes = 0;
    p.OnChange = [&](TObject*) { ++changes; };
    p.Assign(&q);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(p.Style(), psDot);
    EXPECT_EQ(p.Color(), clSilver);
}

namespace {

// The columns from the leftmost to the rightmost dark pixel of an image.
std::pair<int, int> inkColumns(const QImage& image)
{
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// `text` in 27-point Gothic on a canvas of `ppi` at (20, 20) of a white page 3600 x 300 at
// 600 per inch, drawn straight on the page or recorded in a picture and replayed as a printer
// job is; the canvas's measure of it in *width.
QImage textOnPaper(int ppi, bool recorded, const QString& text, int* width)
{
    TFont font;
    font.SetSize(27);
    const int scale = 600 / ppi;
    QImage page(3600 / scale, 300 / scale, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPicture picture;
    QPainter painter;
    if (recorded)
        painter.begin(&picture);
    else
        painter.begin(&page);
    TCanvas canvas;
    canvas.SetPixelsPerInch(ppi);
    canvas.Attach(&painter);
    canvas.SetFont(&font);
    canvas.Brush()->SetStyle(bsClear);
    canvas.TextOut(20 / scale, 20 / scale, text);
    *width = canvas.TextWidth(text);
    canvas.Attach(nullptr);
    painter.end();
    if (recorded) {
        QPainter replay(&page);
        replay.drawPicture(0, 0, picture);
    }
    return page;
}

} // namespace

TEST(Font, PaperDrawsAndMeasuresTextAtItsExactPointSize)
{
    // 27 points are 225 pixels at 600 per inch but 112.5 at 300, where Qt's fonts have whole
    // pixels only: a 113-pixel font made this line 7 pixels (0.6 mm) longer than the PDF's.
    const QString line = QStringLiteral("部品納入（第2期） No-1000 A~B");
    int fine = 0;
    const auto [fineLeft, fineRight] = inkColumns(textOnPaper(600, false, line, &fine));
    ASSERT_GT(fineRight - fineLeft, 3000);
    ASSERT_LT(fineRight, 3500) << "the line lies within the page";
    for (const bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "recorded as a printer job" : "drawn on the page");
        int width = 0;
        const auto [left, right] = inkColumns(textOnPaper(300, recorded, line, &width));
        EXPECT_NEAR(right - left, (fineRight - fineLeft) / 2.0, 1.5);
        EXPECT_NEAR(width, fine / 2.0, 1.0);
    }
    // The whole pixels stay what the engine lays lines out by.
    TFont onPaper;
    onPaper.SetPixelsPerInch(300);
    TFont given;
    given.SetSize(27);
    onPaper.Assign(&given);
    EXPECT_EQ(onPaper.Height(), -113);
    EXPECT_EQ(onPaper.Size(), 27);
    EXPECT_DOUBLE_EQ(onPaper.ExactHeight(), -112.5);
    EXPECT_EQ(onPaper.ToQFont().pixelSize(), 113);
}
