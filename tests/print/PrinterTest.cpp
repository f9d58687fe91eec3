/*
 * Drives the printer object over a fake backend that records each job, and checks the paper and
 * CUPS helpers on their own. The fake has two unlike printers, so the tests can tell which one was
 * asked and whether horizontal and vertical values were mixed up. Job tests follow the order
 * BeginDoc, drawing, NewPage, EndDoc or Abort, then read the outcome from the backend's job list.
 * One test uses Qt's real print system and accepts a machine with or without queues.
 */
#include "platform/graphics/Canvas.h"
#include "platform/print/FakePrinterBackend.h"
#include "platform/print/PaperCodes.h"
#include "platform/print/Printers.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The printer owns the backend, and the pointer handed out through the parameter is valid while
// that printer lives. The default is index 1, ラベル, so a test that wants Office must select it.
std::unique_ptr<TPrinter> fakePrinter(TFakePrinterBackend** backend)
{
    TFakePrinterBackend::Printer office;
    office.name = QStringLiteral("Office");
    office.dpiX = 600;
    office.dpiY = 300;
    // 118 pixels at 600 dpi and 59 at 300 dpi are the same distance, as the two resolutions differ
    // by a factor of two.
    office.offset = QPoint(118, 59); // 5 mm
    TFakePrinterBackend::Printer label;
    label.name = QStringLiteral("ラベル");
    label.papers = {DMPAPER_JAPANESE_POSTCARD};
    auto fake = std::make_unique<TFakePrinterBackend>(std::vector{office, label}, 1);
    *backend = fake.get();
    // The bare pointer had to be taken before this move, which leaves fake empty.
    return std::make_unique<TPrinter>(std::move(fake));
}

} // namespace

TEST(Printer, ListsPrintersAndReadsCapabilities)
{
    TFakePrinterBackend* fake = nullptr;
    auto printer = fakePrinter(&fake);
    ASSERT_EQ(printer->Printers().Count(), 2);
    EXPECT_EQ(printer->PrinterIndex(), 1) << "the default printer is current";
    printer->SetPrinterIndex(0);
    EXPECT_EQ(printer->LogPixelsX(), 600);
    EXPECT_EQ(printer->LogPixelsY(), 300);
    EXPECT_EQ(printer->PhysicalOffsetX(), 118);
    // A4 portrait at 600 x 300 dpi.
    EXPECT_EQ(printer->PhysicalWidth(), 4961);
    // 297 mm / 25.4 * 300 dpi is 3507.9, rounded to 3508; the width is 210 / 25.4 * 600, or
    // 4960.6, rounded to 4961.
    EXPECT_EQ(printer->PhysicalHeight(), 3508);
    EXPECT_EQ(printer->PageWidth(), 4961 - 118 - 100);
    printer->SetOrientation(poLandscape);
    EXPECT_EQ(printer->Orientation(), poLandscape);
    // Turning the sheet does not just swap the two pixel counts, since the resolutions differ: the
    // 297 mm side now runs across at 600 dpi, giving 7016.
    EXPECT_EQ(printer->PhysicalWidth(), 7016);
    printer->SetCopies(3);
    EXPECT_EQ(printer->Copies(), 3);
    std::vector<int> codes;
    EXPECT_TRUE(printer->PaperCodes(&codes));
    EXPECT_EQ(codes.size(), 6u);
    // Selecting a printer again brings back its driver's defaults.
    printer->SetPrinterIndex(0);
    EXPECT_EQ(printer->Copies(), 1);
    EXPECT_EQ(printer->Orientation(), poPortrait);
    // With two printers, 2 is the first index out of range. The -1 below is no error but selects
    // the default printer.
    EXPECT_THROW(printer->SetPrinterIndex(2), EPrinter);
    printer->SetPrinterIndex(-1);
    EXPECT_EQ(printer->PrinterIndex(), 1);
}

