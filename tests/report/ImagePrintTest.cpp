// The image controls on devices of 96 and 300 dots per inch: pictures at their natural size,
// centred and clipped or stretched, page links, failures that leave no clip behind, a stamp
// larger than its box on a stored page, the data-set image over an in-memory data set, the
// hand-over to export filters, and the design face.
#include "DeviceTestSupport.h"
#include "RecordingCanvas.h"
#include "ReportOnDevice.h"

#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/MetafileCanvas.h"
#include "platform/gui/Forms.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRShape.h"
#include "report/controls/QRWebFrames.h"
#include "report/core/QRController.h"
#include "report/core/QRExportServices.h"
#include "report/core/QRPageInfo.h"
#include "report/expr/QRDataSet.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The report on a device of 96 or 300 dots per inch, at a zoom in percent.
struct ImageOnDevice : ReportOnDevice {
    explicit ImageOnDevice(int dpi, int zoom = 100) : ReportOnDevice(dpi, zoom) {}
    // A control of the class on the band, at left 10 mm, top 5 mm, 50 x 30 mm unless told.
    template <class T>
    T* Add(const char* name, Extended left = 10, Extended top = 5, Extended width = 50, Extended height = 30)
    {
        return Place(Make<T>(name), left, top, width, height);
    }
};

TBitmap Stamp(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    TBitmap bitmap;
    bitmap.SetImage(image);
    return bitmap;
}

} // namespace

TEST(ImagePrint, NaturalSizeCentredAndClippedOrStretched)
{
    // The control: left 10 mm, top 5 mm, 50 x 30 mm, so 100, 50, 600 and 350 in 0.1 mm, and
    // 500 x 300 for XSize and YSize. A 300 x 200 bitmap is 793.75 x 529.17 in 0.1 mm at 96 pixels
    // per inch, so 300 x 200 device pixels at 96 dpi and 937.5 x 625 (938 x 625, half to even) at
    // 300 dpi. Centring moves it by (189 - 300) div 2 = -55 and (113 - 200) div 2 = -43 at 96 dpi,
    // by (591 - 938) div 2 = -173 and (354 - 625) div 2 = -135 at 300 dpi (truncating toward 0).
    const struct {
        int dpi;
        bool center, stretch;
        QStringList log;
        TRect item;
    } cases[] = {
        {96, false, false, {"clip 38,19,227,132", "image 38,19,338,219", "unclip"}, Rect(38, 19, 338, 219)},
        {96, true, false, {"clip 38,19,227,132", "image -17,-24,283,176", "unclip"}, Rect(-17, -24, 283, 176)},
        {96, true, true, {"image 38,19,227,132"}, Rect(38, 19, 227, 132)},
        {300, false, false, {"clip 118,59,709,413", "image 118,59,1056,684", "unclip"}, Rect(118, 59, 1056, 684)},
        {300, true, false, {"clip 118,59,709,413", "image -55,-76,883,549", "unclip"}, Rect(-55, -76, 883, 549)},
        {300, false, true, {"image 118,59,709,413"}, Rect(118, 59, 709, 413)},
    };
    for (const auto& c : cases) {
        ImageOnDevice r(c.dpi);
        auto* image = r.Add<TQRImage>("Stamp");
        const TBitmap stamp = Stamp(300, 200, Qt::red);
        image->Picture()->Assign(&stamp);
        image->SetCenter(c.center);
        image->SetStretch(c.stretch);
        image->ActiveInPreview = true;
        r.report->UsePreviewLinks = true;
        r.Start();
        r.report->InitialisePageLinks();
        ExportingRecordnumber = 7;
        image->Print(0, 0);
        ExportingRecordnumber = 0;
        EXPECT_EQ(r.canvas.log, c.log) << c.dpi << " centre " << c.center << " stretch " << c.stretch;
        // The page link holds the picture's rectangle in device pixels.
        ASSERT_EQ(r.report->CurrentLinkPage()->ItemCount(), 1);
        const TPageItemRec* item = r.report->CurrentLinkPage()->getItemRec(0);
        EXPECT_EQ(item->controlname, QStringLiteral("Stamp"));
        EXPECT_EQ(item->controlclass, QStringLiteral("TQRImage"));
        EXPECT_EQ(item->recordnumber, 7);
        EXPECT_TRUE(item->textcontent.isEmpty());
        EXPECT_EQ(Rect(int(item->left), int(item->top), int(item->left + item->width), int(item->top + item->height)),
                  c.item)
            << c.dpi;
    }
}

