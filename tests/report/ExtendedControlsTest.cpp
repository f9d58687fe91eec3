// The extended controls: band following over every class, the memo and rich-text macros,
// suppressed and blank data text, pictures named by a field, the added shape kinds and the
// unique component names.
#include "DeviceTestSupport.h"
#include "RecordingCanvas.h"
#include "ReportOnDevice.h"
#include "RunSupport.h"

#include "platform/graphics/Metafile.h"
#include "platform/gui/ClassRegistry.h"
#include "platform/gui/Forms.h"
#include "report/controls/QRPCtrls.h"
#include "report/tools/QRReportClasses.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The report with its title band 50 mm high, the device's drawing recorded in detail.
struct OpenPage : ReportOnDevice {
    explicit OpenPage(int dpi = 96) : ReportOnDevice(dpi)
    {
        band->Size()->SetValue(TQRBandValue::Length, 50);
        canvas.details = true;
    }
    // Stretches the band by the amount in native units, as a growing text would.
    void Stretch(Extended amount)
    {
        Extended expanded = 0;
        bool has = false;
        band->ExpandBand(amount, expanded, has);
        ASSERT_EQ(band->Expanded(), amount);
    }
};

// The texts of every stored page, without positions, one list per page.
std::vector<QStringList> WordsByPage(TCustomRororAvu* report)
{
    std::vector<QStringList> pages;
    for (int n = 1; n <= report->QRPrinter()->PageCount(); ++n) {
        const std::unique_ptr<TMetafile> page = report->QRPrinter()->GetPage(n);
        RecordingCanvas canvas;
        canvas.StretchDraw(Rect(0, 0, page->Width(), page->Height()), page.get());
        QStringList words;
        for (const QString& entry : canvas.log.filter(QRegularExpression(QStringLiteral("^text "))))
            words << entry.mid(5).section(u' ', 1);
        pages.push_back(words);
    }
    return pages;
}

// Runs the memo macro pass with the real expression language over the lines.
QStringList Expanded(const QStringList& lines)
{
    TStringList list;
    for (const QString& l : lines)
        list.Add(l);
    ExpandMemoMacros(&list, [](const UnicodeString& e) { return EvalMacroText(e, nullptr); });
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Get(i);
    return out;
}

} // namespace

TEST(ExtendedControls, EveryClassFollowsAStretchedBandAndComesBack)
{
    // The band stretched by 40 native units (4 mm). A control fixed to the bottom prints 4 mm
    // lower; one stretching with the band is Round(40 x 96/254) = 15 pixels taller during the
    // print only. The shape shows both through its drawing at 96 dpi: top 5 mm = 19 pixels,
    // 9 mm = 34 pixels; height 10 mm = 38 pixels, grown to 53.
    const auto follower = [](auto* c, bool fix, bool stretch) {
        c->SetFixBottomPosition(fix);
        c->SetStretchHeightWithBand(stretch);
    };
    const struct {
        bool fix, stretch;
        const char* drawn;
    } cases[] = {
        {false, false, "polygon 3 points 38,19 76,19 38,57 #ffffff"},
        {true, false, "polygon 3 points 38,34 76,34 38,72 #ffffff"},
        {false, true, "polygon 3 points 38,19 76,19 38,72 #ffffff"},
    };
    for (const auto& c : cases) {
        OpenPage page;
        auto* shape = page.Add<TQRPShape>(10, 5, 10, 10);
        shape->SetVORShape(qrpsTriangle1);
        follower(shape, c.fix, c.stretch);
        // Every other class carries the same switches and the same step.
        auto* text = page.Add<TQRPDBText>(30, 5, 10, 10);
        auto* memo = page.Add<TQRPMemo>(30, 5, 10, 10);
        auto* image = page.Add<TQRPDBImage>(30, 5, 10, 10);
        auto* rich = page.Add<TQRPRichtext>(30, 5, 10, 10);
        follower(text, c.fix, c.stretch);
        follower(memo, c.fix, c.stretch);
        follower(image, c.fix, c.stretch);
        follower(rich, c.fix, c.stretch);
        page.Start();
        page.Stretch(40);
        std::vector<std::pair<TQRPrintable*, Extended>> heights;
        for (TQRPrintable* p : std::initializer_list<TQRPrintable*>{shape, text, memo, image, rich})
            heights.emplace_back(p, p->Size()->Height());
        int seen = 0;
        memo->Lines()->Add(QStringLiteral("x"));
        memo->OnPrint = [&](TObject*, UnicodeString&) {
            seen = memo->Height();
        };
        shape->Print(0, 0);
        memo->Print(0, 0);
        text->Print(0, 0);
        image->Print(0, 0);
        rich->Print(0, 0);
        EXPECT_EQ(page.canvas.log.filter(QStringLiteral("polygon")), QStringList{c.drawn}) << c.fix << c.stretch;
        EXPECT_EQ(seen, c.stretch ? 38 + 15 : 38);
        for (const auto& [control, height] : heights)
            EXPECT_EQ(control->Size()->Height(), height) << control->Name().toStdString();
        EXPECT_EQ(memo->Height(), 38);
    }
}

