/*
 * Checks how pages, bands and controls keep their measures and turn them into other units and into
 * screen pixels. Values are set in one unit, read back in another or as the rounded pixel bounds
 * of the control that owns the size, and finally written to a stream and read again. The default
 * unit is shared by the whole process and decides paper, margins and units of a new page, so a
 * guard object sets it for each test.
 */
#include "report/core/QRBands.h"
#include "report/core/QRPrintable.h"
#include "report/core/RororAvu.h"

#include <gtest/gtest.h>

namespace {

// Runs with new pages in the metric default unless a test says otherwise.
struct MetricDefault {
    // Set on entry and again on exit, so a test that switches to inches cannot affect the ones
    // that run after it, even if it leaves early.
    MetricDefault() { SetQRDefaultUnits(TQRUnit::MM); }
    ~MetricDefault() { SetQRDefaultUnits(TQRUnit::MM); }
};

} // namespace

TEST(Units, NewPageFollowsTheMeasurementSystem)
{
    MetricDefault metric;
    TCustomRororAvu report;
    TQRPage* page = report.Page();
    EXPECT_EQ(page->GetPaperSize(), TQRPaperSize::A4);
    EXPECT_EQ(page->GetUnits(), TQRUnit::MM);
    EXPECT_DOUBLE_EQ(double(page->Width()), 210);
    EXPECT_DOUBLE_EQ(double(page->Length()), 297);
    for (TQRPageValue margin : {TQRPageValue::BottomMargin, TQRPageValue::TopMargin,
                                TQRPageValue::LeftMargin, TQRPageValue::RightMargin})
        EXPECT_DOUBLE_EQ(double(page->GetValue(margin)), 10) << int(margin);
    EXPECT_EQ(page->Columns(), 1);
    EXPECT_TRUE(page->GetRuler());
    // The report's pixel size at 96 pixels per inch: A4 is 794 x 1123.
    EXPECT_EQ(report.Width(), 794);
    EXPECT_EQ(report.Height(), 1123);

    // The default is read when a page is created, so a second report is needed to see the change.
    SetQRDefaultUnits(TQRUnit::Inches);
    TCustomRororAvu us;
    EXPECT_EQ(us.Page()->GetPaperSize(), TQRPaperSize::Letter);
    EXPECT_EQ(us.Page()->GetUnits(), TQRUnit::Inches);
    EXPECT_DOUBLE_EQ(double(us.Page()->Width()), 8.5);
    EXPECT_DOUBLE_EQ(double(us.Page()->TopMargin()), 0.5);
    EXPECT_DOUBLE_EQ(double(us.Page()->LeftMargin()), 0.5);
}

// The expected sizes are those after turning: A5 is 148 x 210, so landscape gives 210 x 148.
// A4Trans is already wider than long in portrait. Running each case in both orders makes sure that
// neither setter undoes the other.
TEST(Units, PaperAndOrientationInEitherOrder)
{
    MetricDefault metric;
    struct Case {
        TQRPaperSize paper;
        TPrinterOrientation orientation;
        double width, length;
    } cases[] = {
        {TQRPaperSize::A5, poLandscape, 210, 148}, {TQRPaperSize::A3, poPortrait, 297, 420},
        {TQRPaperSize::B4, poLandscape, 364, 257}, {TQRPaperSize::B5, poPortrait, 182, 257},
        {TQRPaperSize::B4ISO, poPortrait, 250, 353},
        {TQRPaperSize::Env9, poPortrait, 98.43, 225.4}, {TQRPaperSize::A4Trans, poPortrait, 297, 210},
    };
    for (const Case& c : cases) {
        for (bool paperFirst : {true, false}) {
            TCustomRororAvu report;
            TQRPage* page = report.Page();
            if (paperFirst) {
                page->SetPaperSize(c.paper);
                page->SetOrientation(c.orientation);
            } else {
                page->SetOrientation(c.orientation);
                page->SetPaperSize(c.paper);
            }
            EXPECT_NEAR(double(page->Width()), c.width, 1e-9) << QRPaperName(c.paper).toStdString();
            EXPECT_NEAR(double(page->Length()), c.length, 1e-9) << QRPaperName(c.paper).toStdString();
            EXPECT_EQ(page->GetPaperSize(), c.paper);
            // The page passes its orientation on to the report's printer settings, so the two must
            // agree.
            EXPECT_EQ(report.PrinterSettings()->Orientation(), c.orientation);
        }
    }
}