// A descendant of the image control prints through it and its page item names its own class.
TEST(ImagePrint, APageItemNamesTheImagesOwnClass)
{
    ImageOnDevice r(96);
    auto* image = r.Add<TQRWebImage>("Logo");
    const TBitmap stamp = Stamp(30, 20, Qt::blue);
    image->Picture()->Assign(&stamp);
    image->ActiveInPreview = true;
    r.report->UsePreviewLinks = true;
    r.Start(false);
    r.report->InitialisePageLinks();
    image->Print(0, 0);
    ASSERT_EQ(r.report->CurrentLinkPage()->ItemCount(), 1);
    EXPECT_EQ(r.report->CurrentLinkPage()->getItemRec(0)->controlclass, QStringLiteral("TQRWebImage"));
}

TEST(ImagePrint, AMetafileIsReplayedNotRasterised)
{
    TMetafile page;
    page.SetWidth(40);
    page.SetHeight(20);
    {
        TMetafileCanvas recorder(&page);
        recorder.Brush()->SetColor(clBlack);
        recorder.FillRect({0, 0, 20, 20});
    }
    ImageOnDevice r(300);
    auto* image = r.Add<TQRImage>("Page");
    image->Picture()->Assign(&page);
    image->SetStretch(true);
    r.Start();
    image->Print(0, 0);
    // The page's own fill, mapped from the control's corner (118, 59): drawing calls, no raster.
    EXPECT_TRUE(r.canvas.log.filter(QStringLiteral("image ")).isEmpty());
    EXPECT_EQ(r.canvas.log.filter(QStringLiteral("shape0 118,59,")).size(), 1) << r.canvas.log.join(u'|').toStdString();
}

namespace {

// A device canvas that fails when a picture is drawn, as one out of memory would.
class FailingPictures : public TCanvasRecorder {
public:
    QStringList log;

private:
    void RecordLine(const TCanvas&, TPoint, TPoint) override { log << "line"; }
    void RecordPoly(const TCanvas&, const std::vector<TPoint>&, bool) override { log << "poly"; }
    void RecordShape(const TCanvas&, int, const TRect&, int, int) override { log << "shape"; }
    void RecordFill(const TCanvas&, const TRect&) override { log << "fill"; }
    void RecordText(const TCanvas&, int, int, const UnicodeString&, const TRect*) override { log << "text"; }
    void RecordImage(const TCanvas&, const TRect&, const QImage&) override
    {
        throw EInvalidGraphic(QStringLiteral("Out of memory"));
    }
    void RecordClip(const TCanvas&, const TRect* r) override { log << (r ? "clip" : "unclip"); }
    void RecordSaveState(const TCanvas&) override {}
    void RecordRestoreState(const TCanvas&) override {}
};

} // namespace

