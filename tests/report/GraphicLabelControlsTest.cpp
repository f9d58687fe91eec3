// The rule, the PDF shape, the fitted pictures and the HTML label: what reaches the HTML and PDF
// document filters, where fitted pictures land, and how the label wraps.
#include "DeviceTestSupport.h"
#include "FakePrinters.h"
#include "RecordingCanvas.h"
#include "ReportOnDevice.h"
#include "TestReport.h"

#include "platform/gui/FormReader.h"
#include "platform/gui/Forms.h"
#include "report/controls/QRGrImgCtrl.h"
#include "report/core/QRExportServices.h"
#include "report/expr/QRDataSet.h"

#include <gtest/gtest.h>

namespace {

struct HtmlFilter : RecordingFilter, IQRHTMLDocumentFilter {
    void acceptHTMLTag(const UnicodeString&, int) override {}
    void acceptImageURL(TControl*, int, int) override {}
    void EnableJavascript(TComponent*) override {}
};
struct PdfFilter : RecordingFilter, IQRPDFDocumentFilter {};

struct Page {
    TForm form{nullptr};
    TestReport* report = new TestReport(&form);
    TQRBand* band;
    Page()
    {
        report->SetParent(&form);
        band = report->CreateBand(rbTitle);
        band->Size()->SetValue(TQRBandValue::Length, 50);
        report->BeginRun(std::make_unique<TQRPrinter>(report));
        report->OpenFirstPage();
    }
    ~Page() { report->EndRun(); }
    template <class C>
    C* Add()
    {
        auto* c = new C(&form);
        c->SetParent(band);
        return c;
    }
};

// A millimetre report whose first page goes to a 600-dpi printer without unprintable margins,
// its title band 50 mm high; the printed page comes back as pixels.
struct PaperPage : ReportOnDevice {
    PaperPage() : ReportOnDevice(600) { band->Size()->SetValue(TQRBandValue::Length, 50); }
    // Opens the first page, the drawing left to the printer alone.
    void Start() { ReportOnDevice::Start(false); }
    // Ends the run and renders its one printed page.
    QImage Printed()
    {
        TQRPrinter* device = report->QRPrinter();
        report->EndRun();
        started = false;
        const auto& jobs = ScopedFakePrinters::Of(device->aPrinter)->Jobs();
        if (jobs.size() != 1 || jobs[0].pictures.empty())
            return {};
        return RenderPage(*jobs[0].pictures[0], 1200, 1200);
    }
};

// Millimetres to 600-dpi pixels.
int Dots(double mm)
{
    return int(std::lround(mm * 600 / 25.4));
}

} // namespace

TEST(GraphicLabelControls, RulePictureAndHTMLLabelOnA600DpiPage)
{
    PaperPage page;
    auto* rule = page.Add<TQRHRule>(10, 5, 30, 4);
    rule->Pen()->SetWidth(2);
    // A red square in a 20 x 10 mm box, fitted inside: 10 x 10 mm in the box's middle.
    auto* picture = page.Add<TQRGrImage>(10, 15, 20, 10);
    TBitmap square;
    square.SetSize(100, 100);
    square.MutableImage().fill(Qt::red);
    picture->Picture()->Assign(&square);
    picture->SetFitMode(fmInsideProp);
    auto* label = page.Add<TQRHTMLLabel>(10, 30, 40, 8);
    label->SetAutoSize(false);
    label->SetCaption(QStringLiteral("WWWW"));
    label->Font()->SetSize(12);
    label->SetTransparent(false);
    label->SetColor(clYellow);
    page.Start();
    rule->Print(0, 0);
    picture->Print(0, 0);
    label->Print(0, 0);
    const QImage paper = page.Printed();
    ASSERT_FALSE(paper.isNull());

    // The rule across the middle of its box, 7 mm down, from 10 to 40 mm.
    EXPECT_TRUE(IsDark(paper, Dots(25), Dots(7)));
    EXPECT_TRUE(IsDark(paper, Dots(10) + 3, Dots(7)));
    EXPECT_FALSE(IsDark(paper, Dots(25), Dots(6)));
    EXPECT_FALSE(IsDark(paper, Dots(9), Dots(7)));
    EXPECT_FALSE(IsDark(paper, Dots(41), Dots(7)));

    // The picture in device pixels of the box: red from 15 to 25 mm across, white beside it.
    const auto red = [&](double x, double y) { return paper.pixel(Dots(x), Dots(y)) == qRgb(255, 0, 0); };
    EXPECT_TRUE(red(15.3, 15.3));
    EXPECT_TRUE(red(20, 20));
    EXPECT_TRUE(red(24.7, 24.7));
    EXPECT_FALSE(red(14.7, 20));
    EXPECT_FALSE(red(25.3, 20));

    // The HTML label's box filled yellow, its caption inked from the box's top-left corner.
    EXPECT_EQ(paper.pixel(Dots(48), Dots(37)), qRgb(255, 255, 0));
    const QRect head(Dots(10), Dots(30), Dots(12), Dots(5));
    int ink = 0;
    for (int y = head.top(); y <= head.bottom(); ++y)
        for (int x = head.left(); x <= head.right(); ++x)
            ink += IsDark(paper, x, y) ? 1 : 0;
    EXPECT_GT(ink, 200);
    EXPECT_FALSE(IsDark(paper, Dots(30), Dots(29)));
}

