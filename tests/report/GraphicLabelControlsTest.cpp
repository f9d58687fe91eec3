// The rule, the PDF shape, the fitted pictures and the HTML label: what reaches the HTML and PDF
// document filters, where fitted pictures land, and how the label wraps.
#include "DeviceTestSupport.h"
#include "RecordingCanvas.h"
#include "TestReport.h"

#include "platform/gui/FormReader.h"
#include "platform/gui/Forms.h"
#include "report/QRDataSet.h"
#include "report/QRExportServices.h"
#include "report/QRGrImgCtrl.h"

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
        band->Size()->SetValue(0, 50);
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

} // namespace

TEST(GraphicLabelControls, FiltersReceiveOnlyWhatTheirClassTakes)
{
    Page page;
    auto* rule = page.Add<TQRHRule>();
    auto* shape = page.Add<TQRPDFShape>();
    shape->SetShapeType(qrsRoundRect);
    auto* label = page.Add<TQRHTMLLabel>();
    label->SetName(QStringLiteral("Link1"));
    label->SetCaption(QStringLiteral("<b>x</b>"));
    label->Size()->SetValue(0, 100);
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