TEST(ImagePrint, APictureThatCannotBeDrawnLeavesNoClipAndTheBandGoesOn)
{
    ImageOnDevice r(96);
    auto* image = r.Add<TQRImage>("Stamp");
    const TBitmap stamp = Stamp(30, 20, Qt::red);
    image->Picture()->Assign(&stamp);
    image->Frame()->SetDrawLeft(true);
    auto* db = r.Add<TQRDBImage>("Photo");
    auto* items = new TQRMemDataSet(QStringLiteral("Items"), &r.form);
    items->AddField(QStringLiteral("Photo"), fcGraphic);
    items->AppendRecord({QByteArray("BM not a bitmap")});
    db->SetDataSet(items);
    db->SetDataField(QStringLiteral("Photo"));
    db->SetStretch(true);
    auto* after = r.Add<TQRShape>("After");
    r.Start(false);
    TCanvas* canvas = r.report->QRPrinter()->GetCanvas();
    FailingPictures failing;
    TCanvasRecorder* own = canvas->Recorder();
    canvas->SetRecorder(&failing);
    EXPECT_NO_THROW(image->Print(0, 0));
    EXPECT_NO_THROW(db->Print(0, 0));
    after->Print(0, 0);
    canvas->SetRecorder(own);
    // The clip goes again, the frame is drawn over the place, the broken record fills the
    // stretched rectangle with the control's colour, and the next control prints.
    EXPECT_EQ(failing.log, QStringList({"clip", "unclip", "fill", "fill", "shape"}));
}

TEST(ImageStamp, ACentredStampLargerThanItsBoxStaysInsideIt)
{
    ImageOnDevice r(96);
    // A box of 30 x 20 mm at (10, 5) mm: device pixels 38..150 x 19..93. The 300 x 200 stamp is
    // centred by (113 - 300) div 2 = -93 and (76 - 200) div 2 = -62, so its middle column 150
    // falls on x = 38 - 93 + 150 = 95.
    auto* image = r.Add<TQRImage>("Stamp", 10, 5, 30, 20);
    TBitmap stamp = Stamp(300, 200, Qt::red);
    for (int y = 0; y < 200; ++y)
        stamp.MutableImage().setPixelColor(150, y, Qt::black);
    image->Picture()->Assign(&stamp);
    image->SetCenter(true);
    // A shape printed after the image, wholly outside its box, is not clipped away.
    auto* line = r.Add<TQRShape>("Below", 10, 40, 30, 1);
    line->SetShape(qrsHorLine);
    r.Start(false);
    image->Print(0, 0);
    line->Print(0, 0);
    TQRPrinter* device = r.report->QRPrinter();
    r.report->EndRun();
    r.started = false;
    const std::unique_ptr<TMetafile> page = device->GetPage(1);
    ASSERT_TRUE(page);
    const QImage played = PlayPage(*page);
    const auto red = [&](int x, int y) { return played.pixel(x, y) == qRgb(255, 0, 0); };
    const auto white = [&](int x, int y) { return played.pixel(x, y) == qRgb(255, 255, 255); };
    for (const QPoint& p : {QPoint(38, 19), QPoint(150, 19), QPoint(38, 93), QPoint(150, 93), QPoint(94, 50)})
        EXPECT_TRUE(red(p.x(), p.y())) << p.x() << "," << p.y();
    EXPECT_TRUE(IsDark(played, 95, 50));
    EXPECT_TRUE(IsDark(played, 95, 19));
    for (const QPoint& p : {QPoint(37, 50), QPoint(151, 50), QPoint(95, 18), QPoint(95, 94), QPoint(0, 0), QPoint(200, 150)})
        EXPECT_TRUE(white(p.x(), p.y())) << p.x() << "," << p.y();
    // The line at 40.5 mm (153 pixels) from 10 to 40 mm.
    EXPECT_TRUE(IsDark(played, 100, 153));
}

namespace {

// An HTML document filter as report/export makes one: it also logs the image addresses.
class HtmlFilter : public RecordingFilter, public IQRHTMLDocumentFilter {
public:
    void acceptHTMLTag(const UnicodeString&, int) override {}
    void acceptImageURL(TControl* control, int x, int y) override
    {
        const auto* image = dynamic_cast<TQRHTMLImage*>(control);
        log << QStringLiteral("url %1 %2,%3 %4").arg(control->Name()).arg(x).arg(y).arg(image ? image->ImageURL() : QString());
    }
    void EnableJavascript(TComponent*) override {}
};

// A filter whose hand-overs also go into another log, to see them in order with the drawing.
class OrderFilter : public RecordingFilter {
public:
    explicit OrderFilter(QStringList* shared) : shared_(shared) {}
    void AcceptGraphic(Extended x, Extended y, TControl* control) override
    {
        RecordingFilter::AcceptGraphic(x, y, control);
        *shared_ << log.last();
    }

private:
    QStringList* shared_;
};

} // namespace

