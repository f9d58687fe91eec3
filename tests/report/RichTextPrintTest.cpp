// Rich text printed by real runs into stored pages: the runs drawn in their formats, a long
// document carried from page to page with every paragraph once, the band grown in steps, exports
// handed over as named metafile images, the shared transparency, and the data rich text.
#include "RunSupport.h"

#include "platform/graphics/Metafile.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/RichEdit.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRRichText.h"

#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The texts drawn on every stored page of the report's last run, page by page.
std::vector<QStringList> PageTexts(TCustomRororAvu* report)
{
    std::vector<QStringList> pages;
    for (int n = 1; n <= report->QRPrinter()->PageCount(); ++n) {
        const std::unique_ptr<TMetafile> page = report->QRPrinter()->GetPage(n);
        RecordingCanvas canvas;
        canvas.StretchDraw(Rect(0, 0, page->Width(), page->Height()), page.get());
        QStringList texts;
        for (const QString& entry : canvas.log.filter(QRegularExpression(QStringLiteral("^text "))))
            texts << entry.section(u' ', 2);
        pages.push_back(texts);
    }
    return pages;
}

QStringList AllTexts(TCustomRororAvu* report)
{
    QStringList all;
    for (const QStringList& page : PageTexts(report))
        all += page;
    return all;
}

// A rich-text control on a new band of the report, at 10 mm from the left, 100 mm wide.
template <class T = TQRRichText>
T* AddRichText(LoggedReport& r, TQRCustomBand* band, double heightMM, const char* name = "Rich")
{
    auto* rich = new T(&r.form);
    rich->SetName(QString::fromLatin1(name));
    rich->SetParent(band);
    rich->Size()->SetValue(TQRSizeValue::Left, 10);
    rich->Size()->SetValue(TQRSizeValue::Top, 0);
    rich->Size()->SetValue(TQRSizeValue::Width, 100);
    rich->Size()->SetValue(TQRSizeValue::Height, heightMM);
    return rich;
}

// Paragraphs "Paragraph 1" .. "Paragraph n" as rich text.
QByteArray Paragraphs(int n, const char* size = "\\fs24")
{
    QByteArray rtf = QByteArray("{\\rtf1{\\fonttbl{\\f0 IPAGothic;}}\\f0") + size + " ";
    for (int i = 1; i <= n; ++i)
        rtf += "Paragraph " + QByteArray::number(i) + "\\par ";
    return rtf + "}";
}

QStringList ParagraphTexts(int n)
{
    QStringList texts;
    for (int i = 1; i <= n; ++i)
        texts << QStringLiteral("Paragraph %1").arg(i);
    return texts;
}

// Logs the images an export hands over: their names, tags and the texts their metafiles hold,
// and where down its picture each text starts (a share of the picture's height).
class ImageFilter : public RecordingFilter {
public:
    QStringList images;
    QStringList places;
    void AcceptGraphic(Extended x, Extended y, TControl* control) override
    {
        RecordingFilter::AcceptGraphic(x, y, control);
        auto* image = dynamic_cast<TQRImage*>(control);
        if (!image)
            return;
        const auto* metafile = dynamic_cast<const TMetafile*>(image->Picture()->Graphic());
        QStringList texts;
        if (metafile) {
            RecordingCanvas canvas;
            canvas.StretchDraw(Rect(0, 0, metafile->Width(), metafile->Height()), metafile);
            for (const QString& entry : canvas.log.filter(QRegularExpression(QStringLiteral("^text ")))) {
                texts << entry.section(u' ', 2);
                const double y = entry.section(u' ', 1, 1).section(u',', 1, 1).toDouble();
                places << QStringLiteral("%1 %2").arg(texts.back()).arg(y / metafile->Height(), 0, 'f', 2);
            }
        }
        images << QStringLiteral("%1 tag%2 %3").arg(image->Name()).arg(image->Tag()).arg(texts.join(u'|'));
    }
};

} // namespace