// Width and length can be changed only under Custom, which starts from the size the page had. At
// 96 pixels per inch 105 mm is 396.85, so the report becomes 397 pixels wide.
TEST(Units, CustomPaperAndFixedSizes)
{
    MetricDefault metric;
    TCustomRororAvu report;
    TQRPage* page = report.Page();
    page->SetValue(TQRPageValue::Length, 300);
    EXPECT_DOUBLE_EQ(double(page->Length()), 297) << "a named paper keeps its size";
    page->SetPaperSize(TQRPaperSize::Custom);
    EXPECT_DOUBLE_EQ(double(page->Width()), 210) << "Custom keeps the current size";
    page->SetValue(TQRPageValue::Width, 105);
    page->SetValue(TQRPageValue::Length, 148);
    EXPECT_EQ(report.Width(), 397);
    page->SetOrientation(poLandscape);
    EXPECT_DOUBLE_EQ(double(page->Width()), 148);
    EXPECT_DOUBLE_EQ(double(page->Length()), 105);
    // Setting the orientation it already has must not swap the sides a second time.
    page->SetOrientation(poLandscape);
    EXPECT_DOUBLE_EQ(double(page->Width()), 148);
    // Characters measure the two directions differently; turning the paper keeps its size.
    report.SetUnits(TQRUnit::Characters);
    page->SetOrientation(poPortrait);
    report.SetUnits(TQRUnit::MM);
    EXPECT_DOUBLE_EQ(double(page->Width()), 105);
    EXPECT_DOUBLE_EQ(double(page->Length()), 148);
    // Zero and negative column counts still leave one column, so code that divides by the count is
    // not given zero.
    page->SetColumns(0);
    page->SetColumns(-2);
    EXPECT_EQ(page->Columns(), 1);
}

// LoadUnit takes tenths of a millimetre, so 254 is one inch, and SaveUnit goes the other way. A
// character unit depends on the report's font and differs by direction: at size 12 it is about
// 26.25 tenths across and 47.67 down.
TEST(Units, Conversions)
{
    MetricDefault metric;
    TCustomRororAvu report;
    report.Font()->SetSize(12);
    TQRPage* page = report.Page();
    struct Case {
        TQRUnit unit;
        bool horizontal;
        double value;
    } cases[] = {
        {TQRUnit::MM, true, 25.4},     {TQRUnit::Inches, true, 1}, {TQRUnit::Pixels, true, 96},
        {TQRUnit::Native, true, 254},  {TQRUnit::Characters, true, 254 / 26.246719160104987},
        {TQRUnit::Characters, false, 254 / 47.67060367454068},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(double(page->LoadUnit(254, c.unit, c.horizontal)), c.value, 1e-9) << int(c.unit);
        EXPECT_NEAR(double(page->SaveUnit(page->LoadUnit(254, c.unit, c.horizontal), c.unit, c.horizontal)), 254,
                    1e-9);
    }
    EXPECT_NEAR(double(page->LoadUnit(262.47L, TQRUnit::Characters, true)), 10, 1e-3);
    EXPECT_NEAR(double(page->LoadUnit(262.47L, TQRUnit::Characters, false)), 5.506, 1e-3);
    page->SetZoom(50);
    // Pixels follow the zoom: 96 x 50 / 100 = 48.
    EXPECT_DOUBLE_EQ(double(page->LoadUnit(254, TQRUnit::Pixels, true)), 48);
    report.Font()->SetSize(10);
    // The unit across changes inversely with the font size here: 26.2467 x 12 and 31.496 x 10 both
    // give 314.96.
    EXPECT_NEAR(double(page->LoadUnit(31.496L, TQRUnit::Characters, true)), 1, 1e-4);

    // Without a parent there is no font to measure characters by, so the conversion throws instead
    // of returning a number.
    TQRPrintableSize orphan(nullptr);
    EXPECT_THROW(orphan.LoadUnit(10, TQRUnit::Characters, true), Exception);
    // Halves go to the even neighbour, so 2.5 goes down and 3.5 goes up. Pixel positions that end
    // in exactly one half depend on this.
    EXPECT_EQ(QRRound(2.5L), 2);
    EXPECT_EQ(QRRound(3.5L), 4);
}

