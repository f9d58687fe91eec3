#include "DeviceTestSupport.h"

#include "common/TestSupport.h"

#include "platform/gui/FormReader.h"
#include "platform/gui/Forms.h"
#include "platform/gui/PostedMessages.h"
#include "platform/win/ShellOpen.h"
#include "report/QRHyperlink.h"
#include "report/QRPreviewImage.h"
#include "report/QRUnits.h"
#include "report/RororAvu.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QRgb grey = qRgb(128, 128, 128);
const QRgb black = qRgb(0, 0, 0);
const QRgb white = qRgb(255, 255, 255);
const QRgb red = qRgb(255, 0, 0);
const QRgb blue = qRgb(0, 0, 255);

// Stored pages whose left half is red and right half blue, so any scaling shows.
void prepareHalves(TQRPrinter& device, int pages)
{
    device.BeginDoc();
    for (int n = 1; n <= pages; ++n) {
        device.NewPage();
        TCanvas* canvas = device.GetCanvas();
        const int w = device.XSize(device.PaperWidthValue());
        const int h = device.YSize(device.PaperLengthValue());
        canvas->Brush()->SetColor(clRed);
        canvas->FillRect(Rect(0, 0, w / 2, h));
        canvas->Brush()->SetColor(clBlue);
        canvas->FillRect(Rect(w / 2, 0, w, h));
        DrawPageMark(canvas, n);
    }
    device.EndDoc();
}

// The page a stored page is, by the black mark DrawPageMark left on it (0: none).
int markOf(const TMetafile& page)
{
    const QImage image = PlayPage(page);
    for (int n = 1; 40 * n + 10 < image.height(); ++n) {
        if (image.pixel(50, 40 * n + 10) == qRgb(0, 0, 0))
            return n;
    }
    return 0;
}

// PaintPageToCanvas onto a grey 140 x 200 picture with R = (10, 20)-(120, 180).
QImage paintOnGrey(const TMetafile* page, bool frame)
{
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
    expectPixels(image,
                 {{11, 21, white, "sheet top-left"},
                  {116, 176, white, "sheet bottom-right"},
                  {60, 100, white, "sheet middle"},
                  {118, 21, grey, "above the right shadow"},
                  {11, 178, grey, "left of the bottom shadow"}},
                 "frame");
}

TEST(PaintPage, APageIsStretchedOntoTheRectangleAndClippedWhileDrawingThumbnails)
{
    ScopedFakePrinters none;
    TQRPrinter device;
    prepareHalves(device, 1);
    const auto page = device.GetPage(1);
    ASSERT_TRUE(page);
    for (bool thumb : {false, true}) {
        ThumbDrawing = thumb;
        const QImage image = paintOnGrey(page.get(), false);
        ThumbDrawing = false;
        const char* context = thumb ? "thumbnail" : "page";
        expectPixels(image, frameCases, context);
        // The page covers R: its halves meet at column 65 (110 / 2 from 10).
        expectPixels(image, {{20, 100, red, "left half"}, {63, 100, red, "left half's end"},
                             {66, 100, blue, "right half"}, {110, 170, blue, "right half"}},
                     context);
        // Only the corners outside the sheet that neither border nor shadow covers tell the
        // clip: the page reaches them unless a thumbnail is drawn.
        expectPixels(image, {{118, 21, thumb ? grey : blue, "above the right shadow"},
                             {11, 178, thumb ? grey : red, "left of the bottom shadow"}},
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
    canvas.IntersectClipRect(Rect(0, 0, 140, 100));
    ThumbDrawing = true;
    PaintPageToCanvas(page.get(), &canvas, Rect(10, 20, 120, 180), true);
    ThumbDrawing = false;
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
    image.SetPageNumber(2);
    EXPECT_FALSE(image.ImageOK()) << "no device, no page";
    image.SetQRPrinter(&device);
    image.SetPageNumber(2);
    ASSERT_TRUE(image.ImageOK());
    EXPECT_EQ(markOf(*image.Metafile()), 2);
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
    image.SetLastLink(QStringLiteral("EXT:https://example.org"));
    image.SetIsLink(false);
    image.SetIsLink(true);
    image.SetIsLink(true);
    image.SetIsLink(false);
    ASSERT_EQ(seen.size(), 2u) << "only changes are told";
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
        saved_ = QRHyperlinkSources();
        QRHyperlinkSources().clear();
    }
    void TearDown() override { QRHyperlinkSources() = saved_; }
    // Registers a source that records what it is handed as "signature=parameters".
    void addSource(const UnicodeString& signature)
    {
        RegisterHyperlinkSource(signature, [this, signature](TObject* sender, const UnicodeString& parameters) {
            EXPECT_EQ(sender, &device);
            handed.push_back(signature + u'=' + parameters);
        });
    }

    TQRPrinter device;
    std::vector<UnicodeString> opened;
    std::vector<UnicodeString> handed;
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
        opened.clear();
        handed.clear();
        PerformHyperlink(&device, QString::fromUtf8(c.link));
        EXPECT_EQ(opened, c.opened) << c.link;
        EXPECT_EQ(handed, c.handed) << c.link;
    }
}

TEST_F(HyperlinkTest, UnregisteringRemovesTheFirstSourceWithThatSignatureOnly)
{
    addSource(QStringLiteral("a"));
    addSource(QStringLiteral("A"));
    addSource(QStringLiteral("a"));
    UnregisterHyperlinkSource(QStringLiteral("a"));
    ASSERT_EQ(QRHyperlinkSources().size(), 2u);
    EXPECT_EQ(QRHyperlinkSources()[0].Signature, QStringLiteral("A"));
    EXPECT_EQ(QRHyperlinkSources()[1].Signature, QStringLiteral("a"));
    UnregisterHyperlinkSource(QStringLiteral("b"));
    EXPECT_EQ(QRHyperlinkSources().size(), 2u);
}