TEST(RichTextPrint, ADocumentThatFitsPrintsOnceInItsFormats)
{
    LoggedReport r;
    TQRCustomBand* band = r.band(rbTitle, "Title", 40);
    TQRRichText* rich = AddRichText(r, band, 30);
    rich->Lines()->LoadFromBytes("{\\rtf1{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}"
                                 "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs48 {\\cf1\\b \\'90\\'bf\\'8b\\'81\\'8f\\'91} No. 7\\par"
                                 "\\fs20 second line}");
    rich->Frame()->SetDrawTop(true);
    r.report->Prepare();

    ASSERT_EQ(r.report->QRPrinter()->PageCount(), 1);
    EXPECT_EQ(AllTexts(r.report), (QStringList{QStringLiteral("請求書"), QStringLiteral(" No. 7"), QStringLiteral("second line")}));
    EXPECT_TRUE(rich->PrintFinished());

    // The page's pixels: red ink where the title is, dark ink for the rest, inside the control.
    const std::unique_ptr<TMetafile> page = r.report->QRPrinter()->GetPage(1);
    const QImage image = page->ImageForDrawing();
    int red = 0, dark = 0, outside = 0;
    const double margin = double(r.report->Page()->LeftMargin());
    const int left = int((margin + 10) * 96 / 25.4), right = int((margin + 110) * 96 / 25.4) + 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool ink = c.red() < 160 || c.green() < 160;
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                ++red;
            else if (c.red() < 80 && c.green() < 80 && c.blue() < 80)
                ++dark;
            if (ink && (x < left - 1 || x > right))
                ++outside;
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_GT(dark, 100);
    EXPECT_EQ(outside, 0);
}

TEST(RichTextPrint, UnderAutoStretchALongDocumentRunsOnPageAfterPageWithEveryParagraphOnce)
{
    LoggedReport r;
    TQRCustomBand* band = r.band(rbTitle, "Title", 20);
    TQRRichText* rich = AddRichText(r, band, 15);
    rich->SetAutoStretch(true);
    rich->Lines()->LoadFromBytes(Paragraphs(150));
    r.report->Prepare();

    const std::vector<QStringList> pages = PageTexts(r.report);
    ASSERT_GE(pages.size(), 3u);
    QStringList all;
    for (const QStringList& p : pages) {
        EXPECT_FALSE(p.isEmpty());
        all += p;
    }
    EXPECT_EQ(all, ParagraphTexts(150));
    EXPECT_TRUE(rich->PrintFinished());
}

TEST(RichTextPrint, TheBandGrowsInYIncrementStepsAndAStepBelowOneCountsAsOne)
{
    for (const int increment : {50, 30, 0}) {
        SCOPED_TRACE(increment);
        LoggedReport r;
        TQRCustomBand* band = r.band(rbTitle, "Title", 10);
        TQRRichText* rich = AddRichText(r, band, 10);
        rich->SetAutoStretch(true);
        rich->SetYIncrement(increment);
        rich->Lines()->LoadFromBytes(Paragraphs(8));
        r.band(rbSummary, "After", 5);
        r.report->Prepare();

        // The next band starts where the grown band ends: native units are 0.1 mm.
        auto yOf = [&](const char* name) {
            for (const std::string& entry : r.log)
                if (entry.rfind(name, 0) == 0)
                    return std::stoi(entry.substr(entry.find(" y") + 2));
            ADD_FAILURE() << name;
            return 0;
        };
        const int growth = yOf("After") - yOf("Title") - 100;
        const int step = std::max(1, increment);
        EXPECT_GT(growth, 0);
        EXPECT_EQ(growth % step, 0) << growth;
        EXPECT_EQ(AllTexts(r.report), ParagraphTexts(8));

        // The expanded height asked of the control covers the document and ends.
        Extended height = 0;
        rich->GetExpandedHeight(height);
        EXPECT_GE(height * 254 / 96, growth);
    }
}

TEST(RichTextPrint, ALineTallerThanAnyPagePrintsClippedOnePerPageAndTheRunEnds)
{
    LoggedReport r;
    TQRCustomBand* band = r.band(rbTitle, "Title", 10);
    TQRRichText* rich = AddRichText(r, band, 10);
    rich->SetAutoStretch(true);
    rich->Lines()->LoadFromBytes("{\\rtf1\\fs2400 A\\par B\\par C}");
    r.report->Prepare();
    QStringList all = AllTexts(r.report);
    EXPECT_EQ(all, (QStringList{"A", "B", "C"}));
    EXPECT_LE(r.report->QRPrinter()->PageCount(), 4);
}