TEST(Units, BandsAndControlsMirrorIntoPixels)
{
    MetricDefault metric;
    TQRCustomBand band(nullptr);
    band.SetBounds(5, 7, 0, 0);
    band.Size()->SetValue(TQRBandValue::Length, 25.4);
    band.Size()->SetValue(TQRBandValue::Width, 50.8);
    EXPECT_EQ(band.Left(), 5);
    EXPECT_EQ(band.Height(), 96);
    EXPECT_EQ(band.Width(), 192);
    // An index that is no band value is ignored and leaves the height as it was.
    band.Size()->SetValue(7, 99);
    EXPECT_DOUBLE_EQ(double(band.Size()->Height()), 25.4);

    TQRPrintable label(nullptr);
    label.SetParent(&band);
    TQRPrintableSize* size = label.Size();
    // The pixels are rounded one by one: 10 mm is 37.80, 20 mm 75.59, 30 mm 113.39 and 5 mm 18.90.
    size->SetValue(TQRSizeValue::Left, 10);
    size->SetValue(TQRSizeValue::Top, 20);
    size->SetValue(TQRSizeValue::Width, 30);
    size->SetValue(TQRSizeValue::Height, 5);
    EXPECT_EQ(label.Left(), 38);  // 37.795... px
    EXPECT_EQ(label.Top(), 76);
    EXPECT_EQ(label.Width(), 113);
    EXPECT_EQ(label.Height(), 19);
    size->SetZoom(200);
    band.SetZoom(200);
    size->SetUnits(TQRUnit::Pixels);
    // Both zooms are 200, and the expected width is 2 x 2 times the 113.386 pixels of 30 mm. It
    // comes from the exact measure, as the rounded bounds would give 4 x 113 = 452.
    EXPECT_NEAR(double(size->Width()), 4 * 113.38582677165354, 1e-9);
}

TEST(Units, StoredValues)
{
    MetricDefault metric;
    TCustomRororAvu report;
    TQRPage* page = report.Page();
    for (TQRPageValue margin : {TQRPageValue::BottomMargin, TQRPageValue::TopMargin,
                                TQRPageValue::LeftMargin, TQRPageValue::RightMargin})
        page->SetValue(margin, 0);
    page->SetPaperSize(TQRPaperSize::A5);
    TMemoryStream stream;
    page->WriteValues(&stream);
    const QByteArray bytes = stream.Bytes();
    // One marker byte, seven values of 11 bytes and a closing zero make 79. The second value
    // therefore starts at 1 + 11 = 12 and the fourth at 1 + 33 = 34.
    ASSERT_EQ(bytes.size(), 79);
    EXPECT_EQ(bytes.left(1), QByteArray("\x01"));
    EXPECT_EQ(bytes.mid(12, 11), QByteArray::fromHex("05000000000000408" "30a40"));
    EXPECT_EQ(bytes.mid(34, 11), QByteArray::fromHex("0500000000000000b90940"));
    EXPECT_EQ(bytes.right(1), QByteArray(1, '\0'));

    TCustomRororAvu other;
    stream.SetPosition(0);
    // A named paper keeps its own size, so the reading page is made Custom first. Its default
    // margins are 10 mm, so a top margin of 0 afterwards must come from the stream.
    other.Page()->SetPaperSize(TQRPaperSize::Custom);
    other.Page()->ReadValues(&stream);
    EXPECT_DOUBLE_EQ(double(other.Page()->Width()), 148);
    EXPECT_DOUBLE_EQ(double(other.Page()->TopMargin()), 0);
    EXPECT_EQ(other.Height(), 794);

    TMemoryStream bad;
    // The list marker and a value's type byte are there but the value itself is missing, so
    // reading must end in an error and not in a partly read number.
    bad.WriteBuffer("\x01\x05", 2);
    bad.SetPosition(0);
    TQRCustomBand band(nullptr);
    EXPECT_THROW(band.Size()->ReadValues(&bad), EReadError);
    TMemoryStream wrongMarker;
    // The first byte must be the marker 1 that WriteValues puts there; a different one is refused
    // at once.
    wrongMarker.WriteBuffer("\x02", 1);
    wrongMarker.SetPosition(0);
    EXPECT_THROW(band.Size()->ReadValues(&wrongMarker), EReadError);
}