TEST(ImageExport, ImagesHandThemselvesOverAndAnHTMLImageOnlyToAnHTMLFilter)
{
    ImageOnDevice r(96);
    auto* image = r.Add<TQRImage>("Stamp");
    const TBitmap stamp = Stamp(40, 20, Qt::red);
    image->Picture()->Assign(&stamp);
    image->SetStretch(true);
    auto* db = r.Add<TQRDBImage>("Photo");
    auto* items = new TQRMemDataSet(QStringLiteral("Items"), &r.form);
    items->AddField(QStringLiteral("Photo"), fcGraphic);
    items->AppendRecord({stamp.SaveToBytes()});
    db->SetDataSet(items);
    db->SetDataField(QStringLiteral("Photo"));
    db->SetStretch(true);
    auto* html = r.Add<TQRHTMLImage>("Logo");
    html->SetImageURL(QStringLiteral("img/logo.png"));
    r.Start();

    // On paper the HTML image prints nothing.
    html->Print(100, 250);
    EXPECT_TRUE(r.canvas.log.isEmpty());

    // The picture is drawn on every pass, an export's too: the image hands itself over first,
    // the data-set image after drawing.
    OrderFilter filter(&r.canvas.log);
    r.report->ExportTo(&filter);
    image->Print(0, 0);
    db->Print(0, 0);
    html->Print(100, 250);
    EXPECT_EQ(r.canvas.log, QStringList({"graphic 38,19 image 189x113", "image 38,19,227,132", "image 38,19,227,132",
                                         "graphic 38,19 dbimage 189x113"}));

    // An HTML document filter gets the band's offsets and the address, and no drawing.
    HtmlFilter htmlFilter;
    r.report->ExportTo(&htmlFilter);
    r.canvas.log.clear();
    html->Print(100, 250);
    r.report->ExportTo(nullptr);
    EXPECT_EQ(htmlFilter.log, QStringList({"url Logo 100,250 img/logo.png"}));
    EXPECT_TRUE(r.canvas.log.isEmpty());
}

TEST(ImageDB, PicturesFromABlobField)
{
    // Records: a 40 x 20 BMP, a 24 x 12 JPEG, no picture, bytes that are no picture.
    const TBitmap bmp = Stamp(40, 20, Qt::red);
    TJPEGImage jpeg;
    const TBitmap small = Stamp(24, 12, Qt::blue);
    jpeg.Assign(&small);
    const QByteArray records[] = {bmp.SaveToBytes(), jpeg.SaveToBytes(), QByteArray(), QByteArray("no picture")};
    // The control (10, 5, 50 x 30 mm) at 96 dpi: 38,19,227,132, 189 x 113 pixels. Centred, the
    // BMP moves by (189 - 40) div 2 = 74, (113 - 20) div 2 = 46; the JPEG by 82 and 50.
    const struct {
        bool stretch;
        QStringList logs[4];
    } cases[] = {
        {false,
         {{"clip 38,19,227,132", "image 112,65,152,85", "unclip"},
          {"clip 38,19,227,132", "image 120,69,144,81", "unclip"},
          {},
          {}}},
        {true,
         {{"image 38,19,227,132"},
          {"image 38,19,227,132"},
          {"fill 38,19,227,132 #ffff00"},
          {"fill 38,19,227,132 #ffff00"}}},
    };
    for (const auto& c : cases) {
        ImageOnDevice r(96);
        auto* items = new TQRMemDataSet(QStringLiteral("Items"), &r.form);
        items->AddField(QStringLiteral("Name"), fcString);
        items->AddField(QStringLiteral("Photo"), fcGraphic);
        for (const QByteArray& bytes : records)
            items->AppendRecord({QStringLiteral("x"), bytes.isNull() ? QVariant() : QVariant(bytes)});
        auto* db = r.Add<TQRDBImage>("Photo");
        db->SetColor(clAqua);
        db->SetDataSet(items);
        db->SetDataField(QStringLiteral("photo"));
        db->SetStretch(c.stretch);
        auto* missing = r.Add<TQRDBImage>("Missing");
        missing->SetDataSet(items);
        missing->SetDataField(QStringLiteral("Picture"));
        r.Start();
        ASSERT_NE(db->Field(), nullptr);
        EXPECT_EQ(missing->Field(), nullptr);
        for (int i = 0; i < 4; ++i) {
            items->SetRecNo(i);
            r.canvas.log.clear();
            db->Print(0, 0);
            missing->Print(0, 0);
            EXPECT_EQ(r.canvas.log, c.logs[i]) << "stretch " << c.stretch << " record " << i;
        }
    }
}