TEST(RichTextPrint, ExportsHandOverNamedMetafileImagesHoldingTheText)
{
    LoggedReport r;
    TQRCustomBand* band = r.band(rbTitle, "Title", 20);
    TQRRichText* rich = AddRichText(r, band, 15, "Notes");
    rich->SetAutoStretch(true);
    rich->Lines()->LoadFromBytes(Paragraphs(120));
    ImageFilter filter;
    r.report->ExportToFilter(&filter);

    ASSERT_GE(filter.images.size(), 2);
    QStringList texts;
    int previous = -1;
    for (const QString& image : filter.images) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Notes_(\\d+) tag0 (.*)$")).match(image);
        ASSERT_TRUE(m.hasMatch()) << image.toStdString();
        EXPECT_GT(m.captured(1).toInt(), previous);
        previous = m.captured(1).toInt();
        texts += m.captured(2).split(u'|');
    }
    EXPECT_EQ(texts, ParagraphTexts(120));

    // Against the printer's resolution only when there is a printer: none is installed here.
    rich->SetHiresExport(true);
    rich->SetAutoStretch(false);
    rich->Lines()->LoadFromBytes("{\\rtf1 short}");
    ImageFilter hires;
    r.report->ExportToFilter(&hires);
    ASSERT_EQ(hires.images.size(), 1);
    EXPECT_TRUE(hires.images[0].endsWith(QStringLiteral(" tag0 short"))) << hires.images[0].toStdString();

    // With a printer: its resolution, read without starting a job.
    ScopedFakePrinters office({OfficePrinter(600)});
    ImageFilter printer;
    r.report->ExportToFilter(&printer);
    ASSERT_EQ(printer.images.size(), 1);
    EXPECT_TRUE(printer.images[0].endsWith(QStringLiteral(" tag12345 short"))) << printer.images[0].toStdString();
    EXPECT_EQ(LogX, 600);
    // The picture counts the printer's pixels: 100 x 15 mm at 600 per inch (rounded on the way
    // through the screen's pixels).
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("image (\\d+)x(\\d+)$")).match(printer.log.filter(QStringLiteral(" image ")).value(0));
    ASSERT_TRUE(size.hasMatch());
    EXPECT_NEAR(size.captured(1).toInt(), 1000 * 600 / 254.0, 8);
    EXPECT_NEAR(size.captured(2).toInt(), 150 * 600 / 254.0, 8);
    EXPECT_TRUE(ScopedFakePrinters::Of(Printer())->Jobs().empty());
}

// A printer whose dots are twice as dense down the page as across it: the exported picture
// holds the same lines as on a printer of equal densities, laid out down its whole height.
TEST(RichTextPrint, AHiresExportLaysOutDownThePrintersVerticalResolution)
{
    std::vector<QStringList> texts;
    for (const int dpiX : {600, 300}) {
        LoggedReport r;
        TQRRichText* rich = AddRichText(r, r.band(rbTitle, "Title", 20), 15, "Notes");
        rich->SetHiresExport(true);
        rich->Lines()->LoadFromBytes(Paragraphs(8));
        TFakePrinterBackend::Printer printer = OfficePrinter(600);
        printer.dpiX = dpiX;
        ScopedFakePrinters office({printer});
        ImageFilter filter;
        r.report->ExportToFilter(&filter);
        ASSERT_EQ(filter.images.size(), 1);
        texts.push_back(filter.places);
    }
    EXPECT_EQ(texts[0].size(), 3) << texts[0].join(u'/').toStdString();
    EXPECT_EQ(texts[1], texts[0]);
}

TEST(RichTextPrint, TransparencyIsOneSettingForEveryRichText)
{
    TQRRichText a(nullptr), b(nullptr);
    a.SetTransparent(true);
    EXPECT_TRUE(b.Transparent());
    TQRRichText later(nullptr);
    EXPECT_TRUE(later.RichEdit()->Transparent());
    b.SetTransparent(false);
    EXPECT_FALSE(a.Transparent());
    TQRRichText opaque(nullptr);
    EXPECT_FALSE(opaque.RichEdit()->Transparent());
}

