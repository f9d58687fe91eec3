// The print and page set-up dialogs: what a handler is offered and answers, the fake print
// system that no dialog can show, and Qt's own dialogs shown offscreen and left with Escape.
#include "platform/print/FakePrinterBackend.h"
#include "platform/print/PrintDialogs.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Two queues, Office at index 0 and ラベル at index 1. The last argument makes index 0 the default,
// which the handler test relies on when it expects the printer to stay at 0.
std::unique_ptr<TPrinter> fakePrinter()
{
    TFakePrinterBackend::Printer office;
    office.name = QStringLiteral("Office");
    TFakePrinterBackend::Printer label;
    label.name = QStringLiteral("ラベル");
    return std::make_unique<TPrinter>(std::make_unique<TFakePrinterBackend>(std::vector{office, label}, 0));
}

// A record as the report's print dialog fills it.
TPrintDialogRecord offered(std::vector<std::string>* events)
{
    TPrintDialogRecord d;
    d.PrinterName = QStringLiteral("Office");
    // dmFields marks which members of the device mode count, as in a Windows DEVMODE. Paper size
    // is not marked here, so a handler that picks a paper has to add its bit.
    d.DeviceMode.dmFields = DM_ORIENTATION | DM_COPIES;
    d.DeviceMode.dmOrientation = DMORIENT_LANDSCAPE;
    d.DeviceMode.dmCopies = 2;
    d.Options = {poPageNums, poWarning};
    d.MinPage = 1;
    d.MaxPage = 5;
    // Both callbacks keep the bare pointer, so the vector must outlive the record and its copies.
    d.OnShow = [events] { events->push_back("show"); };
    d.OnClose = [events] { events->push_back("close"); };
    return d;
}

} // namespace

TEST(PrintDialogs, AHandlerSeesWhatWasOfferedAndAnswersOrCancels)
{
    auto printer = fakePrinter();
    std::vector<std::string> events;
    TPrintDialogRecord seen;
    TScopedPrintDialogHandler answer([&](TPrintDialogRecord& d) {
        events.push_back("handler");
        // Copied before the changes below, so the checks on seen tell what was offered and those
        // on d what came back.
        seen = d;
        d.PrinterName = QStringLiteral("ラベル");
        d.DeviceMode.dmFields |= DM_PAPERSIZE;
        d.DeviceMode.dmPaperSize = DMPAPER_JAPANESE_POSTCARD;
        d.PrintRange = prPageNums;
        d.FromPage = 2;
        d.ToPage = 3;
        d.Copies = 4;
        d.Collate = true;
        return true;
    });
    TPrintDialogRecord d = offered(&events);
    ASSERT_TRUE(ExecutePrintDialog(d, printer.get()));
    EXPECT_EQ(events, (std::vector<std::string>{"show", "handler", "close"}));
    EXPECT_EQ(seen.Kind, pdPrint);
    EXPECT_EQ(seen.PrinterName, u"Office");
    EXPECT_EQ(seen.DeviceMode.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(seen.Options, (TPrintDialogOptions{poPageNums, poWarning}));
    EXPECT_EQ(seen.MaxPage, 5);
    EXPECT_EQ(d.PrinterName, u"ラベル");
    EXPECT_EQ(d.DeviceMode.dmPaperSize, DMPAPER_JAPANESE_POSTCARD);
    EXPECT_EQ(d.PrintRange, prPageNums);
    EXPECT_EQ(d.FromPage, 2);
    EXPECT_EQ(d.ToPage, 3);
    EXPECT_EQ(d.Copies, 4);
    EXPECT_EQ(printer->PrinterIndex(), 0) << "the printer object is the caller's to change";

    // Cancel leaves the record as it was, whatever the handler did to its copy.
    TScopedPrintDialogHandler cancel([](TPrintDialogRecord& r) {
        // The first handler is still in scope and would return true, so the false result also
        // shows that the newest handler is the one asked.
        r.PrinterName = QStringLiteral("ラベル");
        // The caller's record says pdPageSetup, so a Kind written through to it would show.
        r.Kind = pdPrint;
        return false;
    });
    TPrintDialogRecord setup = offered(&events);
    setup.Kind = pdPageSetup;
    EXPECT_FALSE(ExecutePrintDialog(setup, printer.get()));
    EXPECT_EQ(setup.PrinterName, u"Office");
    EXPECT_EQ(setup.Kind, pdPageSetup);
}

TEST(PrintDialogs, AFakePrintSystemWithoutAHandlerAnswersCancelWithoutShowing)
{
    auto printer = fakePrinter();
    std::vector<std::string> events;
    TPrintDialogRecord d = offered(&events);
    EXPECT_FALSE(ExecutePrintDialog(d, printer.get()));
    // The cancel comes without OnShow or OnClose being called, and a null printer gets the same
    // answer.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ExecutePrintDialog(d, nullptr));
}

TEST(PrintDialogs, QtsDialogsShowPlacedAndEscapeCancelsThem)
{
    // Qt's print system, with or without print queues on this machine.
    TPrinter printer;
    // The index is -1 when there is no queue, so it is tested before it is used on the list.
    const UnicodeString current = printer.PrinterIndex() >= 0 ? printer.Printers()[printer.PrinterIndex()] : UnicodeString();
    for (TPrintDialogKind kind : {pdPrint, pdPageSetup}) {
        std::vector<std::string> events;
        TPrintDialogRecord d = offered(&events);
        d.Kind = kind;
        d.PrinterName = current;
        std::string shown;
        QRect placed;
        // The call below blocks until the dialog closes, so the key has to come from inside the
        // dialog's own event loop, where this timer fires.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // Ticks before the dialog is up do nothing, and once shown is filled later ticks do
            // not send a second Escape.
            if (!modal || !shown.empty())
                return;
            shown = modal->metaObject()->className();
            placed = modal->frameGeometry();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        poll.start();
        EXPECT_FALSE(ExecutePrintDialog(d, &printer));
        poll.stop();
        EXPECT_EQ(shown, kind == pdPrint ? "QPrintDialog" : "QPageSetupDialog");
        // OnClose runs after a cancel too.
        EXPECT_EQ(events, (std::vector<std::string>{"show", "close"}));
        EXPECT_EQ(d.PrinterName, current);
        // Centred across the screen, the top at a third of the free height.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // On a screen of 800 by 600, a dialog of 500 by 300 belongs at left 150 and top 100.
        EXPECT_EQ(placed.left(), (screen.width() - placed.width()) / 2);
        EXPECT_EQ(placed.top(), (screen.height() - placed.height()) / 3);
    }
}
