// The XML report viewer's commands driven offscreen: text search through its dialog, clicks and
// moves over the page, copy, printer setup and printing on a fake printer, opening another file,
// and a live report run shown page by page.
#include "XViewerSupport.h"

#include "report/export/xdoc/QRXSearchDlg.h"
#include "tests/common/TestSupport.h"

#include "report/controls/QRLabel.h"
#include "report/core/QRBands.h"

#include "platform/gui/CheckControls.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grids.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/StdCtrls.h"
#include "platform/print/PrintDialogs.h"
#include "platform/win/MessageBoxScript.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace xviewertest;

namespace {

// Answers the next search dialog once it shows: types the text, sets the case and presses Search
// (or Cancel).
void AnswerSearch(const QString& text, bool matchCase, bool cancel = false)
{
    // The zero timer fires only once an event loop runs, which is the dialog's own modal loop. So
    // this must be called before the click that opens the dialog: that click does not return until
    // the dialog is closed.
    QTimer::singleShot(0, [=] {
        auto* dialog = dynamic_cast<TQRXSearchDlg*>(TWinControl::FromWidget(QApplication::activeModalWidget()));
        // A failed assertion here leaves only the lambda, not the test that queued it.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Caption(), u"QRX Text Search");
        QTest::keyClicks(dialog->Edit1->Widget(), text);
        dialog->CheckBox1->SetChecked(matchCase);
        (cancel ? dialog->SpeedButton1 : dialog->SpeedButton2)->Click();
    });
}

// True when some pixel of the rectangle is clearly red.
bool HasRed(const QImage& image, const QRect& area)
{
    // Clipping keeps every pixel read inside the image. A null image or an area wholly outside it
    // leaves an empty rectangle, so the loops do not run and the answer is false.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // The limits let a slightly blended red pass, while black text fails on its red part
            // and white paper on its green part.
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
                return true;
        }
    return false;
}

} // namespace

TEST(XViewerActions, SearchListsTheHitsShowsTheFirstAndFramesItInRed)
{
    ViewerFixture f;
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);

    AnswerSearch(QStringLiteral("nothing like it"), false);
    ClickTool(w->FindButton);
    // A search without hits still leaves one line in the list, the message itself. The count alone
    // therefore cannot tell it from a single hit; the disabled box does.
    ASSERT_EQ(w->SearchResultBox->Items()->Count(), 1);
    EXPECT_EQ(w->SearchResultBox->Items()->Get(0), u"No matching text");
    EXPECT_FALSE(w->SearchResultBox->Enabled());
    EXPECT_EQ(w->Tabs->ActivePage(), w->TabSearchResult);

    // Case ignored: pages 2 and 5.
    AnswerSearch(QStringLiteral("INVOICE"), false);
    ClickTool(w->FindButton);
    ASSERT_EQ(w->SearchResultBox->Items()->Count(), 2);
    EXPECT_EQ(w->SearchResultBox->Items()->Get(0), u"Invoice total");
    EXPECT_EQ(w->SearchResultBox->Items()->Get(1), u"invoice due");
    EXPECT_TRUE(w->SearchResultBox->Enabled());
    EXPECT_EQ(w->SearchTextLabel->Caption(), u"INVOICE");
    // No list entry was clicked: the search itself moved the viewer from page 1 to the page of the
    // first hit.
    EXPECT_EQ(w->PageNumber, 2);
    EXPECT_TRUE(f.ShowsPage(2));
    // The red frame round the hit (at 20 mm, 60 mm), none round the page number.
    const QImage page = f.Shown();
    // Px(20) is 76 and Px(60) is 227, so the strip runs from x 74 to 79 and from y 225 to 254,
    // across the left edge of the word. The second strip lies the same way over the page number at
    // 30 mm.
    EXPECT_TRUE(HasRed(page, QRect(Px(20) - 2, Px(60) - 2, 6, 30)));
    EXPECT_FALSE(HasRed(page, QRect(Px(20) - 2, Px(30) - 2, 6, 30)));

    // The second hit lies lower on page 5: chosen, it is scrolled to a third of the box's height.
    auto* list = static_cast<QListWidget*>(w->SearchResultBox->Widget());
    // The click goes to the list's viewport because visualItemRect gives viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(w->PageNumber, 5);
    EXPECT_TRUE(f.ShowsPage(5));
    // Px(160) is 605, the hit's height within the page image; adding the image's Top gives its
    // place in the scroll box. With a box 600 high, Top would have to be about -405 to bring the
    // hit to 200.
    const int hitOnScreen = w->Image1->Top() + Px(160);
    EXPECT_GT(w->ScrollBox1->VertScrollBar()->Position(), 0);
    EXPECT_NEAR(hitOnScreen, w->ScrollBox1->ClientHeight() / 3, 3);

    // Matching case finds page 5 only; a cancelled dialog changes nothing.
    AnswerSearch(QStringLiteral("invoice"), true);
    ClickTool(w->FindButton);
    ASSERT_EQ(w->SearchResultBox->Items()->Count(), 1);
    EXPECT_EQ(w->SearchResultBox->Items()->Get(0), u"invoice due");
    AnswerSearch(QStringLiteral("Page"), false, true);
    ClickTool(w->FindButton);
    // "Page" stands on all five pages, so an accepted search would have changed both the list and
    // the label.
    EXPECT_EQ(w->SearchResultBox->Items()->Count(), 1);
    EXPECT_EQ(w->SearchTextLabel->Caption(), u"invoice");
}