TEST(RichTextPrint, ADataRichTextPrintsRichTextPlainJapaneseAndNothingForAnEmptyField)
{
    LoggedReport r;
    TQRMemDataSet data(QStringLiteral("Notes"));
    data.AddField(QStringLiteral("Memo"), fcMemo);
    data.AddField(QStringLiteral("Bytes"), fcBlob);
    data.AppendRecord({QStringLiteral("{\\rtf1 {\\b rich} text}"), QVariant()});
    data.AppendRecord({QStringLiteral("請求書\r\n合計 {1}"), QVariant()});
    data.AppendRecord({QVariant(), QVariant()});
    data.AppendRecord({QString(), QByteArray("{\\rtf1\\ansicpg932 \\'93\\'fa\\'96\\'7b}")});
    data.AppendRecord({QStringLiteral("{\\rtf1 ") + QString(5000, u'{'), QVariant()});
    data.AppendRecord({QStringLiteral("last"), QVariant()});
    r.report->SetDataSet(&data);
    TQRCustomBand* detail = r.band(rbDetail, "Detail", 12);
    auto* memo = AddRichText<TQRDBRichText>(r, detail, 10, "FromMemo");
    memo->SetDataSet(&data);
    memo->SetDataField(QStringLiteral("Memo"));
    auto* blob = AddRichText<TQRDBRichText>(r, detail, 10, "FromBlob");
    blob->Size()->SetValue(TQRSizeValue::Left, 120);
    blob->Size()->SetValue(TQRSizeValue::Width, 60);
    blob->SetDataSet(&data);
    blob->SetDataField(QStringLiteral("Bytes"));
    r.report->Prepare();

    EXPECT_EQ(AllTexts(r.report), (QStringList{"rich", " text", "請求書", "合計 {1}", "日本", "last"}));
    r.report->SetDataSet(nullptr);
}

// A description may name the rich edit before or after the rich text's own lines: the lines it
// holds reach the rich edit, which is what prints; without lines the rich edit's are copied in.
TEST(RichTextPrint, LinesReadFromADescriptionReachTheParentRichEdit)
{
    const QString editor = QStringLiteral("  object Editor: TRichEdit\n"
                                          "    Lines.Strings = (\n"
                                          "      'from the form')\n"
                                          "  end\n");
    const QString lines = QStringLiteral("    Lines.Strings = (\n"
                                         "      '税抜価格'\n"
                                         "      'second')\n");
    const QString parent = QStringLiteral("    ParentRichEdit = Editor\n");
    const struct {
        const char* what;
        QString properties;
        QStringList expected;
    } cases[] = {
        {"lines first", lines + parent, {QStringLiteral("税抜価格"), QStringLiteral("second")}},
        {"rich edit first", parent + lines, {QStringLiteral("税抜価格"), QStringLiteral("second")}},
        {"no lines", parent, {QStringLiteral("from the form")}},
    };
    for (const auto& c : cases) {
        TForm form(nullptr);
        ReadFormText(&form,
                     QStringLiteral("object F: TForm\n") + editor + QStringLiteral("  object Rich: TQRRichText\n") +
                         c.properties + QStringLiteral("  end\nend\n"),
                     QStringLiteral("r.form"));
        auto* rich = dynamic_cast<TQRRichText*>(form.FindComponent(QStringLiteral("Rich")));
        auto* edit = dynamic_cast<TRichEdit*>(form.FindComponent(QStringLiteral("Editor")));
        ASSERT_TRUE(rich && edit);
        ASSERT_EQ(rich->ParentRichEdit(), edit) << c.what;
        for (TStrings* list : {static_cast<TStrings*>(edit->Lines()), static_cast<TStrings*>(rich->Lines())}) {
            QStringList texts;
            for (int i = 0; i < list->Count(); ++i)
                texts << list->Get(i);
            EXPECT_EQ(texts, c.expected) << c.what;
        }
    }
}