TEST(ExtendedControls, MemoMacrosAndDeleteMarks)
{
    const QString longPrefix(300, u'x');
    const struct {
        QStringList lines, expected;
    } cases[] = {
        {{"Total: %%STR(1+2)%% yen"}, {"Total: 3 yen"}},
        // A value that is not a string inserts nothing.
        {{"[%%1+2%%]"}, {"[]"}},
        // An opening marker alone takes the rest of the line.
        {{"Dear %%'Sato'"}, {"Dear Sato"}},
        {{"%%'a'%% and %%'b'%%"}, {"a and b"}},
        {{"keep", "  %DEL \t", "also"}, {"keep", "also"}},
        {{"ab%DELcd", "%D%DELEL!"}, {"abcd", "!"}},
        {{"%%'%DEL'%%", "next"}, {"next"}},
        // Markers beyond the 255th character work as anywhere else.
        {{longPrefix + "%%'end'%%%DEL."}, {longPrefix + "end."}},
        // A value holding markers is not expanded again: data cannot run expressions.
        {{"%%'%'+'%STR(9)%'+'%'%%!"}, {"%%STR(9)%%!"}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expanded(c.lines), c.expected) << c.lines.join(u'|').left(80).toStdString();
}

TEST(ExtendedControls, MemoPrintsExpandedLinesAndKeepsItsOwnEvenWhenAMacroThrows)
{
    OpenPage page;
    auto* memo = page.Add<TQRPMemo>(10, 5, 80, 20);
    memo->SetAutoSize(false);
    memo->Lines()->Add(QStringLiteral("No. %%STR(7)%%"));
    memo->Lines()->Add(QStringLiteral("%DEL"));
    memo->Lines()->Add(QStringLiteral("end"));
    page.Start();
    memo->Print(0, 0);
    const QStringList texts = page.canvas.log.filter(QStringLiteral("text "));
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral(" No. 7")));
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral(" end")));
    EXPECT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Get(0), QStringLiteral("No. %%STR(7)%%"));

    // A print that throws half-way hands the exception on and leaves the lines as they were.
    memo->OnPrint = [](TObject*, UnicodeString&) { throw Exception(QStringLiteral("stop")); };
    EXPECT_THROW(memo->Print(0, 0), Exception);
    EXPECT_EQ(memo->Lines()->Get(0), QStringLiteral("No. %%STR(7)%%"));
    EXPECT_EQ(memo->Lines()->Count(), 3);
}