TEST(GraphicLabelControls, AnAutoStretchHTMLLabelGrowsItsBandByALine)
{
    // A box made a tenth of a millimetre high after the run began is shorter than its 12-point
    // line: with AutoStretch the band grows by one line, the fill follows it and the text (on
    // paper) or the page's marker (to an HTML document) goes out; without it neither goes out
    // and the band keeps its height.
    for (const bool stretch : {true, false}) {
        for (const bool exporting : {false, true}) {
            PaperPage page;
            auto* label = page.Add<TQRHTMLLabel>(10, 5, 40, 8);
            label->SetAutoSize(false);
            label->SetName(QStringLiteral("Notes"));
            label->Font()->SetSize(12);
            label->SetTransparent(false);
            label->SetColor(clYellow);
            label->SetAutoStretch(stretch);
            page.Start();
            label->Size()->SetValue(TQRSizeValue::Height, 1);  // a tenth of a millimetre once the run has begun
            HtmlFilter html;
            if (exporting)
                page.report->ExportTo(&html);
            label->Print(0, 0);
            page.report->ExportTo(nullptr);
            EXPECT_EQ(page.band->Expanded() > 0, stretch);
            if (exporting) {
                EXPECT_EQ(html.log.filter(QStringLiteral("%!Notes!%")).size(), stretch ? 1 : 0);
                continue;
            }
            const QImage paper = page.Printed();
            ASSERT_FALSE(paper.isNull());
            EXPECT_EQ(paper.pixel(Dots(48), Dots(5) + 1), qRgb(255, 255, 0));
            EXPECT_EQ(paper.pixel(Dots(48), Dots(8)) == qRgb(255, 255, 0), stretch);
            int ink = 0;
            for (int y = Dots(5); y <= Dots(11); ++y)
                for (int x = Dots(10); x <= Dots(22); ++x)
                    ink += IsDark(paper, x, y) ? 1 : 0;
            EXPECT_EQ(ink > 200, stretch);
        }
    }
}

TEST(GraphicLabelControls, FiltersReceiveOnlyWhatTheirClassTakes)
{
    Page page;
    auto* rule = page.Add<TQRHRule>();
    auto* shape = page.Add<TQRPDFShape>();
    shape->SetShapeType(qrsRoundRect);
    auto* label = page.Add<TQRHTMLLabel>();
    label->SetName(QStringLiteral("Link1"));
    label->SetCaption(QStringLiteral("<b>x</b>"));
    label->Size()->SetValue(TQRSizeValue::Height, 100);
    struct Case {
        RecordingFilter* filter;
        int graphics;
        QStringList texts;
    };
    HtmlFilter html;
    PdfFilter pdf;
    RecordingFilter plain;
    for (const Case& c : {Case{&html, 1, {QStringLiteral("%!Link1!%")}}, Case{&pdf, 2, {}}, Case{&plain, 0, {}}}) {
        page.report->ExportTo(c.filter);
        rule->Print(0, 0);
        shape->Print(0, 0);
        label->Print(0, 0);
        page.report->ExportTo(nullptr);
        EXPECT_EQ(c.filter->log.filter(QStringLiteral("graphic")).size(), c.graphics);
        QStringList texts;
        for (const QString& t : c.filter->log.filter(QStringLiteral("text ")))
            texts << t.section(u' ', 2);
        EXPECT_EQ(texts, c.texts);
    }
    EXPECT_EQ(label->Caption(), QStringLiteral("<b>x</b>"));
}

