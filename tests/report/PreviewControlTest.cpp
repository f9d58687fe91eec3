/*
 * Checks how stored report pages are painted, zoomed, scrolled and linked in the preview control,
 * by comparing pixels, geometry and recorded callbacks. Most tests make a device, fill it with red
 * and blue pages through prepareHalves, bind it to a TQRPreview or TQRPreviewImage, and read back
 * which page is shown with markOf. The run test needs a window handle first and then has to pump
 * posted messages before it looks at the results. ThumbDrawing and the hyperlink source list are
 * shared by the whole program, so code that changes them puts them back.
 */
#include "DeviceTestSupport.h"

#include "tests/common/TestSupport.h"

#include "platform/gui/FormReader.h"
#include "platform/gui/Forms.h"
#include "platform/gui/PostedMessages.h"
#include "platform/win/ShellOpen.h"
#include "report/core/QRUnits.h"
#include "report/core/RororAvu.h"
#include "report/preview/QRHyperlink.h"
#include "report/preview/QRPreview.h"
#include "report/preview/QRPreviewImage.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Grey means a pixel nobody painted. The frame, sheet and pages use none of it, so a grey sample
// proves that the drawing stayed away from that spot.
const QRgb grey = qRgb(128, 128, 128);
const QRgb black = qRgb(0, 0, 0);
const QRgb white = qRgb(255, 255, 255);
const QRgb red = qRgb(255, 0, 0);
const QRgb blue = qRgb(0, 0, 255);

// Stored pages whose left half is red and right half blue, so any scaling shows.
void prepareHalves(TQRPrinter& device, int pages)
{
    // With pages equal to 0 the loop is skipped and BeginDoc is followed directly by EndDoc, which
    // gives a finished run without any page. Otherwise each NewPage stores the page before it and
    // EndDoc stores the last one, so GetPage needs the whole sequence to have run.
    device.BeginDoc();
    for (int n = 1; n <= pages; ++n) {
        device.NewPage();
        TCanvas* canvas = device.GetCanvas();
        // The paper measures are tenths of a millimetre and become device pixels here. A4 is 2100
        // x 2970, which gives 794 x 1123, so the colours meet at column 397.
        const int w = device.XSize(device.PaperWidthValue());
        const int h = device.YSize(device.PaperLengthValue());
        canvas->Brush()->SetColor(clRed);
        canvas->FillRect(Rect(0, 0, w / 2, h));
        canvas->Brush()->SetColor(clBlue);
        canvas->FillRect(Rect(w / 2, 0, w, h));
        // The mark comes after both fills, which together cover the whole page and would otherwise
        // paint over it.
        DrawPageMark(canvas, n);
    }
    device.EndDoc();
}

// The page a stored page is, by the black mark DrawPageMark left on it (0: none).
int markOf(const TMetafile& page)
{
    const QImage image = PlayPage(page);
    // Page n is recognised by a black pixel in column 50 at row 40n + 10, so rows 50, 90 and 130
    // stand for pages 1, 2 and 3. The loop condition keeps the probe inside the picture: at a
    // height of 1123 the last n tried is 27, at row 1090.
    for (int n = 1; 40 * n + 10 < image.height(); ++n) {
        if (image.pixel(50, 40 * n + 10) == qRgb(0, 0, 0))
            return n;
    }
    return 0;
}

// PaintPageToCanvas onto a grey 140 x 200 picture with R = (10, 20)-(120, 180).
QImage paintOnGrey(const TMetafile* page, bool frame)
{
    // The picture leaves 10 columns free to the left of R, 20 to its right, and 20 rows above and
    // below it, so that anything painted outside R shows up against the grey.
    QImage image(140, 200, QImage::Format_RGB32);
    image.fill(grey);
    QPainter painter(&image);
    TCanvas canvas;
    canvas.Attach(&painter);
    PaintPageToCanvas(page, &canvas, Rect(10, 20, 120, 180), frame);
    canvas.Attach(nullptr);
    return image;
}

// A pixel and the colour it must have.
struct PixelCase {
    int x, y;
    QRgb colour;
    const char* what;
};

// EXPECT lets the loop go on after a mismatch, so one run reports every wrong pixel, each with its
// context and position.
void expectPixels(const QImage& image, const std::vector<PixelCase>& cases, const char* context)
{
    for (const PixelCase& c : cases)
        EXPECT_EQ(image.pixel(c.x, c.y), c.colour) << context << ": " << c.what << " at " << c.x << "," << c.y;
}