TEST(ExtendedControls, RichTextMacroTakesTheReplacedFormatAndTheMarkersComeBack)
{
    OpenPage page;
    auto* rich = page.Add<TQRPRichtext>(10, 5, 80, 20);
    rich->Lines()->Add(QStringLiteral("Sum %%STR(2*3)%% done"));
    rich->Lines()->Add(QStringLiteral(" %DEL "));
    // The macro's text in bold: the value it becomes is bold too.
    QTextDocument* doc = rich->RichEdit()->Document();
    QTextCursor cursor(doc);
    cursor.setPosition(4);
    cursor.setPosition(15, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    const QString before = doc->toHtml();
    const QString beforeText = rich->RichEdit()->Text();

    // The document as it stands at each change: one of them is the expanded text that prints.
    bool expandedSeen = false, valueBold = false;
    page.Start();
    rich->RichEdit()->OnChange = [&](TObject*) {
        if (rich->RichEdit()->Text().trimmed() != QStringLiteral("Sum 6 done"))
            return;
        expandedSeen = true;
        QTextCursor c(doc);
        c.setPosition(5);
        valueBold = c.charFormat().fontWeight() == QFont::Bold;
    };
    rich->Print(0, 0);
    rich->RichEdit()->OnChange = nullptr;
    EXPECT_TRUE(expandedSeen);
    EXPECT_TRUE(valueBold);
    EXPECT_EQ(rich->RichEdit()->Text(), beforeText);
    EXPECT_EQ(doc->toHtml(), before);
}

TEST(ExtendedControls, SuppressedRepeatsAndBlankZerosOverARun)
{
    // Two details a page; a blank value prints no text.
    const struct {
        std::vector<const char*> names;
        bool reprintOnNewPage;
        std::vector<QStringList> pages;
    } cases[] = {
        {{"A", "A", "B", "B", "A"}, false, {{"A"}, {"B"}, {"A"}}},
        {{"A", "A", "A", "A"}, false, {{"A"}, {}}},
        {{"A", "A", "A", "A"}, true, {{"A"}, {"A"}}},
    };
    for (const auto& c : cases) {
        LoggedReport r;
        auto data = std::make_unique<TQRMemDataSet>(QStringLiteral("Items"));
        data->AddField(QStringLiteral("Name"), fcWideString);
        data->AddField(QStringLiteral("Qty"), fcFloat);
        double qty = 0;
        for (const char* v : c.names) {
            data->AppendRecord({QString::fromLatin1(v), qty});
            qty = qty == 0 ? 0.001 : 0;
        }
        r.report->SetDataSet(data.get());
        TQRBand* detail = r.report->CreateBand(rbDetail);
        detail->Size()->SetValue(TQRBandValue::Length, 120);
        const auto field = [&](const char* name, Extended left) {
            auto* text = new TQRPDBText(&r.form);
            text->SetParent(detail);
            text->Size()->SetValue(TQRSizeValue::Left, left);
            text->Size()->SetValue(TQRSizeValue::Height, 5);
            text->SetDataSet(data.get());
            text->SetDataField(QString::fromLatin1(name));
            return text;
        };
        TQRPDBText* name = field("Name", 0);
        name->SetSuppressRepeatedValues(true);
        name->SetReprintOnNewPage(c.reprintOnNewPage);
        // The user's handler still runs, after suppression.
        int handled = 0;
        name->OnPrint = [&](TObject*, UnicodeString&) { ++handled; };
        // Quantities alternate 0 and 0.001: only the latter prints. A text field is no number
        // and prints as it is.
        field("Qty", 50)->SetBlankIfZero(true);
        field("Name", 100)->SetBlankIfZero(true);
        r.report->Prepare();
        std::vector<QStringList> pages = WordsByPage(r.report);
        ASSERT_EQ(pages.size(), c.pages.size());
        for (size_t p = 0; p < pages.size(); ++p) {
            QStringList names = pages[p];
            names.removeAll(QStringLiteral("0.001"));
            const int zeros = int(pages[p].size() - names.size());
            // Of the page's two records the second has 0.001; a last odd record has 0.
            EXPECT_EQ(zeros, p * 2 + 1 < c.names.size() ? 1 : 0);
            QStringList expected = c.pages[p];
            // The third control prints every name.
            for (size_t k = p * 2; k < std::min(c.names.size(), p * 2 + 2); ++k)
                expected << QString::fromLatin1(c.names[k]);
            names.sort();
            expected.sort();
            EXPECT_EQ(names, expected) << "page " << p + 1;
        }
        EXPECT_EQ(handled, int(c.names.size()));
        EXPECT_EQ(name->OnPrint != nullptr, true);
        EXPECT_EQ(name->LastValue(), QString::fromLatin1(c.names.back()));
    }
}

TEST(ExtendedControls, PictureNamedByAFieldIsFoundAsWindowsWouldFindIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage red(4, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("stamp.bmp")), "BMP"));
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("Logo.JPG")), "JPG"));
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("twin.bmp")), "BMP"));
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("TWIN.bmp")), "BMP"));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const struct {
        const char* field;
        const char* found;
    } cases[] = {
        {"stamp", "stamp.bmp"},      // ".BMP" put on, found whatever the case
        {"STAMP.BMP", "stamp.bmp"},
        {"logo.jpg", "Logo.JPG"},
        {"Twin", ""},                // two names that differ only in case: neither
        {"twin.bmp", "twin.bmp"},    // the exact one
        {"missing", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString found = TQRPDBImage::PictureFileName(QString::fromLatin1(c.field));
        EXPECT_EQ(QFileInfo(found).fileName(), QString::fromLatin1(c.found)) << c.field;
    }

    // Printed from a record: the picture at its natural size (4 x 2 screen pixels) in the
    // control's middle (Center is on unless turned off), clipped to it; with Stretch a missing file fills the box in the colour.
    OpenPage page(300);
    auto data = std::make_unique<TQRMemDataSet>(QStringLiteral("Pics"));
    data->AddField(QStringLiteral("File"), fcWideString);
    data->AppendRecord({QStringLiteral("stamp")});
    auto* image = page.Add<TQRPDBImage>(10, 5, 20, 10);
    image->SetDataSet(data.get());
    image->SetDataField(QStringLiteral("File"));
    auto* absent = page.Add<TQRPDBImage>(40, 5, 20, 10);
    absent->SetStretch(true);
    absent->SetColor(clRed);
    absent->SetDataSet(data.get());
    absent->SetDataField(QStringLiteral("Nowhere"));
    page.Start();
    image->Print(0, 0);
    absent->Print(0, 0);
    // 4 px = 4/96 in = 12.5 dots at 300 dpi, rounded to 12 (half to even); 2 px = 6.25 -> 6;
    // moved by (236 - 12) div 2 = 112 and (118 - 6) div 2 = 56.
    EXPECT_EQ(page.canvas.log, (QStringList{"clip 118,59,354,177", "image 230,115,242,121", "unclip",
                                            "fill 472,59,709,177 #0000ff"}));
    image->LoadPicture();
    EXPECT_EQ(image->Picture()->Width(), 4);
    image->SetDataSet(nullptr);
    absent->SetDataSet(nullptr);
    QDir::setCurrent(saved);
}