TEST(XViewerActions, ClicksAndMovesOverThePageReachTheReport)
{
    ViewerFixture f;
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    // The events go to the image's parent, in whose coordinates Image1 has its Left and Top. That
    // is why each point below starts from origin.
    QWidget* image = w->Image1->Parent()->Widget();
    const QPoint origin(w->Image1->Left(), w->Image1->Top());
    // On the page number's text, in the band area, and on empty paper.
    const QPoint onText = origin + QPoint(Px(20) + 5, Px(30) + 5);
    // The band spans 120 to 150 mm, so 140 mm is inside it. The empty point at 100 mm lies between
    // the word at 60 mm and the band.
    const QPoint inBand = origin + QPoint(Px(100), Px(140));
    const QPoint empty = origin + QPoint(Px(100), Px(100));

    QTest::mouseClick(image, Qt::LeftButton, {}, onText);
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].type, etControlClick);
    EXPECT_EQ(f.events[0].name, u"PageNo");
    EXPECT_EQ(f.events[0].text, u"Page 1");
    EXPECT_EQ(f.events[0].record, 2) << "its record number + 1";

    QTest::mouseClick(image, Qt::LeftButton, {}, inBand);
    ASSERT_EQ(f.events.size(), 2u);
    EXPECT_EQ(f.events[1].type, etBandClick);
    EXPECT_EQ(f.events[1].name, u"Detail");
    EXPECT_EQ(f.events[1].text, u"band");
    // The band's DBR of 1 arrives unchanged, whereas the label above, also with DBR 1, was
    // reported as 2.
    EXPECT_EQ(f.events[1].record, 1);

    f.events.clear();
    QTest::mouseMove(image, onText);
    QTest::mouseMove(image, empty);
    // A second move over bare paper, to a different point, shows that the mouse-out event is
    // repeated and not sent just once on leaving the label.
    QTest::mouseMove(image, empty + QPoint(3, 3));
    ASSERT_EQ(f.events.size(), 3u);
    EXPECT_EQ(f.events[0].type, etMouseOver);
    EXPECT_EQ(f.events[0].name, u"PageNo");
    EXPECT_EQ(f.events[1].type, etMouseOut) << "every move off a control says so";
    EXPECT_EQ(f.events[2].type, etMouseOut);
    EXPECT_TRUE(f.events[2].name.isEmpty());
    EXPECT_EQ(f.Panel(3), u"");
    // The hint registered for "PageNo" in the fixture fills panel 3 while the mouse is over that
    // label; the moves over empty paper had left the panel blank.
    QTest::mouseMove(image, onText);
    EXPECT_EQ(f.Panel(3), u"The page number");
}