// The parts of the frame that are the same with or without a page: R is 110 x 160, so the
// border runs on columns 10 and 117 and rows 20 and 177, the shadow is columns 118-119 from row
// 22 and rows 178-179 from column 12.
const std::vector<PixelCase> frameCases = {
    {10, 20, black, "top-left corner"},      {10, 100, black, "left border"},
    {117, 100, black, "right border"},       {60, 20, black, "top border"},
    {60, 177, black, "bottom border"},       {117, 177, black, "bottom-right corner"},
    {118, 22, black, "right shadow top"},    {119, 179, black, "shadow corner"},
    {12, 178, black, "bottom shadow start"}, {60, 179, black, "bottom shadow"},
    {9, 100, grey, "left of R"},             {120, 100, grey, "right of R"},
    {60, 19, grey, "above R"},               {60, 180, grey, "below R"},
};

} // namespace

TEST(PaintPage, NothingWithoutAPageOrFrame)
{
    const QImage image = paintOnGrey(nullptr, false);
    QImage untouched(140, 200, QImage::Format_RGB32);
    untouched.fill(grey);
    EXPECT_EQ(image, untouched);
}

TEST(PaintPage, AFrameAloneIsAnEmptySheetWithBorderAndShadow)
{
    const QImage image = paintOnGrey(nullptr, true);
    expectPixels(image, frameCases, "frame");
    // R ends at column 119 and row 179. Taking off the border on each side and the two shadow
    // pixels leaves a sheet from (11, 21) to (116, 176). The shadow starts two pixels in from R's
    // corner, which leaves grey gaps at (118, 21) and (11, 178).
    expectPixels(image,
                 {{11, 21, white, "sheet top-left"},
                  {116, 176, white, "sheet bottom-right"},
                  {60, 100, white, "sheet middle"},
                  {118, 21, grey, "above the right shadow"},
                  {11, 178, grey, "left of the bottom shadow"}},
                 "frame");
}

TEST(PaintPage, APageIsStretchedOntoTheSheetAndNeverOverItsBorderOrShadow)
{
    ScopedFakePrinters none;
    TQRPrinter device;
    prepareHalves(device, 1);
    const auto page = device.GetPage(1);
    ASSERT_TRUE(page);
    for (bool thumb : {false, true}) {
        // The flag is global and is read while the page is painted, so it is set just around the
        // call and cleared before any check. Leaving it on would switch later tests to thumbnail
        // drawing.
        ThumbDrawing = thumb;
        const QImage image = paintOnGrey(page.get(), false);
        ThumbDrawing = false;
        const char* context = thumb ? "thumbnail" : "page";
        // The call passed false for the frame, yet border and shadow are expected: a page brings
        // them with it, and the flag matters when there is no page.
        expectPixels(image, frameCases, context);
        // The page covers the sheet, columns 11 to 116: its halves meet at column 64.
        expectPixels(image, {{11, 100, red, "left half's start"}, {62, 100, red, "left half's end"},
                             {65, 100, blue, "right half"}, {110, 170, blue, "right half"}},
                     context);
        // The corners outside the sheet that neither border nor shadow covers stay as they were:
        // a page over them would be larger than the sheet and moved towards them.
        expectPixels(image, {{118, 21, grey, "above the right shadow"}, {11, 178, grey, "left of the bottom shadow"}},
                     context);
    }
}

TEST(PaintPage, AClipOfTheCallerSurvivesAThumbnail)
{
    ScopedFakePrinters none;
    TQRPrinter device;
    prepareHalves(device, 1);
    const auto page = device.GetPage(1);
    QImage image(140, 200, QImage::Format_RGB32);
    image.fill(grey);
    QPainter painter(&image);
    TCanvas canvas;
    canvas.Attach(&painter);
    // The caller's clip ends at row 100, in the middle of R, so both the page and the later fill
    // have rows they must not reach.
    canvas.IntersectClipRect(Rect(0, 0, 140, 100));
    ThumbDrawing = true;
    PaintPageToCanvas(page.get(), &canvas, Rect(10, 20, 120, 180), true);
    ThumbDrawing = false;
    // Lime occurs nowhere in the page, so it shows exactly where the canvas can still paint once
    // PaintPageToCanvas has returned. Lime at (5, 50) proves that the fill ran, and grey at (5,
    // 150) proves that the clip was neither dropped nor widened.
    canvas.Brush()->SetColor(clLime);
    canvas.FillRect(Rect(0, 0, 140, 200));
    canvas.Attach(nullptr);
    EXPECT_EQ(image.pixel(5, 50), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(5, 150), grey) << "the caller's clip still holds after the page";
    EXPECT_EQ(image.pixel(20, 150), grey) << "and it held while the page was drawn";
}