TEST(ImageDB, HeightLoadingAndTheDataSetGoing)
{
    const TBitmap tall = Stamp(40, 90, Qt::red);
    const TBitmap other = Stamp(10, 10, Qt::blue);
    for (int zoom : {100, 200}) {
        ImageOnDevice r(96, zoom);
        auto* items = new TQRMemDataSet(QStringLiteral("Items"), &r.form);
        items->AddField(QStringLiteral("Photo"), fcBlob);
        items->AppendRecord({tall.SaveToBytes()});
        items->AppendRecord({other.SaveToBytes()});
        items->AppendRecord({QByteArray("no picture")});
        auto* db = r.Add<TQRDBImage>("Photo");
        db->SetDataSet(items);
        db->SetDataField(QStringLiteral("Photo"));
        auto* missing = r.Add<TQRDBImage>("Missing");
        missing->SetDataSet(items);
        missing->SetDataField(QStringLiteral("Nothing"));
        r.Start();
        // The picture's 90 pixels are screen pixels; the control's are at the zoom.
        Extended h = -1;
        db->GetExpandedHeight(h);
        EXPECT_EQ(h, 90 * zoom / 100);
        items->SetRecNo(2);
        db->GetExpandedHeight(h);
        EXPECT_EQ(h, db->Height()) << "a picture that does not load asks for no more room";
        missing->GetExpandedHeight(h);
        EXPECT_EQ(h, missing->Height());

        // The design picture is read once.
        items->SetRecNo(0);
        db->LoadPicture();
        items->SetRecNo(1);
        db->LoadPicture();
        EXPECT_EQ(db->Picture()->Height(), 90);

        // A data set that goes clears the control, which then prints nothing.
        delete items;
        EXPECT_EQ(db->DataSet(), nullptr);
        EXPECT_EQ(db->Field(), nullptr);
        r.canvas.log.clear();
        db->Print(0, 0);
        EXPECT_TRUE(r.canvas.log.isEmpty());
    }
}