TEST(ExtendedControls, TriangleAndDiagonalKindsOnPaperAndTheirHandOver)
{
    // 10, 5 mm, 20 x 10 mm at 300 dpi: x0 118, x1 354, y0 59, y1 177.
    const struct {
        TQRPShapeType kind;
        const char* drawn;
    } cases[] = {
        {qrpsDownLine, "line 118,59-354,177 w1"},
        {qrpsUpLine, "line 118,177-354,59 w1"},
        {qrpsTriangle1, "polygon 3 points 118,59 354,59 118,177 #0000ff"},
        {qrpsTriangle2, "polygon 3 points 118,59 354,59 354,177 #0000ff"},
        {qrpsTriangle3, "polygon 3 points 118,59 354,177 118,177 #0000ff"},
        {qrpsTriangle4, "polygon 3 points 354,59 118,177 354,177 #0000ff"},
        {qrpsCircle, "shape1 118,59,354,177 pen1 corners0,0"},
    };
    for (const auto& c : cases) {
        OpenPage page(300);
        auto* shape = page.Add<TQRPShape>(10, 5, 20, 10);
        shape->SetVORShape(c.kind);
        shape->Brush()->SetColor(clRed);
        page.Start();
        RecordingFilter filter;
        page.report->ExportTo(&filter);
        shape->Print(0, 0);
        // Only the base's kinds reach an export filter.
        EXPECT_EQ(filter.log.filter(QStringLiteral("graphic")).size(), c.kind == qrpsCircle ? 1 : 0) << c.kind;
        page.report->ExportTo(nullptr);
        page.canvas.log.clear();
        shape->Print(0, 0);
        EXPECT_EQ(page.canvas.log, QStringList{c.drawn}) << c.kind;
    }
}