TEST(PreviewImage, LoadsOnlyPagesTheDeviceHasAndOwnsOne)
{
    ScopedFakePrinters none;
    TQRPrinter device;
    prepareHalves(device, 3);
    TQRPreviewImage image(nullptr);
    EXPECT_EQ(image.Width(), 100);
    EXPECT_EQ(image.Height(), 50);
    EXPECT_EQ(image.Zoom(), 100);
    EXPECT_EQ(image.PageNumber(), 1);
    // Without a device the number is accepted but nothing can be loaded. The same number is set
    // again once the device is there, and that call has to load the page even though the number
    // has not changed.
    image.SetPageNumber(2);
    EXPECT_FALSE(image.ImageOK()) << "no device, no page";
    image.SetQRPrinter(&device);
    image.SetPageNumber(2);
    ASSERT_TRUE(image.ImageOK());
    EXPECT_EQ(markOf(*image.Metafile()), 2);
    // The image keeps the number 4 although the device has three pages, and drops its picture.
    // TQRPreview::SetPageNumber behaves differently: it ignores such a number and keeps the page
    // it shows.
    image.SetPageNumber(4);
    EXPECT_FALSE(image.ImageOK()) << "the page shown goes even when the next is not there";
    EXPECT_EQ(image.PageNumber(), 4);
    image.SetPageNumber(3);
    EXPECT_EQ(markOf(*image.Metafile()), 3);
}

TEST(PreviewImage, TellsWhenTheMouseComesToAndLeavesALink)
{
    TQRPrinter device;
    TQRPreviewImage image(nullptr);
    image.SetQRPrinter(&device);
    struct Seen {
        TObject* sender;
        TQRHyperlinkEventType type;
        UnicodeString link;
    };
    std::vector<Seen> seen;
    image.OnHyperlink = [&](TObject* sender, TQRHyperlinkEventType type, const UnicodeString& link, bool& handled) {
        EXPECT_FALSE(handled);
        seen.push_back({sender, type, link});
    };
    // The link text is set before the state changes, because the move-over event carries the last
    // link. The move-away event carries an empty string instead.
    image.SetLastLink(QStringLiteral("EXT:https://example.org"));
    // The image starts off a link, so this first false is no change. The four calls false, true,
    // true, false therefore yield two events, one for entering and one for leaving.
    image.SetIsLink(false);
    image.SetIsLink(true);
    image.SetIsLink(true);
    image.SetIsLink(false);
    ASSERT_EQ(seen.size(), 2u) << "only changes are told";
    // The event names the bound device as its sender, not the image whose state changed.
    EXPECT_EQ(seen[0].sender, &device);
    EXPECT_EQ(seen[0].type, heCursorMoveOver);
    EXPECT_EQ(seen[0].link, QStringLiteral("EXT:https://example.org"));
    EXPECT_EQ(seen[1].type, heCursorMoveAway);
    EXPECT_TRUE(seen[1].link.isEmpty());
}

namespace {

// Keeps the engine's link sources as a test found them, and records what the shell was asked
// to open.
class HyperlinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is returned by reference and belongs to the whole program. It is copied before
        // being cleared, so that TearDown can restore it and a test sees just the sources it adds
        // itself.
        saved_ = QRHyperlinkSources();
        QRHyperlinkSources().clear();
    }
    void TearDown() override { QRHyperlinkSources() = saved_; }
    // Registers a source that records what it is handed as "signature=parameters".
    void addSource(const UnicodeString& signature)
    {
        // The signature is captured by value because the source is called after addSource has
        // returned. Capturing this is sound since TearDown takes the source off the list while the
        // fixture still exists.
        RegisterHyperlinkSource(signature, [this, signature](TObject* sender, const UnicodeString& parameters) {
            EXPECT_EQ(sender, &device);
            handed.push_back(signature + u'=' + parameters);
        });
    }

    TQRPrinter device;
    std::vector<UnicodeString> opened;
    std::vector<UnicodeString> handed;
    // The handler stands in for the real shell, so no test opens a browser or file. It writes to
    // opened, which is declared earlier and therefore outlives it. Returning true reports the
    // opening as done.
    TScopedShellOpenHandler shell{[this](const UnicodeString& url) {
        opened.push_back(url);
        return true;
    }};

private:
    std::vector<TQRHyperlinkSourceRecord> saved_;
};

} // namespace