TEST(XViewerActions, CopyPutsThePageAtZoom100OnTheClipboard)
{
    ViewerFixture f;
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    ClickTool(w->LastPage);
    ClickTool(w->ZoomFit);
    // Confirms that the fitted page really is smaller than at zoom 100; otherwise the size check
    // on the copy would prove nothing.
    ASSERT_LT(f.Shown().height(), 1123);
    // Text put there first ensures that an image found afterwards came from the copy button.
    Clipboard()->SetAsText(QStringLiteral("before"));
    ClickTool(w->copybutton);
    const QImage copied = QGuiApplication::clipboard()->image();
    // An A4 page of 210 by 297 mm at 96 pixels per inch: 793.7 rounds to 794 and 1122.5 to 1123.
    ASSERT_EQ(copied.size(), QSize(794, 1123));
    EXPECT_EQ(copied.pixel(400, 5), PageColour(5));
    EXPECT_EQ(copied.pixel(400, Px(100)), qRgb(255, 255, 255));
}

TEST(XViewerActions, WithoutAPrinterPrintSaysSoAndTheViewWorksOn)
{
    ViewerFixture f;
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    TMessageBoxScript boxes;
    int dialogs = 0;
    // The handler counts each print dialog and declines it; the count must stay 0, since both
    // buttons answer with a message box instead.
    TScopedPrintDialogHandler none([&](TPrintDialogRecord&) { return ++dialogs, false; });
    ClickTool(w->Print);
    ClickTool(w->PrintSetup);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].Text, NoPrinterMessage());
    EXPECT_EQ(dialogs, 0);
    ASSERT_FALSE(f.events.empty());
    // The report hears of the print button even though nothing can be printed.
    EXPECT_EQ(f.events[0].type, etPrintButton);
    ClickTool(w->nextpage);
    EXPECT_TRUE(f.ShowsPage(2));
}

TEST(XViewerActions, SetupThenPrintPrintsExactlyTheChosenRange)
{
    // One installed printer is enough for the setup dialog to appear instead of the message.
    ViewerFixture f(5, {OfficePrinter(300)});
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    TPrintDialogRecord offered;
    TScopedPrintDialogHandler answer([&](TPrintDialogRecord& dialog) {
        // Copied before the answers are filled in, so offered holds what the viewer proposed and
        // not what the handler chose.
        offered = dialog;
        dialog.PrintRange = prPageNums;
        dialog.FromPage = 2;
        dialog.ToPage = 4;
        return true;
    });
    ClickTool(w->PrintSetup);
    EXPECT_EQ(offered.MinPage, 1);
    EXPECT_EQ(offered.MaxPage, 5);
    EXPECT_EQ(offered.ToPage, 5);
    // The chosen range is kept in the report's printer settings, where the later print finds it.
    EXPECT_EQ(f.report->PrinterSettings()->FFirstPage, 2);
    EXPECT_EQ(f.report->PrinterSettings()->FLastPage, 4);
    EXPECT_EQ(w->Tag(), 0);
    ClickTool(w->Print);
    TFakePrinterBackend* fake = ScopedFakePrinters::Of(Printer());
    ASSERT_EQ(fake->Jobs().size(), 1u);
    // Pages 2 to 4 with both ends included: 4 - 2 + 1 = 3.
    EXPECT_EQ(fake->Jobs()[0].pages, 3);
    EXPECT_TRUE(fake->Jobs()[0].ended);
    EXPECT_EQ(fake->Jobs()[0].mode.dmPaperWidth, 2100) << "the report page in tenths of a millimetre";
    EXPECT_EQ(f.Shown().size(), QSize(794, 1123)) << "the screen page is as it was";
}