TEST(Printer, JobLifeCycle)
{
    TFakePrinterBackend* fake = nullptr;
    auto printer = fakePrinter(&fake);
    // Outside a job, NewPage and EndDoc throw, while Painter answers null.
    EXPECT_THROW(printer->NewPage(), EPrinter);
    EXPECT_THROW(printer->EndDoc(), EPrinter);
    EXPECT_EQ(printer->Painter(), nullptr);
    printer->Title = QStringLiteral("請求書");
    printer->BeginDoc();
    EXPECT_TRUE(printer->Printing());
    // The refused second start leaves the running job usable, as the drawing and the new page
    // below go on in it.
    EXPECT_THROW(printer->BeginDoc(), EPrinter);
    ASSERT_NE(printer->Painter(), nullptr);
    ASSERT_NE(printer->Canvas(), nullptr);
    // Page 1 gets a line and page 2 stays blank, which the comparison of picture sizes after the
    // job depends on.
    printer->Canvas()->MoveTo(0, 0);
    printer->Canvas()->LineTo(100, 100);
    printer->NewPage();
    EXPECT_EQ(printer->PageNumber(), 2);
    EXPECT_NE(printer->Canvas(), nullptr);  // a fresh canvas for the new page
    printer->EndDoc();
    EXPECT_FALSE(printer->Printing());
    ASSERT_EQ(fake->Jobs().size(), 1u);
    EXPECT_EQ(fake->Jobs()[0].title, QStringLiteral("請求書"));
    EXPECT_EQ(fake->Jobs()[0].printer, QStringLiteral("ラベル"));
    EXPECT_EQ(fake->Jobs()[0].pages, 2);
    EXPECT_TRUE(fake->Jobs()[0].ended);
    EXPECT_EQ(printer->Canvas(), nullptr);
    EXPECT_GT(fake->Jobs()[0].pictures[0]->size(), fake->Jobs()[0].pictures[1]->size());

    printer->BeginDoc();
    printer->Abort();
    EXPECT_TRUE(printer->Aborted());
    EXPECT_TRUE(fake->Jobs()[1].aborted);

    // A start that fails in the backend must not leave the printer in the printing state.
    fake->FailNextJob = true;
    EXPECT_THROW(printer->BeginDoc(), EPrinter);
    EXPECT_FALSE(printer->Printing());
}

TEST(Printer, NoPrinterInstalledIsAStateNotAFault)
{
    TPrinter printer(std::make_unique<TFakePrinterBackend>());
    EXPECT_FALSE(printer.HasPrinters());
    EXPECT_EQ(printer.PrinterIndex(), -1);
    // Asking for the default printer when there is none must not throw; the reads below then give
    // zeros.
    printer.SetPrinterIndex(-1);
    EXPECT_EQ(printer.LogPixelsX(), 0);
    EXPECT_EQ(printer.GetDeviceMode().dmFields, 0u);
    std::vector<int> codes;
    EXPECT_FALSE(printer.PaperCodes(&codes));
    try {
        printer.BeginDoc();
        // Reached when BeginDoc did not throw, so a missing exception fails the test.
        FAIL();
    } catch (const EPrinter& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("no printer installed"))) << e.what();
    }
}

TEST(Printer, QtPrintSystemAnswersWithoutHanging)
{
    // This machine may or may not have print queues; either way the list comes back and a job
    // either starts or is refused with a message.
    TPrinter printer;
    if (!printer.HasPrinters()) {
        EXPECT_EQ(printer.PrinterIndex(), -1);
        EXPECT_THROW(printer.BeginDoc(), EPrinter);
    } else {
        EXPECT_GE(printer.PrinterIndex(), 0);
        EXPECT_GT(printer.LogPixelsX(), 0);
    }
}