TEST_F(HyperlinkTest, ExternalLinksOpenInTheShellAndOthersGoToTheFirstMatchingSource)
{
    addSource(QStringLiteral("pa"));
    addSource(QStringLiteral("page"));
    addSource(QStringLiteral("doc:"));
    // The prefixes EXT: and INT: match in any case, but source signatures are case-sensitive, so
    // doc:9 reaches its source while Doc:9 goes to the shell. Sources are tried in order of
    // registration, so page7 goes to "pa", which receives the remaining "ge7", and never to
    // "page". An INT: link without a source is dropped, whereas an unprefixed one falls through to
    // the shell. EXT without its colon is no prefix and is opened whole.
    const struct {
        const char* link;
        std::vector<UnicodeString> opened, handed;
    } cases[] = {
        {"EXT:https://example.org/a", {QStringLiteral("https://example.org/a")}, {}},
        {"ext:/tmp/請求書.pdf", {ShellTargetToUrl(QStringLiteral("/tmp/請求書.pdf"))}, {}},
        {"eXt:mailto:page@example.org", {QStringLiteral("mailto:page@example.org")}, {}},
        {"INT:page7", {}, {QStringLiteral("pa=ge7")}},
        {"int:doc:42", {}, {QStringLiteral("doc:=42")}},
        {"INT:nothing", {}, {}},
        {"doc:9", {}, {QStringLiteral("doc:=9")}},
        {"Doc:9", {ShellTargetToUrl(QStringLiteral("Doc:9"))}, {}},
        {"mailto:office@example.org", {QStringLiteral("mailto:office@example.org")}, {}},
        {"EXT", {ShellTargetToUrl(QStringLiteral("EXT"))}, {}},
    };
    for (const auto& c : cases) {
        // Both records are emptied for each case, so a link that wrongly goes to the shell and a
        // source at once is caught as well.
        opened.clear();
        handed.clear();
        PerformHyperlink(&device, QString::fromUtf8(c.link));
        EXPECT_EQ(opened, c.opened) << c.link;
        EXPECT_EQ(handed, c.handed) << c.link;
    }
}

TEST_F(HyperlinkTest, UnregisteringRemovesTheFirstSourceWithThatSignatureOnly)
{
    // Three entries a, A, a tell the possible mistakes apart: removing the last match would leave
    // a, A, and ignoring case or removing all matches would leave fewer than two.
    addSource(QStringLiteral("a"));
    addSource(QStringLiteral("A"));
    addSource(QStringLiteral("a"));
    UnregisterHyperlinkSource(QStringLiteral("a"));
    ASSERT_EQ(QRHyperlinkSources().size(), 2u);
    EXPECT_EQ(QRHyperlinkSources()[0].Signature, QStringLiteral("A"));
    EXPECT_EQ(QRHyperlinkSources()[1].Signature, QStringLiteral("a"));
    // An unknown signature leaves the list as it is.
    UnregisterHyperlinkSource(QStringLiteral("b"));
    EXPECT_EQ(QRHyperlinkSources().size(), 2u);
}

namespace {

// A finished run of `pages` A4 portrait pages on a device without a printer.
struct A4Device {
    explicit A4Device(int pages = 3)
    {
        // Paper size and orientation have to be set before the pages are made, because
        // prepareHalves measures the fills from the device's current paper.
        device.SetPaperSize(TQRPaperSize::A4);
        device.SetOrientation(poPortrait);
        prepareHalves(device, pages);
    }
    // Declared before the device, so it is in force while the device is constructed and until
    // after it is destroyed.
    ScopedFakePrinters none;
    TQRPrinter device;
};

} // namespace

TEST(PreviewControl, StartsEmptyAtAFixedHundredPercent)
{
    TQRPreview preview(nullptr);
    EXPECT_EQ(preview.Width(), 250);
    EXPECT_EQ(preview.Height(), 250);
    EXPECT_EQ(preview.Zoom(), 100);
    EXPECT_EQ(preview.ZoomState(), qrZoomOther);
    EXPECT_EQ(preview.PageNumber(), 1);
    EXPECT_TRUE(preview.HorzScrollBar()->Tracking());
    EXPECT_TRUE(preview.VertScrollBar()->Tracking());
    ASSERT_NE(preview.PreviewImage(), nullptr);
    EXPECT_EQ(preview.PreviewImage()->Parent(), &preview);
    EXPECT_FALSE(preview.PreviewImage()->ImageOK());
    // Without a device the Letter sheet's millimetres count as pixels.
    preview.UpdateZoom();
    // The 4 extra pixels are the frame: one border pixel on each side and a shadow two pixels
    // wide. A width of 220 in a control of 250 is centred at (250 - 220) / 2 = 15, while a height
    // of 283 does not fit and starts at 0.
    EXPECT_EQ(preview.PreviewImage()->Width(), 220);   // Round(215.9) + 4
    EXPECT_EQ(preview.PreviewImage()->Height(), 283);  // Round(279.4) + 4
    EXPECT_EQ(preview.PreviewImage()->Left(), 15);
    EXPECT_EQ(preview.PreviewImage()->Top(), 0);
}

