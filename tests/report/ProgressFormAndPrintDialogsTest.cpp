// The progress window (its layout, every fifth percent, Cancel) and the engine's print dialogs
// answered through the platform's dialog handler.
#include "FakePrinters.h"
#include "ReportOnForm.h"

#include "platform/gui/ComCtrls.h"
#include "platform/gui/PostedMessages.h"
#include "platform/gui/StdCtrls.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRPrintDialogs.h"
#include "report/preview/QRProgress.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Gives a borrowed pointer, with ownership staying in `form`; it is null when the form is of
// another class.
TQRProgressForm* progressForm(const std::unique_ptr<TForm>& form)
{
    return dynamic_cast<TQRProgressForm*>(form.get());
}

// Listed second in the dialog tests, so choosing it moves the printer index from 0 to 1 and a
// change of printer becomes visible.
TFakePrinterBackend::Printer labelPrinter()
{
    TFakePrinterBackend::Printer p;
    p.name = QStringLiteral("Label");
    p.dpiX = p.dpiY = 300;
    return p;
}

// Settings a dialog answers with: every field set, none of them the driver's default.
TDeviceMode answeredSettings()
{
    TDeviceMode m;
    m.dmDeviceName = QStringLiteral("Label");
    // These bits say which members of the record count, so a member added below needs its bit here
    // too. The dialog test also compares the whole mask with FdmFields.
    m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
                 DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_COLLATE;
    m.dmOrientation = DMORIENT_LANDSCAPE;
    m.dmPaperSize = DMPAPER_A5;
    // Tenths of a millimetre, so A5 is 148 by 210 mm, given upright although the orientation is
    // landscape.
    m.dmPaperWidth = 1480;
    m.dmPaperLength = 2100;
    m.dmCopies = 2;
    m.dmDefaultSource = DMBIN_MANUAL;
    m.dmPrintQuality = 300;
    m.dmColor = DMCOLOR_MONOCHROME;
    m.dmDuplex = DMDUP_VERTICAL;
    m.dmCollate = DMCOLLATE_TRUE;
    return m;
}

} // namespace

TEST(ProgressForm, LoadsItsDescriptionWithTheLayoutOfTheText)
{
    ScopedFakePrinters none;
    TQRPrinter device;
    const std::unique_ptr<TForm> made = QRCreateProgressForm(&device);
    TQRProgressForm* form = progressForm(made);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FQRPrinter, &device);
    EXPECT_EQ(form->Caption(), u"Printing progress");
    EXPECT_EQ(form->BorderStyle(), bsDialog);
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_EQ(form->Info->BoundsRect(), Bounds(0, 44, 145, 13));
    EXPECT_EQ(form->Info->Alignment(), taCenter);
    EXPECT_FALSE(form->Info->AutoSize());
    EXPECT_EQ(form->Info->Caption(), u"");
    EXPECT_EQ(form->Gauge->BoundsRect(), Bounds(16, 18, 114, 16));
    EXPECT_EQ(form->Gauge->Min(), 0);
    EXPECT_EQ(form->Gauge->Max(), 100);
    EXPECT_EQ(form->CancelButton->BoundsRect(), Bounds(36, 68, 75, 25));
    EXPECT_EQ(form->CancelButton->Caption(), u"Cancel");

    form->Show();
    const QWidget* window = form->Widget();
    EXPECT_EQ(window->size(), QSize(149, 97));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred in the available area, which need not start at 0, hence the added origin. On an area
    // 800 wide starting at 0, x is (800 - 149) / 2 = 325.
    EXPECT_EQ(window->geometry().x(), screen.x() + (screen.width() - 149) / 2);
    EXPECT_EQ(window->geometry().y(), screen.y() + (screen.height() - 97) / 2);
}

TEST(ProgressForm, ShowsTheDevicesProgressAtEveryFifthPercent)
{
    ReportOnForm<> f;
    std::unique_ptr<TForm> made;  // outlives the device, which looks at its client when freed
    TQRPrinter device(f.report);
    made = QRCreateProgressForm(&device);
    TQRProgressForm* form = progressForm(made);
    device.SetClient(form);
    form->Show();
    // The cases run in order on one form, so each expected gauge builds on the one before: 12 is
    // no multiple of five and leaves the 5 standing. The text stays empty until the first multiple
    // arrives.
    struct Case {
        int progress;
        int gauge;
        const char* info;
    } cases[] = {
        {3, 0, ""},
        {7, 0, ""},
        {5, 5, "5%  Completed"},
        {12, 5, "5%  Completed"},
        {40, 40, "40%  Completed"},
        {100, 100, "100%  Completed"},
    };
    for (const Case& c : cases) {
        device.SetProgress(c.progress);
        // Progress reaches the form as a posted message, so the gauge does not move until the
        // queue is run.
        ProcessPendingMessages();
        EXPECT_EQ(form->Gauge->Position(), c.gauge) << c.progress;
        EXPECT_EQ(form->Info->Caption(), QString::fromUtf8(c.info)) << c.progress;
    }
    // The device's value when the message arrives counts, not the one it was posted with.
    device.SetProgress(45);
    device.SetProgress(46);
    ProcessPendingMessages();
    // Still the 100 of the last case. The message posted for 45 finds 46 on the device, which is
    // no multiple of five; had the posted value counted, the gauge would show 45.
    EXPECT_EQ(form->Gauge->Position(), 100);
}

