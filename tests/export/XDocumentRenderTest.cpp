// Pages of XML report documents drawn into bitmaps, a metafile and a fake printer, with their
// pixels and hit lists checked.
#include "XDocumentSupport.h"

#include "report/export/xdoc/QRXDocument.h"

#include "report/core/RororAvu.h"
#include "tests/report/FakePrinters.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/MetafileCanvas.h"
#include "platform/gui/ExtCtrls.h"

using namespace xdoctest;

namespace {

// Gives a 4 by 3 bitmap of one colour as the hex digits of its saved bytes, the form in which an
// Image item carries its data. Upper case is what the renderer accepts; the lower-case variant
// feeds the item that must draw nothing.
QString bmpHex(QRgb colour, bool lower = false)
{
    TBitmap bitmap;
    bitmap.SetSize(4, 3);
    bitmap.MutableImage().fill(colour);
    const QByteArray hex = bitmap.SaveToBytes().toHex();
    return QString::fromLatin1(lower ? hex : hex.toUpper());
}

// Puts the text on a line of its own between the tags, as the writer does. Without a text the
// element still holds an empty line.
QString item(const QString& attributes, const QString& text = QString())
{
    return QStringLiteral("<Item %1>\n%2\n</Item>\n").arg(attributes, text);
}

// One page of every item kind the tests look at.
QString samplePage()
{
    // The items are spread out so that each check has a spot of its own. Under (50 to 70 mm) and
    // Over (55 to 75 mm) overlap on purpose. Broken, Lower and Unscaled each differ from Pic in
    // the one thing that stops the drawing. The band gives its position in tenths of a millimetre,
    // the others in millimetres. In the vector text "!" separates commands and "?" their fields.
    // Moving an item means adjusting the pixel checks below.
    return QStringLiteral("<Page Number=\"1\">\n") +
           item(QStringLiteral("Type=\"Graphic\" LY=\"1\" X=\"10.00\" Y=\"20.00\" LW=\"0.10\" SP=\"3\" Width=\"0.50\" "
                               "Height=\"50.00\" Color=\"#FF0000\" FT=\"Out\" CID=\"Line\"")) +
           item(QStringLiteral("Type=\"Graphic\" LY=\"2\" X=\"50\" Y=\"50\" SP=\"0\" Width=\"20\" Height=\"20\" "
                               "BC=\"#FF0000\" FT=\"Fill\" CID=\"Under\"")) +
           item(QStringLiteral("Type=\"Graphic\" LY=\"1\" X=\"55\" Y=\"55\" SP=\"0\" Width=\"20\" Height=\"20\" "
                               "BC=\"#0000FF\" FT=\"Fill\" CID=\"Over\"")) +
           item(QStringLiteral("Type=\"Graphic\" LY=\"3\" X=\"100\" Y=\"100\" SP=\"0\" Width=\"20\" Height=\"20\" "
                               "BC=\"#00FF00\" FT=\"Fill\" CID=\"Hidden\"")) +
           item(QStringLiteral("Type=\"Graphic\" LY=\"1\" X=\"100\" Y=\"150\" SP=\"4\" Width=\"20\" Height=\"10\" "
                               "Color=\"#000000\" CID=\"TopBottom\" DBR=\"7\"")) +
           item(QStringLiteral("Type=\"Text\" LY=\"0\" Font=\"IPAGothic\" X=\"20\" Y=\"200\" Height=\"12\" "
                               "Color=\"#000000\" CID=\"Found\""),
                QStringLiteral("Find me")) +
           item(QStringLiteral("Type=\"Text\" LY=\"0\" Font=\"IPAGothic\" X=\"150\" Y=\"260\" Height=\"14\" FR=\"900\" "
                               "Color=\"#000000\" CID=\"Turned\""),
                QStringLiteral("Rotated text")) +
           item(QStringLiteral("Type=\"Image\" X=\"20\" Y=\"230\" Width=\"4\" Height=\"3\" LY=\"1\" Cmp=\"None\" CID=\"Pic\""),
                bmpHex(qRgb(0, 0, 255))) +
           item(QStringLiteral("Type=\"Image\" X=\"60\" Y=\"230\" Width=\"4\" Height=\"3\" LY=\"1\" Cmp=\"lzw\" CID=\"Broken\""),
                QStringLiteral("0102FFFF80")) +
           item(QStringLiteral("Type=\"Image\" X=\"80\" Y=\"230\" Width=\"4\" Height=\"3\" LY=\"1\" Cmp=\"None\" CID=\"Lower\""),
                bmpHex(qRgb(0, 0, 255), true)) +
           item(QStringLiteral("Type=\"Image\" X=\"90\" Y=\"230\" Width=\"4\" Height=\"3\" LY=\"1\" XS=\"0\" Cmp=\"None\" CID=\"Unscaled\""),
                bmpHex(qRgb(0, 0, 255))) +
           QStringLiteral("<Item Type=\"Band\" X=\"100\" Y=\"500\" Width=\"200\" Height=\"30\" LY=\"1\" CID=\"Detail\" DBR=\"3\"></Item>\n") +
           item(QStringLiteral("Type=\"Vector\" LY=\"1\""), QStringLiteral(" 5?255!9?3!1?400?10!2?400?60!1?450?10!2?abc?60!2?450?60")) +
           QStringLiteral("</Page>");
}

// Each test gets a new document with the sample page loaded and an image control attached, but
// nothing rendered yet. The colour and box helpers are static so that tests outside this fixture
// can call them through RenderTest.
struct RenderTest : ::testing::Test {
    TQRXDocument doc{nullptr};
    TImage image{nullptr};
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running on an empty document.
        ASSERT_TRUE(doc.LoadQXDString(DocText(samplePage())));
        doc.SetImageControl(&image);
    }
    // Gives the picture as it stands in the control at the moment of the call, so it has to be
    // fetched again after each rendering.
    QImage shown() const { return image.Picture()->Bitmap()->Image(); }
    // The margins leave room for smoothed edges, while isWhite demands the exact value and so
    // notices even a faint trace of drawing.
    static bool isRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
    static bool isWhite(QRgb p) { return p == qRgb(255, 255, 255); }
    // Millimetres to pixels at 96 per inch, rounded to the nearest: 10 mm gives 37.8 and so 38.
    static int px(double mm) { return int(std::nearbyint(mm * 96 / 25.4)); }
    // Bounding box of the dark pixels in a region.
    static QRect inked(const QImage& img, const QRect& region)
    {
        // Starts as a null rectangle, and uniting with a null rectangle gives the other one. A
        // region without dark pixels therefore returns an invalid box, which callers can test. The
        // loops include bottom() and right(), as QRect counts both as inside.
        QRect box;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                if (qGray(img.pixel(x, y)) < 100)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

} // namespace

// Reads single pixels after one rendering at 100 percent and then repeats the line check at 500,
// where rounding and pen width come out differently.
TEST_F(RenderTest, PageSizePositionsLayersAndPenWidths)
{
    doc.RenderPage(0);
    const QImage page = shown();
    ASSERT_EQ(page.size(), QSize(794, 1123));  // A4 at 96 pixels per inch
    // The line at X 10.00 mm is at pixel 38 and 1 pixel wide (0.1 mm raised to one pixel).
    EXPECT_TRUE(isRed(page.pixel(38, 100)));
    // The neighbours on both sides must be free of red, which pins the width to one pixel as well
    // as the position.
    EXPECT_FALSE(isRed(page.pixel(39, 100)));
    EXPECT_FALSE(isRed(page.pixel(37, 100)));
    // Layer 1 lies over layer 2; layer 3 is not drawn.
    EXPECT_EQ(page.pixel(px(52), px(52)), qRgb(255, 0, 0));
    // The point at 60 mm lies in both squares and shows the upper one, whereas 52 mm lies in the
    // lower square alone.
    EXPECT_EQ(page.pixel(px(60), px(60)), qRgb(0, 0, 255));
    EXPECT_TRUE(isWhite(page.pixel(px(110), px(110))));
    // A shape code that draws nothing.
    EXPECT_TRUE(isWhite(page.pixel(px(110), px(150))));
    // The plain picture at its own size; damaged, lower-case and unscaled ones draw nothing.
    EXPECT_EQ(page.pixel(px(20) + 1, px(230) + 1), qRgb(0, 0, 255));
    EXPECT_TRUE(isWhite(page.pixel(px(60) + 1, px(230) + 1)));
    EXPECT_TRUE(isWhite(page.pixel(px(80) + 1, px(230) + 1)));
    EXPECT_TRUE(isWhite(page.pixel(px(90) + 1, px(230) + 1)));
    // The vector drawing: pen 3 wide in red; its second line ends at the field that is no number.
    EXPECT_TRUE(isRed(page.pixel(400, 30)));
    // A one-pixel pen would leave column 401 untouched; three pixels around 400 reach it.
    EXPECT_TRUE(isRed(page.pixel(401, 30)));
    EXPECT_FALSE(isRed(page.pixel(450, 30)));

    // There is no RenderPage call after this, so setting the factor has to redraw the page by
    // itself.
    doc.SetZoomFactor(500);
    const QImage big = shown();
    // The width is five times the rounded 794. Scaling before rounding would give 3968.5 and miss
    // this number.
    ASSERT_EQ(big.width(), 3970);
    // Here the position is scaled first and rounded last: 188.98 becomes 189.
    const int x = int(std::nearbyint(10 * 5 * 96 / 25.4));
    int redColumns = 0;
    for (int dx = -3; dx <= 3; ++dx)
        redColumns += isRed(big.pixel(x + dx, 600)) ? 1 : 0;
    // 0.1 mm at five times the size is 0.5 mm or 1.89 pixels, so the pen is now two pixels wide.
    // Seven columns are counted because the test leaves open which side the second pixel falls on.
    EXPECT_EQ(redColumns, 2);
}

// Rendering also fills the hit lists, so the page has to be rendered before any position can be
// looked up. Controls and bands are asked for by separate calls.
TEST_F(RenderTest, HitListsOfControlsAndBands)
{
    doc.RenderPage(0);
    UnicodeString name, text;
    // Begins with a value that no item carries, so a lookup that left it alone would show.
    int record = -1;
    // A shape that draws nothing is still found, inside its rectangle only.
    EXPECT_TRUE(doc.GetControlFromPosition(px(110), px(155), name, record, text));
    EXPECT_EQ(name, QStringLiteral("TopBottom"));
    EXPECT_EQ(record, 7);
    EXPECT_FALSE(doc.GetControlFromPosition(px(100), px(155), name, record, text));  // on the border
    // A miss also clears the name, and no result of the previous hit is left in it.
    EXPECT_TRUE(name.isEmpty());
    // The picture is 4 by 3 pixels, so the offsets 2 and 1 are well inside its border.
    EXPECT_TRUE(doc.GetControlFromPosition(px(20) + 2, px(230) + 1, name, record, text));
    EXPECT_EQ(name, QStringLiteral("Pic"));
    EXPECT_TRUE(doc.GetControlFromPosition(px(20) + 3, px(200) + 3, name, record, text));
    EXPECT_EQ(name, QStringLiteral("Found"));
    EXPECT_EQ(text, QStringLiteral("Find me"));
    // Damaged pictures and items on the hidden layer leave no entry at all, unlike the shape code
    // that draws nothing and can still be found.
    for (const auto& entry : doc.FPageItems) {
        EXPECT_NE(entry->controlID, QStringLiteral("Broken"));
        EXPECT_NE(entry->controlID, QStringLiteral("Lower"));
        EXPECT_NE(entry->controlID, QStringLiteral("Hidden"));
    }
    // The band lies above its reference point (10 mm, 50 mm given in tenths).
    EXPECT_TRUE(doc.GetBandFromPosition(px(10) + 5, px(50) - 5, name, record, text));
    EXPECT_EQ(name, QStringLiteral("Detail"));
    // A band reports this fixed word where a control would report its own text.
    EXPECT_EQ(text, QStringLiteral("band"));
    EXPECT_EQ(record, 3);
    EXPECT_FALSE(doc.GetBandFromPosition(px(10) + 5, px(50) + 5, name, record, text));
}

// The search text changes the picture itself: a matching text gets a red frame at the next
// rendering. The same page then serves to check the text with FR 900, which is given in tenths of
// a degree.
TEST_F(RenderTest, SearchFrameAndRotation)
{
    doc.RenderPage(0);
    // Checked before the search as well, so the red found later can come from nothing but the
    // frame.
    EXPECT_FALSE(isRed(shown().pixel(px(20), px(200) + 4)));
    // Written in capitals while the item says "Find me", so the match has to ignore case.
    doc.SetSearchText(QStringLiteral("FIND"));
    doc.RenderPage(0);
    const QImage page = shown();
    EXPECT_TRUE(isRed(page.pixel(px(20), px(200) + 4)));
    // Turned by 90 degrees: the text runs upwards from its point, taller than wide.
    const QRect box = inked(page, QRect(px(150) - 60, px(260) - 200, 120, 260));
    // The comparisons below would mean nothing for an empty box.
    ASSERT_TRUE(box.isValid());
    EXPECT_GT(box.height(), 2 * box.width());
    // The text starts at its point and goes up, so no ink may lie below that point beyond two
    // pixels of tolerance.
    EXPECT_LE(box.bottom(), px(260) + 2);
}

TEST(XDocumentRender, ImageWithoutCompressionSaysItIsNotAvailable)
{
    // Without the prologue no declaration supplies Cmp.
    TQRXDocument doc(nullptr);
    // The false leaves out the declarations. With them Cmp would default to None, and the item
    // would count as a plain picture.
    ASSERT_TRUE(doc.LoadQXDString(DocText(QStringLiteral("<Page Number=\"1\"><Item Type=\"Image\" X=\"20\" Y=\"20\" "
                                                         "Width=\"4\" Height=\"3\" LY=\"1\">00</Item></Page>"),
                                          false)));
    TBitmap bitmap;
    doc.RenderPageToBM(&bitmap, 0);
    ASSERT_EQ(bitmap.Width(), 794);
    const QRect box = RenderTest::inked(bitmap.Image(), QRect(60, 60, 300, 40));
    // The picture would cover 4 pixels, so ink more than 50 wide has to be the message.
    EXPECT_GT(box.width(), 50);  // the words
}

TEST_F(RenderTest, BitmapsOfTheirOwnResolutionMetafilesAndThumbnails)
{
    TBitmap fine;
    // The bitmap's own resolution sets the scale: 210 mm at 192 per inch is 1587.4 pixels, and the
    // line at 10 mm moves to column 76.
    fine.SetPixelsPerInch(192);
    doc.RenderPageToBM(&fine, 0);
    ASSERT_EQ(fine.Width(), 1587);
    EXPECT_TRUE(RenderTest::isRed(fine.Image().pixel(76, 200)));
    // Drawing at another resolution must not leave a changed zoom in the document.
    EXPECT_EQ(doc.ZoomFactor(), 100);

    TMetafile metafile;
    metafile.SetWidth(794);
    metafile.SetHeight(1123);
    {
        // The inner block ends the canvas before the metafile is used, because the recorded
        // drawing is handed to the metafile when its canvas is destroyed.
        TMetafileCanvas canvas(&metafile);
        doc.RenderPageToMetafile(&canvas, 0);
    }
    ASSERT_FALSE(metafile.Empty());
    TBitmap played;
    // Played back at the original size, so the same pixel positions hold as for the direct
    // rendering.
    played.SetSize(794, 1123);
    played.Canvas()->Draw(0, 0, &metafile);
    EXPECT_TRUE(RenderTest::isRed(played.Image().pixel(38, 100)));
    EXPECT_EQ(played.Image().pixel(px(60), px(60)), qRgb(0, 0, 255));

    // Thumbnails: 80 % of the rectangle's width; a running report's seventh page has none.
    QString pages;
    for (int i = 1; i <= 7; ++i)
        pages += QStringLiteral("<Page Number=\"%1\"></Page>").arg(i);
    TQRXDocument seven(nullptr);
    ASSERT_TRUE(seven.LoadQXDString(DocText(pages)));
    // The caller owns the returned bitmap, hence the unique_ptr.
    std::unique_ptr<TBitmap> first(seven.RenderThumbnail(0, TRect{0, 0, 100, 150}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 80);
    // Index 6 is the seventh page. It gives a null pointer until FinishReport marks the report as
    // complete, and after that the same call yields a bitmap.
    EXPECT_EQ(seven.RenderThumbnail(6, TRect{0, 0, 100, 150}), nullptr);
    seven.FinishReport();
    std::unique_ptr<TBitmap> last(seven.RenderThumbnail(6, TRect{0, 0, 100, 150}));
    EXPECT_TRUE(last);
}

// The page range comes from the printer settings of the report attached to the document. Each case
// sets up its own printers, report and document, so no job of an earlier case is counted.
TEST(XDocumentPrint, PageRangesPrintOnlyTheirPagesWithBreaksBetween)
{
    QString pages;
    for (int i = 1; i <= 4; ++i)
        pages += QStringLiteral("<Page Number=\"%1\"><Item Type=\"Text\" X=\"10\" Y=\"10\" Height=\"10\">page %1</Item></Page>").arg(i);
    struct Case {
        int first, last;
        int printed;
    };
    // First page, last page and expected number. Zeros print all four pages, a last page of 99 is
    // cut to the end so that 3 and 4 remain, a first page of 0 starts at page 1, and 5 to 9 lies
    // wholly outside.
    const Case cases[] = {{2, 3, 2}, {0, 0, 4}, {3, 99, 2}, {0, 1, 1}, {5, 9, 0}};
    for (const Case& c : cases) {
        // Has to be in place before the TPrinter is created, which then finds the fake office
        // printer.
        ScopedFakePrinters printers({OfficePrinter()});
        TCustomRororAvu report(nullptr);
        report.PrinterSettings()->FFirstPage = c.first;
        report.PrinterSettings()->FLastPage = c.last;
        TQRXDocument doc(nullptr);
        ASSERT_TRUE(doc.LoadQXDString(DocText(pages)));
        doc.SetRororavu(&report);
        TPrinter printer;
        doc.Print(&printer);
        const auto& jobs = ScopedFakePrinters::Of(&printer)->Jobs();
        // A range outside the document starts no job at all.
        ASSERT_EQ(jobs.size(), c.printed > 0 ? 1u : 0u) << c.first << "-" << c.last;
        if (c.printed > 0) {
            EXPECT_TRUE(jobs[0].ended);
            // The fake keeps one picture per printed page, so this is the page count. Together
            // with the single job it shows that the pages were separated by breaks and not sent as
            // jobs of their own.
            EXPECT_EQ(int(jobs[0].pictures.size()), c.printed) << c.first << "-" << c.last;
        }
        // Holds for the case that prints nothing too: printing gives the zoom back on each path.
        EXPECT_EQ(doc.ZoomFactor(), 100);
    }
    // An empty printer list. The document must report this through an EPrinter exception and not
    // return quietly.
    ScopedFakePrinters none;
    TQRXDocument doc(nullptr);
    ASSERT_TRUE(doc.LoadQXDString(DocText(pages)));
    TPrinter printer;
    try {
        doc.Print(&printer);
        ADD_FAILURE() << "printing without a printer succeeded";
    } catch (const EPrinter& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("no printer"))) << e.Message.toStdString();
    }
}