TEST(XViewerActions, OpeningAnUnreadableFileKeepsTheDocumentAndNamesTheFile)
{
    ViewerFixture f;
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    // Moving to page 2 first makes a kept view distinguishable from one that was reset to page 1.
    ClickTool(w->nextpage);
    // Neither element is closed, so the text is not well-formed XML.
    const QString broken = f.WriteDocument(QStringLiteral("broken.qrx"), QStringLiteral("<QXDocument><Page>"));
    TMessageBoxScript boxes;
    UnicodeString filter;
    QString chosen = broken;
    TScopedFileDialogHandler open([&](TFileDialogRequest& r) {
        filter = r.Filter;
        // chosen is captured by reference: assigning it anew before a click decides which file the
        // next dialog returns.
        r.FileName = chosen;
        return true;
    });
    ClickTool(w->LoadReport);
    EXPECT_EQ(filter, u"XML and QRX files|*.xml;*.qrx");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].Text.contains(broken)) << boxes.Boxes()[0].Text.toStdString();
    EXPECT_EQ(f.doc.GetPageCount(), 5);
    EXPECT_TRUE(f.ShowsPage(2)) << "the page shown stays";

    // So does one whose item has more attributes than the format has, written in UTF-7, which
    // puts the item's markup in base64.
    QString wide = QStringLiteral("<QXDocument><Header Pagewidth=\"210\" Pageheight=\"297\"/><Page><Item");
    for (int i = 0; i < 40; ++i)
        wide += QStringLiteral(" a%1=\"1\"").arg(i);
    chosen = f.dir.filePath(QStringLiteral("wide.qrx"));
    // The XML declaration stays in plain ASCII ahead of the encoded part, so that a reader can
    // learn the encoding from it.
    ASSERT_TRUE(testsupport::writeFile(chosen, "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n" +
                                                   testsupport::encodedIn(wide + QStringLiteral("/></Page></QXDocument>"), "UTF-7")));
    ClickTool(w->LoadReport);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_TRUE(boxes.Boxes()[1].Text.contains(chosen)) << boxes.Boxes()[1].Text.toStdString();
    EXPECT_EQ(f.doc.GetPageCount(), 5);

    // A readable one replaces it, shown from its first page.
    chosen = f.WriteDocument(QStringLiteral("other.qrx"), ViewerDocText(3));
    ClickTool(w->LoadReport);
    // The script gathers boxes over the whole test, so a count still at 2 means this load raised
    // none.
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(f.doc.GetPageCount(), 3);
    EXPECT_EQ(f.Panel(1), u"Page: 1 of 3");
    EXPECT_TRUE(f.ShowsPage(1));
    EXPECT_EQ(w->ThumbGrid->RowCount(), 3);
}

namespace {

// A report of a title and `records` detail lines on a hidden form: several pages.
struct LiveList {
    // Must stay declared before report, whose initializer already takes the form's address;
    // members are built in declaration order.
    TForm form{nullptr};
    TRororAvu* report = new TRororAvu(&form);
    TQRLabel* cell = nullptr;
    int next = 0;
    int count;

    explicit LiveList(int records) : count(records)
    {
        report->SetParent(&form);
        // Set before the band's length below, which is then meant in millimetres. Sixty records of
        // 10 mm make 600 mm, more than one A4 sheet can hold.
        report->SetUnits(TQRUnit::MM);
        report->ShowProgress = false;
        report->ReportTitle = QStringLiteral("Live");
        TQRBand* detail = report->CreateBand(rbDetail);
        detail->Size()->SetValue(TQRBandValue::Length, 10);
        cell = new TQRLabel(&form);
        cell->SetName(QStringLiteral("Cell"));
        cell->SetParent(detail);
        cell->SetCaption(QStringLiteral("row"));
    }
};

} // namespace