TEST(PaperCodes, SizesAndRecognition)
{
    // Width and length are in millimetres, and their order matters: 279.4 x 431.8 is Tabloid, the
    // same sheet turned is Ledger. A near miss is no match, as 250 x 353 has a code and 250 x 354
    // gives 0.
    struct Case {
        double w, l;
        int code;
    } cases[] = {
        {210, 297, DMPAPER_A4},           // not A4 Small
        {297, 210, DMPAPER_A4_TRANSVERSE}, // exact before turned
        {215.9, 279.4, DMPAPER_LETTER},   // not Letter Small or Note
        {279.4, 431.8, DMPAPER_TABLOID},
        {431.8, 279.4, DMPAPER_LEDGER},
        {250, 353, DMPAPER_ENV_B4},       // before B4 (ISO)
        {182, 257, DMPAPER_B5},
        {257, 364, DMPAPER_B4},           // JIS B4, as printers give it
        {250, 354, 0},                    // no paper
        {100, 148, DMPAPER_JAPANESE_POSTCARD},
        {148, 105, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaperCodeForSize(c.w, c.l), c.code) << c.w << " x " << c.l;
    double w = 0, l = 0;
    EXPECT_TRUE(PaperCodeSize(DMPAPER_ENV_9, &w, &l));
    EXPECT_DOUBLE_EQ(w, 98.43);
    // A user-defined paper has no size of its own to look up.
    EXPECT_FALSE(PaperCodeSize(DMPAPER_USER, &w, &l));
    EXPECT_EQ(PageSizeForPaperCode(DMPAPER_A3).id(), QPageSize::A3);
    EXPECT_EQ(PaperCodeForPageSize(QPageSize(QPageSize::A5)), DMPAPER_A5);
    // The custom size is given in tenths of a millimetre, so 1050 x 1480 becomes 105 x 148 mm.
    const QSizeF custom = PageSizeForPaperCode(DMPAPER_USER, 1050, 1480).size(QPageSize::Millimeter);
    EXPECT_NEAR(custom.width(), 105, 0.5);
    EXPECT_NEAR(custom.height(), 148, 0.5);
}

TEST(PaperCodes, CupsOptions)
{
    TDeviceMode m;
    m.dmFields = DM_DEFAULTSOURCE | DM_DUPLEX | DM_COLOR | DM_PRINTQUALITY;
    m.dmDefaultSource = DMBIN_MANUAL;
    m.dmDuplex = DMDUP_VERTICAL;
    m.dmColor = DMCOLOR_MONOCHROME;
    m.dmPrintQuality = 600;
    // Names and values alternate in one list, and comparing the joined text also fixes the order
    // of the options.
    EXPECT_EQ(CupsOptionsForDeviceMode(m).join(u' '),
              QStringLiteral("media-source manual printer-resolution 600dpi print-color-mode monochrome "
                             "sides two-sided-long-edge"));
    // The other members keep their values from above, so their absence from the result shows that
    // dmFields decides what is written.
    m.dmFields = DM_DUPLEX;
    m.dmDuplex = DMDUP_HORIZONTAL;
    EXPECT_EQ(CupsOptionsForDeviceMode(m).join(u' '), QStringLiteral("sides two-sided-short-edge"));
    m.dmFields = 0;
    EXPECT_TRUE(CupsOptionsForDeviceMode(m).isEmpty());
}

TEST(PaperCodes, SettingsMadeOneAtATimeAddUpInTheJobOptions)
{
    TDeviceMode kept;
    TDeviceMode bin;
    bin.dmDefaultSource = DMBIN_MANUAL;
    // The mask passed here picks what is copied; bin's own dmFields was never set.
    MergeDeviceMode(kept, bin, DM_DEFAULTSOURCE);
    // A later call naming only the copies carries other values that must not overwrite.
    TDeviceMode copies;
    copies.dmCopies = 3;
    copies.dmDefaultSource = DMBIN_UPPER;
    MergeDeviceMode(kept, copies, DM_COPIES);
    EXPECT_EQ(kept.dmFields, DM_DEFAULTSOURCE | DM_COPIES);
    EXPECT_EQ(kept.dmCopies, 3);
    // The copies are kept in the merged mode but add no option to this list.
    EXPECT_EQ(CupsOptionsForDeviceMode(kept).join(u' '), QStringLiteral("media-source manual"));
}