TEST(ProgressForm, CancelTellsTheReportAndStopsTheDevice)
{
    ReportOnForm<> f;
    TQRPrinter device(f.report);
    // The form is not made the device's client here, so it may be freed before the device. It
    // reaches the device, and through it the report, by the pointer given at creation.
    const std::unique_ptr<TForm> made = QRCreateProgressForm(&device);
    TQRProgressForm* form = progressForm(made);
    form->Show();
    EXPECT_FALSE(f.report->UserCancel);
    // A real click on the button's widget, at a point inside its 75 by 25 pixels, so the wiring
    // from the button to the cancelling is tested as well.
    QTest::mouseClick(form->CancelButton->Widget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(f.report->UserCancel);
    EXPECT_TRUE(device.Cancelled());
}

TEST(QRPrintDialog, AnAcceptedDialogGivesThePrinterObjectTheChoiceAndThePropertiesTheAnswer)
{
    ScopedFakePrinters printers({OfficePrinter(), labelPrinter()}, 0);
    TQRPrintDialog dialog(nullptr);
    dialog.SetOrientation(DMORIENT_LANDSCAPE);
    dialog.SetOptions({poPageNums, poWarning});
    dialog.SetMinPage(1);
    dialog.SetMaxPage(5);
    dialog.SetFromPage(1);
    dialog.SetToPage(5);
    dialog.SetNumCopies(3);
    std::vector<std::string> events;
    dialog.OnShow = [&](TObject* sender) { events.push_back(sender == &dialog ? "show" : "?"); };
    dialog.OnClose = [&](TObject* sender) { events.push_back(sender == &dialog ? "close" : "?"); };
    TPrintDialogRecord seen;
    TScopedPrintDialogHandler answer([&](TPrintDialogRecord& d) {
        // Copied before the answer is written, because the same record carries the offer in and
        // the choice out.
        seen = d;
        d.PrinterName = QStringLiteral("Label");
        d.DeviceMode = answeredSettings();
        d.PrintRange = prPageNums;
        d.FromPage = 2;
        d.ToPage = 3;
        d.Copies = 2;
        // Returning true stands for OK, false for Cancel.
        return true;
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(events, (std::vector<std::string>{"show", "close"}));

    // Offered: the printer object's printer and settings, the copies set through it, the
    // dialog's orientation (the printer object's is portrait) and the page limits.
    EXPECT_EQ(seen.Kind, pdPrint);
    EXPECT_EQ(seen.PrinterName, u"Office");
    EXPECT_EQ(seen.DeviceMode.dmCopies, 3);
    EXPECT_EQ(seen.DeviceMode.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(seen.Options, (TPrintDialogOptions{poPageNums, poWarning}));
    EXPECT_EQ(seen.MinPage, 1);
    EXPECT_EQ(seen.MaxPage, 5);
    EXPECT_EQ(seen.ToPage, 5);

    TPrinter* printer = Printer();
    // The printer was answered by name; "Label" is the second in the list, hence index 1.
    EXPECT_EQ(printer->PrinterIndex(), 1);
    EXPECT_EQ(printer->GetDeviceMode().dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(printer->GetDeviceMode().dmDefaultSource, DMBIN_MANUAL);
    EXPECT_EQ(printer->Copies(), 2);

    EXPECT_EQ(dialog.PrintRange(), prPageNums);
    EXPECT_EQ(dialog.FromPage(), 2);
    EXPECT_EQ(dialog.ToPage(), 3);
    EXPECT_EQ(dialog.Copies(), 2);
    EXPECT_EQ(dialog.FdmFields, answeredSettings().dmFields);
    EXPECT_EQ(dialog.OutputBin(), DMBIN_MANUAL);
    EXPECT_EQ(dialog.PaperSize(), DMPAPER_A5);
    EXPECT_EQ(dialog.Paperwidth(), 1480);
    EXPECT_EQ(dialog.Paperlength(), 2100);
    EXPECT_EQ(dialog.Orientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(dialog.PrintQuality(), 300);
    EXPECT_EQ(dialog.ColorOption(), DMCOLOR_MONOCHROME);
    EXPECT_EQ(dialog.DuplexCode(), DMDUP_VERTICAL);
    // The yes-or-no reading of the duplex code above.
    EXPECT_TRUE(dialog.Duplex());
    EXPECT_EQ(dialog.Collate(), DMCOLLATE_TRUE);
}

TEST(QRPrintDialog, OneCopyAnsweredTakesThePrintersCountAndCancelChangesNothing)
{
    ScopedFakePrinters printers({OfficePrinter()});
    // A count can come from the dialog or from the driver's own settings. An answered 1 gives way
    // to the driver's count (1 and 4 give 4), while any higher answer wins (3 and 4 give 3).
    struct Case {
        int answered;
        int printerSide;
        int copies;
    } cases[] = {{1, 4, 4}, {3, 4, 3}, {1, 1, 1}};
    for (const Case& c : cases) {
        TQRPrintDialog dialog(nullptr);
        TScopedPrintDialogHandler answer([&](TPrintDialogRecord& d) {
            d.Copies = c.answered;
            // Marks the copy count below as a member that counts.
            d.DeviceMode.dmFields |= DM_COPIES;
            d.DeviceMode.dmCopies = static_cast<short>(c.printerSide);
            return true;
        });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.Copies(), c.copies) << c.answered << " / " << c.printerSide;
        // The printer object must agree with the dialog, whichever side the count came from.
        EXPECT_EQ(Printer()->Copies(), c.copies);
    }

    TQRPrintDialog dialog(nullptr);
    dialog.SetNumCopies(2);
    dialog.SetFromPage(4);
    dialog.SetOrientation(DMORIENT_LANDSCAPE);
    {
        // The handler lasts only for this block; the final Execute below relies on it being gone.
        TScopedPrintDialogHandler cancel([](TPrintDialogRecord& d) {
            d.DeviceMode = answeredSettings();
            d.Copies = 5;
            d.FromPage = 1;
            return false;
        });
        EXPECT_FALSE(dialog.Execute());
    }
    EXPECT_EQ(dialog.Copies(), 2);
    EXPECT_EQ(dialog.FromPage(), 4);
    // No fields are marked, as no answer was ever taken into this dialog.
    EXPECT_EQ(dialog.FdmFields, 0u);
    // The last case left the printer at one copy, so this 2 goes back to SetNumCopies, and Cancel
    // does not undo it. The refused settings also hold 2 copies, so it is the paper check below
    // that shows they were dropped: A4, not their A5.
    EXPECT_EQ(Printer()->Copies(), 2);
    EXPECT_EQ(Printer()->GetDeviceMode().dmPaperSize, DMPAPER_A4);
    // The fake print system has no dialog to show: without a handler the answer is Cancel.
    EXPECT_FALSE(dialog.Execute());
}

TEST(QRPrinterSetupDialog, AnAcceptedSetupGivesThePrinterObjectTheSettings)
{
    ScopedFakePrinters printers({OfficePrinter(), labelPrinter()}, 0);
    TQRPrinterSetupDialog setup(nullptr);
    // Starts as the other kind, so pdPageSetup below can only have come from the dialog.
    TPrintDialogKind kind = pdPrint;
    // Captured by reference: switching it between the two runs changes the answer without a new
    // handler.
    bool accept = false;
    TScopedPrintDialogHandler answer([&](TPrintDialogRecord& d) {
        kind = d.Kind;
        d.PrinterName = QStringLiteral("Label");
        // Assigned rather than added to, so orientation is the only member marked as answered.
        d.DeviceMode.dmFields = DM_ORIENTATION;
        d.DeviceMode.dmOrientation = DMORIENT_LANDSCAPE;
        return accept;
    });
    // The handler has already written the printer and orientation into the record, but a refused
    // setup must not pass them on.
    EXPECT_FALSE(setup.Execute());
    EXPECT_EQ(kind, pdPageSetup);
    EXPECT_EQ(Printer()->PrinterIndex(), 0);
    EXPECT_EQ(Printer()->Orientation(), poPortrait);
    accept = true;
    EXPECT_TRUE(setup.Execute());
    EXPECT_EQ(Printer()->PrinterIndex(), 1);
    EXPECT_EQ(Printer()->Orientation(), poLandscape);
}