TEST(ImageControl, SizeOpacityAndCanvasFollowThePicture)
{
    TQRImage image(nullptr);
    EXPECT_EQ(image.Width(), 105);
    EXPECT_EQ(image.Height(), 105);
    EXPECT_FALSE(image.AutoSize() || image.Center() || image.Stretch());
    const TBitmap big = Stamp(200, 150, Qt::red);
    image.Picture()->Assign(&big);
    EXPECT_EQ(image.Width(), 105) << "without AutoSize the control keeps its size";
    EXPECT_FALSE(image.Transparent()) << "a bitmap covering the control hides what is beneath";
    image.SetAutoSize(true);
    EXPECT_EQ(image.Width(), 200);
    EXPECT_EQ(image.Height(), 150);
    const TBitmap small = Stamp(30, 20, Qt::red);
    image.Picture()->Assign(&small);
    EXPECT_EQ(image.Width(), 30);
    image.SetBounds(0, 0, 60, 20);
    image.SetAutoSize(false);
    EXPECT_TRUE(image.Transparent()) << "a bitmap narrower than the control lets it show through";
    image.SetAutoSize(true);
    EXPECT_EQ(image.Width(), 30);
    image.SetBounds(0, 0, 60, 20);
    image.Picture()->Assign(static_cast<const TGraphic*>(nullptr));
    EXPECT_EQ(image.Width(), 60) << "an empty picture does not size the control";

    // The canvas: an empty picture becomes a white bitmap of the control's size.
    TCanvas* canvas = image.Canvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(dynamic_cast<TBitmap*>(image.Picture()->Graphic()), nullptr);
    EXPECT_EQ(image.Picture()->Width(), 60);
    EXPECT_EQ(image.Picture()->Height(), 20);
    canvas->Brush()->SetColor(clBlack);
    canvas->FillRect(Rect(0, 0, 10, 10));
    const QImage drawn = image.Picture()->Graphic()->ImageForDrawing();
    EXPECT_EQ(drawn.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(drawn.pixelColor(15, 5), QColor(Qt::white));
    TJPEGImage jpeg;
    jpeg.Assign(&small);
    image.Picture()->Assign(&jpeg);
    EXPECT_EQ(image.Canvas(), nullptr) << "no canvas over another kind of picture";
}

namespace {

QImage Render(TCustomControl* control)
{
    QImage image(control->Width(), control->Height(), QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x34, 0x56));
    QPainter painter(&image);
    control->PaintTo(&painter);
    painter.end();
    return image;
}

} // namespace

TEST(ImagePaint, DesignFaceAtTheZoom)
{
    for (int zoom : {100, 200}) {
        ImageOnDevice r(96, zoom);
        const TBitmap stamp = Stamp(20, 10, Qt::red);
        auto* centred = r.Add<TQRImage>("Centred", 0, 0, 30, 20);
        centred->Picture()->Assign(&stamp);
        centred->SetCenter(true);
        auto* stretched = r.Add<TQRImage>("Stretched", 0, 0, 30, 20);
        stretched->Picture()->Assign(&stamp);
        stretched->SetStretch(true);
        // 30 x 20 mm: 113 x 76 pixels at zoom 100, 227 x 151 at 200; the picture 20 x 10 or 40 x 20,
        // centred at ((113 - 20) div 2, (76 - 10) div 2) = (46, 33) or (93, 65).
        const int W = zoom == 100 ? 113 : 227, H = zoom == 100 ? 76 : 151;
        const int pw = 20 * zoom / 100, ph = 10 * zoom / 100;
        const int x0 = (W - pw) / 2, y0 = (H - ph) / 2;
        const QImage face = Render(centred);
        ASSERT_EQ(face.width(), W);
        const auto red = [](const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 0, 0); };
        EXPECT_TRUE(red(face, x0, y0)) << zoom;
        EXPECT_TRUE(red(face, x0 + pw - 1, y0 + ph - 1)) << zoom;
        EXPECT_FALSE(red(face, x0 - 1, y0)) << zoom;
        EXPECT_FALSE(red(face, x0 + pw, y0 + ph - 1)) << zoom;
        EXPECT_FALSE(red(face, x0, y0 + ph)) << zoom;
        const QImage full = Render(stretched);
        for (const QPoint& p : {QPoint(0, 0), QPoint(W - 1, H - 1), QPoint(W / 2, H / 2)})
            EXPECT_TRUE(red(full, p.x(), p.y())) << zoom << ": " << p.x() << "," << p.y();

        // The data-set image shows its field's name, or its own, in brackets over its face.
        auto* db = r.Add<TQRDBImage>("Photo", 0, 0, 30, 20);
        const QImage named = Render(db);
        int dark = 0;
        for (int y = H / 2 - 8; y < H / 2 + 8; ++y)
            for (int x = 10; x < W - 10; ++x)
                dark += IsDark(named, x, y) ? 1 : 0;
        EXPECT_GT(dark, 10) << zoom << ": the name is drawn over the face";
    }
}