TEST(PreviewControl, TakesZoomsFromTwoToTwoThousandOnly)
{
    A4Device a4;
    TQRPreview preview(nullptr);
    preview.SetQRPrinter(&a4.device);
    preview.ZoomToFit();
    const int fitted = preview.Zoom();
    // The values 1 and 2001 lie just outside the accepted range. The control is in fit mode
    // beforehand, so a refused value that still switched the state to a fixed zoom would be
    // noticed.
    for (int z : {1, 2001, -5, 0}) {
        preview.SetZoom(z);
        EXPECT_EQ(preview.Zoom(), fitted) << z;
        EXPECT_EQ(preview.ZoomState(), qrZoomToFit) << z << " is ignored altogether";
    }
    // Both ends of the range are accepted. 100 comes last because the check on the paper without
    // size relies on that zoom being left in place.
    for (int z : {2, 2000, 100}) {
        preview.SetZoom(z);
        EXPECT_EQ(preview.Zoom(), z);
        EXPECT_EQ(preview.ZoomState(), qrZoomOther);
        EXPECT_EQ(preview.PreviewImage()->Zoom(), z);
        EXPECT_EQ(preview.PreviewImage()->Width(), a4.device.XSize(2100.0L * z / 100) + 4) << z;
        EXPECT_EQ(preview.PreviewImage()->Height(), a4.device.YSize(2970.0L * z / 100) + 4) << z;
    }
    // A paper without size cannot be fitted: the zoom stays.
    TQRPrinter empty;
    // Fitting divides the control's size by the paper's, so a zero measure has to be caught before
    // the division.
    empty.SetPaperSize(TQRPaperSize::Custom);
    empty.SetPaperWidth(0);
    empty.SetPaperLength(0);
    preview.SetQRPrinter(&empty);
    preview.ZoomToFit();
    preview.ZoomToWidth();
    EXPECT_EQ(preview.Zoom(), 100);
}

TEST(PreviewControl, FitsAnA4PageIntoItsArea)
{
    A4Device a4;
    TQRPreview preview(nullptr);
    preview.SetBounds(0, 0, 754, 607);
    preview.SetQRPrinter(&a4.device);
    ASSERT_EQ(a4.device.XSize(a4.device.PaperWidthValue()), 794);
    ASSERT_EQ(a4.device.YSize(a4.device.PaperLengthValue()), 1123);
    preview.ZoomToFit();
    // The zoom is the smaller of Round(754 / 794 x 95) = 90 and Round(607 / 1123 x 95) = 51. At 51
    // percent the sheet is 405 x 572 pixels, with the frame 409 x 576, centred at (754 - 409) / 2
    // = 172 and (607 - 576) / 2 = 15.
    EXPECT_EQ(preview.Zoom(), 51);
    EXPECT_EQ(preview.ZoomState(), qrZoomToFit);
    EXPECT_EQ(preview.PreviewImage()->BoundsRect(), Bounds(172, 15, 409, 576));
    preview.ZoomToWidth();
    // Fitting to the width looks at the width alone and uses 90 instead of 95: Round(754 / 794 x
    // 90) = 85.
    EXPECT_EQ(preview.Zoom(), 85);
    EXPECT_EQ(preview.ZoomState(), qrZoomToWidth);
    // Taller than the area: at the top, still centred across.
    EXPECT_EQ(preview.PreviewImage()->Top(), 0);
    EXPECT_EQ(preview.PreviewImage()->Width(), a4.device.XSize(2100.0L * 85 / 100) + 4);
    EXPECT_EQ(preview.PreviewImage()->Left(), (754 - preview.PreviewImage()->Width()) / 2);
}

TEST(PreviewControl, FittedZoomsFollowTheSizeAndFixedOnesStay)
{
    A4Device a4;
    TQRPreview preview(nullptr);
    preview.SetBounds(0, 0, 754, 607);
    preview.SetQRPrinter(&a4.device);
    preview.ZoomToFit();
    preview.SetBounds(0, 0, 754, 1214);
    EXPECT_EQ(preview.Zoom(), 90);  // min(Round(754 / 794 x 95), Round(1214 / 1123 x 95))
    EXPECT_EQ(preview.ZoomState(), qrZoomToFit);
    preview.ZoomToWidth();
    preview.SetBounds(0, 0, 377, 1214);
    EXPECT_EQ(preview.Zoom(), 43);  // Round(377 / 794 x 90)
    EXPECT_EQ(preview.ZoomState(), qrZoomToWidth);
    preview.SetZoom(70);
    // At 70 percent the image is 560 x 790 including its frame, so it moves to (470, 355) while
    // its size stays the same.
    preview.SetBounds(0, 0, 1500, 1500);
    EXPECT_EQ(preview.Zoom(), 70);
    EXPECT_EQ(preview.ZoomState(), qrZoomOther);
    // The fixed zoom's page is centred again in the larger area.
    const TQRPreviewImage* image = preview.PreviewImage();
    EXPECT_EQ(image->Left(), (1500 - image->Width()) / 2);
    EXPECT_EQ(image->Top(), (1500 - image->Height()) / 2);
}