TEST(XViewerActions, ALiveRunShowsPageOneBeforeItEnds)
{
    ScopedFakePrinters none;
    // The interface class is global to the program, so the value found here is put back at the end
    // of the test.
    const TQRXMLPreviewInterfaceClass saved = GlobalXMLPreviewInterface;
    StartXMLReportDocuments();
    GlobalXMLPreviewInterface = QRXMLStandardPreviewInterfaceClass();
    LiveList list(60);
    TQRXDocument doc(nullptr);
    doc.FShowthumbs = true;
    doc.FShowprogress = false;
    bool sawFirstPage = false;
    int setupDialogs = 0;
    TScopedPrintDialogHandler counting([&](TPrintDialogRecord&) { return ++setupDialogs, false; });
    // Runs once per record asked for, in the middle of the report run, which lets the test look at
    // the viewer before the run is over. Setting more to false ends the data.
    list.report->OnNeedData = [&](TObject*, bool& more) {
        more = list.next < list.count;
        if (!more)
            return;
        ++list.next;
        auto* w = VisibleForm<TQRXStandardViewer>();
        // A second page in the document means that page one is complete. The checks repeat with
        // each record until an image has been seen, then stop.
        if (w && doc.GetPageCount() >= 2 && !sawFirstPage) {
            const QImage shown = w->Image1->Picture()->Bitmap()->Image();
            sawFirstPage = !shown.isNull() && shown.width() > 100;
            EXPECT_TRUE(w->nextpage->Enabled());
            EXPECT_FALSE(w->Print->Enabled()) << "printing waits for the end";
            // Printer setup while running neither makes nor shows a dialog.
            w->PrintSetup->Click();
        }
    };
    // The whole run takes place inside this call, so the flags set by the handler can be read
    // straight after it.
    doc.ViewReport(list.report);
    EXPECT_TRUE(sawFirstPage);
    EXPECT_EQ(setupDialogs, 0);
    auto* w = VisibleForm<TQRXStandardViewer>();
    ASSERT_NE(w, nullptr);
    FreeWatch watch;
    w->FreeNotification(&watch);
    const int pages = doc.GetPageCount();
    ASSERT_GE(pages, 2);
    EXPECT_EQ(w->ThumbGrid->RowCount(), pages);
    EXPECT_TRUE(w->Print->Enabled());
    EXPECT_TRUE(w->SaveReport->Enabled());
    EXPECT_FALSE(w->cancelbutton->Enabled());
    // The last page to print is known only once the run is over; it then equals the page count.
    EXPECT_EQ(list.report->PrinterSettings()->FLastPage, pages);
    EXPECT_EQ(w->Caption(), u"Live");
    w->Close();
    // Lets the events left by the close be handled before the watch is read.
    QApplication::processEvents();
    EXPECT_TRUE(watch.freed);
    // Deleting is right only if the close did not already free the window; otherwise it would be
    // deleted twice.
    if (!watch.freed)
        delete w;
    GlobalXMLPreviewInterface = saved;
}

TEST(XViewerActions, TheSharedEightPageDocumentOpensThroughTheOpenButton)
{
    ViewerFixture f;
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    TScopedFileDialogHandler open([](TFileDialogRequest& r) {
        r.FileName = testsupport::fixturePath(QStringLiteral("qrx/eight-pages.qrx"));
        return true;
    });
    ClickTool(w->LoadReport);
    EXPECT_EQ(f.Panel(1), u"Page: 1 of 8");
    EXPECT_EQ(w->ThumbGrid->RowCount(), 8);
    EXPECT_EQ(f.Shown().pixel(Px(50), Px(60)), qRgb(0xFF, 0xCC, 0x00)) << "page 1's filled box";
    AnswerSearch(QStringLiteral("Page 7"), true);
    ClickTool(w->FindButton);
    // Each page number occurs once, so the search gives one hit and moves the viewer to page 7.
    // That leaves the End key a page to go.
    ASSERT_EQ(w->SearchResultBox->Items()->Count(), 1);
    EXPECT_EQ(w->PageNumber, 7);
    QTest::keyClick(w->Widget(), Qt::Key_End);
    EXPECT_EQ(f.Panel(1), u"Page: 8 of 8");
}