TEST(GraphicLabelControls, HTMLLabelWrapsByParagraphAndWord)
{
    // Every character is 10 wide.
    const auto measure = [](const UnicodeString& s) { return int(s.size()) * 10; };
    struct Case {
        const char* text;
        int width;
        bool wordWrap, autoSize;
        QStringList lines;
    } cases[] = {
        {"ab cd\r\nef", 100, true, false, {"ab cd", "ef"}},
        {"ab cd ef", 60, true, false, {"ab cd ", "ef"}},
        {"abcdefgh", 50, true, false, {"abcde"}},
        {"ab abcdefgh", 50, true, false, {"ab ", "abcde"}},
        {"ab cd ef", 60, false, false, {}},
        {"ab cd ef gh\rxy", 10, true, true, {"ab cd ef gh", "xy"}},
        {"abc", 0, true, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapHTMLLabelText(QString::fromLatin1(c.text), c.width, c.wordWrap, c.autoSize, measure), c.lines)
            << c.text;
}

TEST(GraphicLabelControls, FitModesPlacePicturesInDevicePixelsOfTheBox)
{
    // A 600-dpi box of 600 x 600 pixels for a 100 x 100 pixel control; the picture is 200 x 100.
    const TRect box = Rect(1000, 1000, 1600, 1600);
    struct Case {
        TFitMode mode;
        bool center;
        TRect expected;
    } cases[] = {
        {fmKeepWidth, false, Rect(1000, 1000, 1600, 1300)},
        {fmKeepHeight, false, Rect(1000, 1000, 2200, 1600)},
        {fmProportional, true, Rect(700, 1000, 1900, 1600)},
        {fmInsideProp, false, Rect(1000, 1150, 1600, 1450)},
    };
    for (const Case& c : cases) {
        const TRect r = FitPictureRect(box, 200, 100, 100, 100, c.mode, c.center);
        EXPECT_EQ(std::tuple(r.Left, r.Top, r.Right, r.Bottom),
                  std::tuple(c.expected.Left, c.expected.Top, c.expected.Right, c.expected.Bottom))
            << c.mode;
    }
    EXPECT_EQ(FitPictureRect(box, 0, 100, 100, 100, fmProportional, true).Width(), 0);
}

// The controls as a form description stores them, the HTML label's font size included.
TEST(GraphicLabelControls, ReadFromAFormDescription)
{
    TForm form(nullptr);
    auto* items = new TQRMemDataSet(QStringLiteral("Items"), &form);
    ReadFormText(&form,
                 QStringLiteral("object F: TForm\n"
                                "  object Rule: TQRHRule\n"
                                "    Pen.Width = 3\n"
                                "    VertAdjust = 2\n"
                                "  end\n"
                                "  object Box: TQRPDFShape\n"
                                "    ShapeType = qrsRoundRect\n"
                                "  end\n"
                                "  object Logo: TQRGrImage\n"
                                "    FitMode = fmKeepHeight\n"
                                "    ClipImage = True\n"
                                "    Center = True\n"
                                "  end\n"
                                "  object Photo: TQRGrDBImage\n"
                                "    DataSet = Items\n"
                                "    DataField = 'Picture'\n"
                                "    FitMode = fmInsideProp\n"
                                "  end\n"
                                "  object Link: TQRHTMLLabel\n"
                                "    Caption = '<b>home</b>'\n"
                                "    LinkText = 'https://example.invalid/'\n"
                                "    LinkType = ldNameJump\n"
                                "    WordWrap = False\n"
                                "    FontSize = 14\n"
                                "  end\n"
                                "end\n"),
                 QStringLiteral("g.form"));
    auto* rule = dynamic_cast<TQRHRule*>(form.FindComponent(QStringLiteral("Rule")));
    auto* box = dynamic_cast<TQRPDFShape*>(form.FindComponent(QStringLiteral("Box")));
    auto* logo = dynamic_cast<TQRGrImage*>(form.FindComponent(QStringLiteral("Logo")));
    auto* photo = dynamic_cast<TQRGrDBImage*>(form.FindComponent(QStringLiteral("Photo")));
    auto* link = dynamic_cast<TQRHTMLLabel*>(form.FindComponent(QStringLiteral("Link")));
    ASSERT_TRUE(rule && box && logo && photo && link);
    EXPECT_EQ(rule->Pen()->Width(), 3);
    EXPECT_EQ(rule->VertAdjust, 2);
    EXPECT_EQ(box->ShapeType(), qrsRoundRect);
    EXPECT_EQ(logo->FitMode(), fmKeepHeight);
    EXPECT_TRUE(logo->ClipImage());
    EXPECT_TRUE(logo->Center());
    EXPECT_EQ(photo->DataSet(), items);
    EXPECT_EQ(photo->FitMode(), fmInsideProp);
    EXPECT_EQ(link->Caption(), QStringLiteral("<b>home</b>"));
    EXPECT_EQ(link->LinkText, QStringLiteral("https://example.invalid/"));
    EXPECT_EQ(link->LinkType, ldNameJump);
    EXPECT_FALSE(link->WordWrap());
    EXPECT_EQ(link->Font()->Size(), 14);
}