TEST(PreviewControl, ShowsOnlyPagesTheDeviceHas)
{
    A4Device a4(3);
    TQRPreview preview(nullptr);
    // Without a device there is no page 2, so the number stays at 1 instead of being remembered
    // for a device bound later.
    preview.SetPageNumber(2);
    EXPECT_EQ(preview.PageNumber(), 1) << "no device";
    preview.SetQRPrinter(&a4.device);
    ASSERT_TRUE(preview.PreviewImage()->ImageOK());
    EXPECT_EQ(markOf(*preview.PreviewImage()->Metafile()), 1);
    // At 300 percent the page is far larger than the control's 250 x 250, which gives the scroll
    // bars a range in which 200 and 300 are valid positions.
    preview.SetZoom(300);
    preview.HorzScrollBar()->SetPosition(200);
    preview.VertScrollBar()->SetPosition(300);
    ASSERT_EQ(preview.VertScrollBar()->Position(), 300);
    // A refused number must leave the view alone too, so the scroll position is checked along with
    // the page. An accepted one, such as 3 below, scrolls back to the top left.
    for (int n : {0, -1, 4}) {
        preview.SetPageNumber(n);
        EXPECT_EQ(preview.PageNumber(), 1) << n;
        EXPECT_EQ(preview.VertScrollBar()->Position(), 300) << n;
    }
    preview.SetPageNumber(3);
    EXPECT_EQ(preview.PageNumber(), 3);
    EXPECT_EQ(markOf(*preview.PreviewImage()->Metafile()), 3);
    EXPECT_EQ(preview.HorzScrollBar()->Position(), 0);
    EXPECT_EQ(preview.VertScrollBar()->Position(), 0);

    // Another device's page is never shown for this one's: a device without pages shows none.
    preview.SetPageNumber(1);
    A4Device empty(0);
    preview.SetQRPrinter(&empty.device);
    EXPECT_FALSE(preview.PreviewImage()->ImageOK());
    EXPECT_EQ(preview.PreviewImage()->PageNumber(), 1);
    // The device called empty is declared after the preview and so is destroyed before it.
    // Unbinding here keeps the two from being torn down while still connected.
    preview.SetQRPrinter(nullptr);
}