TEST(ExtendedControls, ARedTriangleWithoutPenHasItsRightAngleBottomLeftAndADisabledOneNothing)
{
    // 10, 5 mm, 20 x 10 mm on a stored page at 96 per inch: x 38..113, y 19..57.
    OpenPage page;
    auto* shape = page.Add<TQRPShape>(10, 5, 20, 10);
    shape->SetVORShape(qrpsTriangle3);
    shape->Brush()->SetColor(clRed);
    shape->Pen()->SetStyle(psClear);
    shape->Frame()->SetDrawTop(true);
    auto* disabled = page.Add<TQRPShape>(40, 5, 20, 10);
    disabled->SetVORShape(qrpsTriangle1);
    disabled->Brush()->SetColor(clRed);
    disabled->SetEnabled(false);
    page.Start();
    page.canvas.Release();
    shape->Print(0, 0);
    disabled->Print(0, 0);
    page.report->EndRun();
    page.started = false;
    const std::unique_ptr<TMetafile> stored = page.report->QRPrinter()->GetPage(1);
    const QImage pixels = PlayPage(*stored);
    const auto at = [&](int x, int y) { return pixels.pixelColor(x, y); };
    EXPECT_EQ(at(41, 54), QColor(Qt::red)) << "near the right angle";
    EXPECT_EQ(at(108, 55), QColor(Qt::red)) << "along the bottom";
    EXPECT_EQ(at(108, 23), QColor(Qt::white)) << "the open corner";
    EXPECT_EQ(at(75, 19), QColor(Qt::black)) << "the frame's top";
    for (int x = 151; x < 226; x += 5)
        EXPECT_EQ(at(x, 25), QColor(Qt::white)) << "the disabled shape at " << x;
}

TEST(ExtendedControls, UniqueComponentNames)
{
    TForm form{nullptr};
    auto* a = new TComponent(&form);
    a->SetName(QStringLiteral("Label"));
    auto* b = new TComponent(&form);
    b->SetName(QStringLiteral("Label1"));
    const struct {
        const char* base;
        bool tryPlain;
        const char* name;
    } cases[] = {
        {"Label", true, "Label2"}, {"Label", false, "Label2"}, {"Shape", true, "Shape"}, {"Shape", false, "Shape1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindUniqueComponentName(&form, QString::fromLatin1(c.base), c.tryPlain), QString::fromLatin1(c.name))
            << c.base << c.tryPlain;
}

TEST(ExtendedControls, FormDescriptionsNameTheClassesAndTheirSwitches)
{
    RegisterReportFormClasses();
    for (const char* name : {"TQRPDBText", "TQRPDBImage", "TQRPMemo", "TQRPRichtext", "TQRPShape"})
        EXPECT_NE(ClassRegistry::Find(QString::fromLatin1(name)), nullptr) << name;
}

TEST(ExtendedControls, DesignFaceOfTheNewShapeKindsAtTwoZooms)
{
    for (int zoom : {100, 200}) {
        OpenPage page;
        page.report->SetZoom(zoom);
        // 20 x 10 mm: 76 x 38 pixels at zoom 100, 151 x 76 at zoom 200.
        const int W = zoom == 100 ? 76 : 151, H = zoom == 100 ? 38 : 76;
        auto* triangle = page.Add<TQRPShape>(0, 0, 20, 10);
        triangle->SetVORShape(qrpsTriangle4);
        triangle->Brush()->SetColor(clBlue);
        triangle->Brush()->SetStyle(bsSolid);
        QImage face(triangle->Width(), triangle->Height(), QImage::Format_RGB32);
        face.fill(QColor(0x12, 0x34, 0x56));
        {
            QPainter painter(&face);
            triangle->PaintTo(&painter);
        }
        ASSERT_EQ(face.width(), W);
        EXPECT_EQ(face.pixelColor(W - 4, H - 4), QColor(Qt::blue)) << zoom << ": the right angle bottom right";
        EXPECT_EQ(face.pixelColor(6, 6), QColor(Qt::white)) << zoom << ": white behind, not the brush";

        auto* up = page.Add<TQRPShape>(0, 0, 20, 10);
        up->SetVORShape(qrpsUpLine);
        QImage line(up->Width(), up->Height(), QImage::Format_RGB32);
        {
            QPainter painter(&line);
            up->PaintTo(&painter);
        }
        // From the bottom-left corner (0, H - 1) to the top-right (W - 1, 0).
        const int midY = (H - 1) / 2;
        bool inkNearMiddle = false;
        for (int y = midY - 1; y <= midY + 1; ++y)
            inkNearMiddle = inkNearMiddle || qGray(line.pixel((W - 1) / 2, y)) < 64;
        EXPECT_TRUE(inkNearMiddle) << zoom;
        EXPECT_GT(qGray(line.pixel(W / 4, H / 4)), 200) << zoom << ": nothing at the other diagonal";
    }
}