TEST(PreviewControl, FollowsARunThroughTheDevicesMessages)
{
    ScopedFakePrinters none;
    TRororAvu report;
    report.PrevInitialZoom = qrZoomToWidth;
    TQRPrinter device(&report);
    TQRPreview preview(nullptr);
    preview.SetBounds(0, 0, 400, 300);
    // The device's notices arrive as posted messages, so the control gets its window handle before
    // the run starts.
    preview.HandleNeeded();
    std::vector<int> available;
    std::vector<std::pair<TObject*, int>> progress;
    preview.OnPageAvailable = [&](TObject* sender, int pages) {
        EXPECT_EQ(sender, &preview);
        available.push_back(pages);
    };
    preview.OnProgressUpdate = [&](TObject* sender, int percent) { progress.push_back({sender, percent}); };

    device.BeginDoc();
    device.NewPage();
    DrawPageMark(device.GetCanvas(), 1);
    // The control is bound in the middle of page 1. That page is not stored yet, so there is
    // nothing to show, and the report's initial zoom waits for the first available page.
    preview.SetQRPrinter(&device);
    EXPECT_EQ(device.Client(), &preview);
    EXPECT_TRUE(device.ShowingPreview());
    EXPECT_FALSE(preview.PreviewImage()->ImageOK()) << "page 1 is still being drawn";
    EXPECT_EQ(preview.ZoomState(), qrZoomOther);

    device.SetProgress(37);
    device.NewPage();  // page 1 is stored
    DrawPageMark(device.GetCanvas(), 2);
    // Progress and page notices are queued while the run draws, and the callbacks run here. The
    // expectations below would fail without this call.
    ProcessPendingMessages();
    EXPECT_EQ(progress, (std::vector<std::pair<TObject*, int>>{{&preview, 37}}));
    EXPECT_EQ(available, std::vector<int>{1});
    ASSERT_TRUE(preview.PreviewImage()->ImageOK()) << "loaded when it became available";
    EXPECT_EQ(markOf(*preview.PreviewImage()->Metafile()), 1);
    EXPECT_EQ(preview.ZoomState(), qrZoomToWidth) << "the report's initial zoom";
    // Fitting to the width gives Round(400 / 794 x 90) = 45.
    EXPECT_EQ(preview.Zoom(), QRRound(400.0L / 794 * 90));

    // The pointer is kept to compare identity: reloading page 1 on a later notice would put
    // another metafile in its place even though the picture looked the same.
    const TMetafile* shown = preview.PreviewImage()->Metafile();
    device.NewPage();
    device.NewPage();  // pages 2 and 3 stored
    device.EndDoc();   // page 4
    ProcessPendingMessages();
    EXPECT_EQ(available, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(preview.PreviewImage()->Metafile(), shown) << "page 1 is not loaded again";
    EXPECT_EQ(preview.PageNumber(), 1);
    preview.SetQRPrinter(nullptr);
    EXPECT_EQ(device.Client(), nullptr);
    EXPECT_FALSE(device.ShowingPreview());
}

TEST(PreviewControl, LetsGoOfADeviceFreedWhileBoundAndTellsADeviceItLeaves)
{
    A4Device other(2);
    TQRPreview preview(nullptr);
    preview.SetBounds(0, 0, 300, 300);
    auto device = std::make_unique<TQRPrinter>();
    prepareHalves(*device, 2);
    preview.SetQRPrinter(device.get());
    ASSERT_TRUE(preview.PreviewImage()->ImageOK());
    // The device is destroyed while the control and its image still point to it. Both pointers
    // have to be cleared by then, because the calls that follow would otherwise use a dead object.
    device.reset();
    EXPECT_EQ(preview.QRPrinter(), nullptr);
    EXPECT_EQ(preview.PreviewImage()->QRPrinter(), nullptr);
    EXPECT_FALSE(preview.PreviewImage()->ImageOK());
    preview.SetPageNumber(2);
    preview.ZoomToFit();
    preview.UpdateImage();
    // The control is 300 x 300 and the Letter sheet 215.9 x 279.4, so the height decides:
    // Round(300 / 279.4 x 95) = 102, against 132 for the width.
    EXPECT_EQ(preview.Zoom(), QRRound(300 / 279.4L * 95)) << "the Letter sheet stands in";

    // Moving to another device, and the control going first, both release the device.
    auto first = std::make_unique<TQRPrinter>();
    preview.SetQRPrinter(first.get());
    preview.SetQRPrinter(&other.device);
    EXPECT_EQ(first->Client(), nullptr);
    EXPECT_FALSE(first->ShowingPreview());
    EXPECT_EQ(other.device.Client(), &preview);
    {
        // The inner block ends the control's life while the device lives on, so it is the
        // control's destructor that has to release the device.
        TQRPreview second(nullptr);
        second.SetQRPrinter(first.get());
        EXPECT_TRUE(first->ShowingPreview());
    }
    EXPECT_EQ(first->Client(), nullptr);
    EXPECT_FALSE(first->ShowingPreview());
}

namespace {

// A window whose description holds a preview control with its events bound to the window.
class PreviewWindowOfTheTest : public TForm {
public:
    PreviewWindowOfTheTest() : TForm(nullptr)
    {
        // The names registered here are the ones the form description assigns to the events, so
        // they have to match its text exactly and be registered before the description is read.
        RegisterHandler("PreviewPageAvailable", &PreviewWindowOfTheTest::PreviewPageAvailable);
        RegisterHandler("PreviewProgress", &PreviewWindowOfTheTest::PreviewProgress);
        RegisterHandler("PreviewLink", &PreviewWindowOfTheTest::PreviewLink);
    }
    // All three handlers write to one list, which also records their order. Page counts stay
    // positive, percentages are negated and a link adds 1000, so an event bound to the wrong
    // handler gives a different list.
    void PreviewPageAvailable(TObject*, int pages) { seen.push_back(pages); }
    void PreviewProgress(TObject*, int percent) { seen.push_back(-percent); }
    void PreviewLink(TObject*, TQRHyperlinkEventType, const UnicodeString&, bool&) { seen.push_back(1000); }
    std::vector<int> seen;
};

} // namespace

TEST(PreviewControl, IsReadFromFormDescriptions)
{
    PreviewWindowOfTheTest form;
    ReadFormText(&form,
                 QStringLiteral("object W: TForm\n"
                                "  object Preview: TQRPreview\n"
                                "    Left = 8\n    Top = 4\n    Width = 300\n    Height = 200\n"
                                "    Zoom = 40\n"
                                "    PageNumber = 1\n"
                                "    OnPageAvailable = PreviewPageAvailable\n"
                                "    OnProgressUpdate = PreviewProgress\n"
                                "    OnHyperlink = PreviewLink\n"
                                "  end\n"
                                "end\n"),
                 QStringLiteral("preview.form"));
    auto* preview = dynamic_cast<TQRPreview*>(form.FindComponent(QStringLiteral("Preview")));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->BoundsRect(), Bounds(8, 4, 300, 200));
    EXPECT_EQ(preview->Zoom(), 40);
    // Perform hands the message to the control directly, so neither a device nor a pass through
    // the message queue is needed.
    preview->Perform(CM_QRPAGEAVAILABLE, 2, 0);
    preview->Perform(CM_QRPROGRESSUPDATE, 55, 0);
    preview->PreviewImage()->SetIsLink(true);
    EXPECT_EQ(form.seen, (std::vector<int>{2, -55, 1000}));
}

namespace {

// The widget under a point of a window and the point in its coordinates.
std::pair<QWidget*, QPoint> widgetAt(QWidget* window, QPoint p)
{
    // childAt returns null where no child covers the point, and the window itself is then the
    // target. A simulated click goes to the widget it is given, so that widget and a point in its
    // own coordinates are both needed.
    QWidget* child = window->childAt(p);
    return child ? std::pair{child, child->mapFrom(window, p)} : std::pair{window, p};
}

} // namespace

TEST(PreviewControl, ShowsThePageFittedOnScreenAndHandsMouseEventsOnInPageCoordinates)
{
    A4Device a4(2);
    TQRPreview preview(nullptr);
    preview.SetBounds(0, 0, 300, 400);
    std::vector<std::tuple<TObject*, int, int>> downs;
    int clicks = 0;
    preview.OnMouseDown = [&](TObject* sender, TMouseButton, TShiftState, int x, int y) {
        downs.push_back({sender, x, y});
    };
    preview.OnClick = [&](TObject*) { ++clicks; };
    preview.SetQRPrinter(&a4.device);
    preview.ZoomToFit();
    QWidget* window = preview.Widget();
    window->show();
    // Zoom min(Round(300 / 794 x 95), Round(400 / 1123 x 95)) = 34: the image is 274 x 386,
    // centred at (13, 7) in the client area, which starts inside the two-pixel frame.
    ASSERT_EQ(preview.Zoom(), 34);
    // The centring uses the control's full size, not its client area: (300 - 274) / 2 = 13, where
    // the client width of 296 would give 11.
    ASSERT_EQ(preview.PreviewImage()->BoundsRect(), Bounds(13, 7, 274, 386));
    ASSERT_EQ(preview.ClientWidth(), 296);
    const QImage shown = window->grab().toImage();
    // The grabbed picture includes the control's two-pixel frame, so the image's origin lies that
    // much further in than its Left and Top say.
    const int ox = 2 + 13;
    const int oy = 2 + 7;
    // The background colour is sampled from beside the page rather than fixed, since it may depend
    // on the widget style. It must differ from red and black for the later comparisons to mean
    // anything.
    const QRgb background = shown.pixel(ox - 5, oy + 100);
    EXPECT_NE(background, red);
    EXPECT_NE(background, black);
    // The offsets follow from the image's 274 x 386 size: the last two columns, 272 and 273, and
    // rows, 384 and 385, are shadow, and the border lies just before them at 271 and 383.
    expectPixels(shown,
                 {{ox, oy + 100, black, "left border"},
                  {ox + 271, oy + 100, black, "right border"},
                  {ox + 100, oy + 383, black, "bottom border"},
                  {ox + 272, oy + 100, black, "right shadow"},
                  {ox + 100, oy + 385, black, "bottom shadow"},
                  {ox + 50, oy + 100, red, "page's left half"},
                  {ox + 200, oy + 300, blue, "page's right half"},
                  {ox + 273, oy + 1, background, "beside the shadow's start"},
                  {ox + 280, oy + 100, background, "right of the page"}},
                 "shown");

    // The click lands 20 columns and 30 rows into the image. The handler is set on the preview,
    // yet it has to receive the image as sender and exactly these coordinates, without the offset
    // of the frame or the centring.
    const auto [target, at] = widgetAt(window, QPoint(ox + 20, oy + 30));
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(std::get<0>(downs[0]), preview.PreviewImage());
    EXPECT_EQ(std::get<1>(downs[0]), 20);
    EXPECT_EQ(std::get<2>(downs[0]), 30);
    EXPECT_EQ(clicks, 1);

    // Another page replaces the picture at once.
    preview.SetPageNumber(2);
    EXPECT_EQ(markOf(*preview.PreviewImage()->Metafile()), 2);
    const QImage second = window->grab().toImage();
    // Both pages have the same halves and differ in their marks alone, so unequal pictures prove
    // that the new page was really painted on screen and not just loaded.
    EXPECT_NE(second, shown);
    EXPECT_EQ(second.pixel(ox + 50, oy + 100), red);
}
