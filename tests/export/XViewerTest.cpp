// The XML report viewer driven as a user drives it, offscreen: opening a document, its status and
// buttons, page keys and buttons, go to page, zoom buttons and menu, thumbnails and closing.
#include "XViewerSupport.h"

#include "report/core/QRController.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/Grids.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"

#include <gtest/gtest.h>

using namespace xviewertest;

// Checks the state of a freshly opened window before any input. The texts come partly from the
// document (caption, third status panel) and partly from the viewer itself, so a mismatch in one
// group doesn't implicate the other.
TEST(XViewer, OpensADocumentWithItsTextsStatusAndButtons)
{
    ViewerFixture f;
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CurrentXMLPreviewInterface(), nullptr) << "the interface went with the call, the window stays";
    EXPECT_EQ(w->Caption(), u"月次請求");
    EXPECT_TRUE(w->KeyPreview());
    EXPECT_EQ(w->TabThumbs->Caption(), u"ThumbNails");
    EXPECT_EQ(w->TabSearchResult->Caption(), u"Search Results");
    EXPECT_EQ(w->ExitButton->Caption(), u"閉じる");
    EXPECT_EQ(w->ZoomFit->Hint(), u"プレビュー領域に合せてズーム");
    EXPECT_EQ(w->ZoomPickButton->Hint(), u"Set Zoom");
    EXPECT_EQ(w->Images->Width(), 32);
    EXPECT_EQ(w->Tabs->Width(), 144);
    EXPECT_EQ(w->StatusBar->Panels()->Items(0)->Width(), 80);
    EXPECT_EQ(w->StatusBar->Panels()->Items(0)->Alignment(), taRightJustify);
    EXPECT_EQ(w->Zoommenu->Items()->Count(), 16);
    // The digits fill a field of five characters, left-aligned: 100 is followed by two spaces
    // here, and 50 by three in the zoom menu test below. Changing the padding breaks both.
    EXPECT_EQ(f.Panel(0), u"Zoom: 100  %");
    EXPECT_EQ(f.Panel(1), u"Page: 1 of 5");
    EXPECT_EQ(f.Panel(2), u"月次請求");
    EXPECT_TRUE(f.ShowsPage(1));
    // One grid row per page, so the row count has to match the 5 in the status panel.
    EXPECT_EQ(w->ThumbGrid->RowCount(), 5);
    // A document from a file: no run to cancel, nothing to save; the rest works.
    for (TToolButton* b : {w->Print, w->PrintSetup, w->copybutton, w->ZoomFit, w->Zoom100, w->ZoomToWidth,
                           w->ZoomPickButton, w->LoadReport, w->FirstPage, w->LastPage, w->nextpage, w->PreviousPage,
                           w->GotoPageButton, w->FindButton})
        EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
    EXPECT_FALSE(w->SaveReport->Enabled());
    EXPECT_FALSE(w->cancelbutton->Enabled());
}

TEST(XViewer, PageKeysAndButtonsMoveByPageAndStopAtTheEnds)
{
    ViewerFixture f;
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    // The keys go where a user's go: to the control that has the keyboard as the window opens.
    QWidget* keyboard = QApplication::focusWidget();
    // Without a focused widget the key events would have no target. The same pointer is used again
    // for Esc at the end of the test.
    ASSERT_NE(keyboard, nullptr);
    // The steps run in one window and build on each other: each expected page is the result of
    // that key pressed on the page the step before left. Reordering the table changes its meaning.
    for (const PageKeyStep& s : FivePageKeySteps()) {
        QTest::keyClick(keyboard, s.key, s.modifiers);
        EXPECT_EQ(w->PageNumber, s.page) << s.key << " " << s.modifiers;
        EXPECT_TRUE(f.ShowsPage(s.page)) << s.page;
        // Grid rows count from 0 and pages from 1, so page 5 is row 4.
        EXPECT_EQ(w->ThumbGrid->Row(), s.page - 1) << "the thumbnail follows";
    }
    // Also cumulative, starting from the page the last key step left. From 1, next gives 2, last
    // gives 5, next again stays at 5, and first returns to 1, so the upper end is tested in the
    // middle of the run.
    struct Click {
        TToolButton* button;
        int page;
    } clicks[] = {{w->PreviousPage, 1}, {w->nextpage, 2}, {w->LastPage, 5}, {w->nextpage, 5}, {w->FirstPage, 1}};
    for (const Click& c : clicks) {
        ClickTool(c.button);
        EXPECT_EQ(w->PageNumber, c.page) << c.button->Name().toStdString();
    }
    EXPECT_EQ(f.Panel(1), u"Page: 1 of 5");

    // A click on a thumbnail shows its page.
    w->ThumbGrid->SetTopRow(2);
    // The scroll has to be processed before the cell's rectangle is read, because the rectangle
    // depends on which row is on top.
    QApplication::processEvents();
    const TRect shownCell = w->ThumbGrid->CellRect(0, 2);
    QTest::mouseClick(w->ThumbGrid->Widget(), Qt::LeftButton, {},
                      QPoint((shownCell.Left + shownCell.Right) / 2, (shownCell.Top + shownCell.Bottom) / 2));
    // Row 2 is the third row, hence page 3. The window was on page 1 before the click, so the
    // click alone accounts for the move.
    EXPECT_EQ(w->PageNumber, 3);
    EXPECT_TRUE(f.ShowsPage(3));
    EXPECT_EQ(f.Panel(1), u"Page: 3 of 5");

    // Esc closes the window, which frees itself.
    QTest::keyClick(keyboard, Qt::Key_Escape);
    QApplication::processEvents();
    // The window is gone from here on; w and keyboard must not be used after this point.
    EXPECT_TRUE(f.watch.freed);
}

// An answer that is out of range or not a number goes to page 1, while cancelling leaves the page
// as it was.
TEST(XViewer, GoToPageTakesTheAnswerOrPageOne)
{
    ViewerFixture f;
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    // The order matters: every answer that falls back to page 1 follows one that went elsewhere (4
    // then 0, 3 then 99, 2 then x), so a viewer that ignored bad input would fail. The cancelled
    // case comes after 5 and must stay there.
    struct Case {
        const char* answer;
        bool ok;
        int page;
    } cases[] = {{"4", true, 4}, {"0", true, 1}, {"3", true, 3}, {"99", true, 1},
                 {"2", true, 2}, {"x", true, 1}, {"5", true, 5}, {"1", false, 5}};
    for (const Case& c : cases) {
        UnicodeString caption, prompt, offered;
        // The handler answers in place of the input dialog for as long as it is in scope, and
        // records what the viewer passed in. A new one is made for each case.
        TScopedInputQueryHandler answer([&](const UnicodeString& cap, const UnicodeString& pr, UnicodeString& value) {
            caption = cap;
            prompt = pr;
            offered = value;
            // The answer is handed over only with OK, so in the cancelled case the value keeps the
            // offered page number.
            if (c.ok)
                value = QString::fromLatin1(c.answer);
            return c.ok;
        });
        // Read before the click, since the click changes PageNumber and the dialog offers the page
        // the user is leaving.
        const int before = w->PageNumber;
        ClickTool(w->GotoPageButton);
        EXPECT_EQ(caption, u"Select Page");
        EXPECT_EQ(prompt, u"Go to page >>");
        EXPECT_EQ(offered, QString::number(before));
        EXPECT_EQ(w->PageNumber, c.page) << c.answer << (c.ok ? "" : " cancelled");
        EXPECT_TRUE(f.ShowsPage(c.page));
    }
}

TEST(XViewer, ZoomButtonsAndMenuSetTheZoomAndTheStatusSaysIt)
{
    ViewerFixture f;
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    ClickTool(w->ZoomFit);
    const int boxHeight = w->ScrollBox1->Height();
    // Fitting keeps 30 pixels of the box's height free, and the width fit below keeps 25 of its
    // width. The resizing test relies on the same 30.
    EXPECT_EQ(f.Shown().height(), boxHeight - 30) << "the page height fits";
    EXPECT_EQ(w->FZoomState, qrZoomToFit);
    ClickTool(w->ZoomToWidth);
    EXPECT_EQ(f.Shown().width(), w->ScrollBox1->Width() - 25);
    ClickTool(w->Zoom100);
    // An A4 page at 96 dots per inch: 210 mm / 25.4 * 96 is 793.7, and 297 mm gives 1122.5,
    // rounded to 794 and 1123.
    EXPECT_EQ(f.Shown().size(), QSize(794, 1123));
    EXPECT_EQ(f.Panel(0), u"Zoom: 100  %");

    struct Pick {
        const char* item;
        const char* status;
    } picks[] = {{"N130", "Zoom: 130  %"}, {"N50", "Zoom: 50   %"}, {"N200", "Zoom: 200  %"}};
    for (const Pick& p : picks) {
        // Instead of showing the menu, the handler returns the item to choose. Items are looked up
        // by component name through the menu's owner, so renaming one in the form breaks this
        // lookup.
        TScopedPopupMenuHandler pick([&](TPopupMenu* menu, int, int) {
            return dynamic_cast<TMenuItem*>(menu->Owner()->FindComponent(QString::fromLatin1(p.item)));
        });
        ClickTool(w->ZoomPickButton);
        EXPECT_EQ(f.Panel(0), QString::fromLatin1(p.status));
        EXPECT_EQ(w->FZoomState, qrZoomOther);
    }
    // The last pick was 200, so the width is twice 794.
    EXPECT_EQ(f.Shown().width(), 1588);
}

TEST(XViewer, ASmallPageIsCentredAndFitFollowsTheWindowSize)
{
    ViewerFixture f;
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    TScopedPopupMenuHandler pick([](TPopupMenu* menu, int, int) {
        return dynamic_cast<TMenuItem*>(menu->Owner()->FindComponent(QStringLiteral("N50")));
    });
    ClickTool(w->ZoomPickButton);
    QApplication::processEvents();
    const int boxWidth = w->ScrollBox1->ClientWidth();
    // Half of 794 is 397. Centring can only be seen if the box is wider than the page, so a
    // narrower box ends the test here.
    ASSERT_LT(397, boxWidth);
    EXPECT_EQ(w->Image1->Left(), (boxWidth - 397) / 2);
    // On the screen: grey on both sides, the page's band between, as wide on each side.
    const QImage screen = w->ScrollBox1->Widget()->grab().toImage();
    // Three pixels below the page's top edge, inside the coloured band that identifies page 1.
    const int y = w->Image1->Top() + 3;
    // -1 means no pixel of the band has been found; the assertion after the loop turns that into a
    // failure before the margins are compared.
    int left = -1, right = -1;
    for (int x = 0; x < screen.width(); ++x)
        if (screen.pixel(x, y) == PageColour(1)) {
            if (left < 0)
                left = x;
            right = x;
        }
    ASSERT_GE(left, 0);
    // screen.width() - 1 - right is the number of pixels to the right of the band, left the number
    // before it. They may differ by up to 4.
    EXPECT_NEAR(left, screen.width() - 1 - right, 4);

    // Fit to the window, then a taller window fits again; a window smaller than its margins
    // leaves the zoom as it was.
    ClickTool(w->ZoomFit);
    const int fitHeight = f.Shown().height();
    w->SetBounds(w->Left(), w->Top(), w->Width(), w->Height() + 100);
    QApplication::processEvents();
    // The window grew by 100; more than 50 of that must reach the page, which rules out a zoom
    // that stayed put.
    EXPECT_GT(f.Shown().height(), fitHeight + 50);
    EXPECT_NEAR(f.Shown().height(), w->ScrollBox1->Height() - 30, 1);
    const Extended zoom = f.doc.ZoomFactor();
    w->SetBounds(w->Left(), w->Top(), w->Width(), 60);
    QApplication::processEvents();
    // With 30 pixels reserved, a box this low leaves a page height of zero or less. The assertion
    // makes sure the case is really reached, otherwise the unchanged zoom would prove nothing.
    ASSERT_LE(w->ScrollBox1->Height(), 30);
    EXPECT_EQ(f.doc.ZoomFactor(), zoom);
    EXPECT_GT(f.doc.ZoomFactor(), 0);
}

// Eight pages instead of five, so that the seventh row has to be scrolled to.
TEST(XViewer, ThumbnailsShowEachPageSmall)
{
    ViewerFixture f(8);
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ThumbGrid->RowCount(), 8);
    const int column = w->ThumbGrid->Width() - 4;
    EXPECT_EQ(w->ThumbDrawWidth, column - 20);
    // The height follows from the A4 proportions. With a column of 120 the drawing is 100 wide and
    // 100 / 210 * 297 = 141.4, so 141 high.
    EXPECT_EQ(w->ThumbDrawHeight, int(std::nearbyint((column - 20) / 210.0 * 297)));
    EXPECT_EQ(w->ThumbGrid->DefaultRowHeight(), w->ThumbDrawHeight);
    // The seventh page's thumbnail too (a loaded document is complete).
    w->ThumbGrid->SetTopRow(6);
    QApplication::processEvents();
    const QImage grid = w->ThumbGrid->Widget()->grab().toImage();
    const TRect cell = w->ThumbGrid->CellRect(0, 6);
    bool seen = false;
    // Only the top 20 pixel rows of the cell are searched, as the band lies at the top of the
    // page. Both loops stop at the first hit.
    for (int x = cell.Left; x < cell.Right && !seen; ++x)
        for (int y = cell.Top; y < cell.Top + 20 && !seen; ++y)
            seen = grid.pixel(x, y) == PageColour(7);
    EXPECT_TRUE(seen) << "page 7's band in its thumbnail";
}

// Only the 100 button is switched off among the zoom buttons, yet the fit button goes with it; the
// width button stays. Print and its setup button are independent of each other.
TEST(XViewer, AControllerHidingThe100ButtonHidesTheFitButtonToo)
{
    ViewerFixture f;
    auto* controller = new TQRPreviewController(&f.form);
    controller->ShowZoom100Button = false;
    controller->ShowPrintButton = false;
    controller->ShowMaximise = false;
    controller->PrevInitZoom = qrZoom100;
    // The controller is attached before the window opens, since the checks look at the window as
    // it first appears.
    f.report->SetPreviewController(controller);
    TQRXStandardViewer* w = f.Open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Zoom100->Visible());
    EXPECT_FALSE(w->ZoomFit->Visible());
    EXPECT_FALSE(w->Print->Visible());
    EXPECT_TRUE(w->ZoomToWidth->Visible());
    EXPECT_TRUE(w->PrintSetup->Visible());
    EXPECT_FALSE(w->BorderIcons().Contains(biMaximize));
    EXPECT_TRUE(w->BorderIcons().Contains(biMinimize));
}

TEST(XViewer, ModalViewingWaitsForTheWindowAndAFirstActivationPlacesIt)
{
    ViewerFixture f;
    f.doc.FInitLeft = 120;
    f.doc.FInitTop = 80;
    // Stays false if the script never finds the window, so the test can't pass merely because the
    // call returned.
    bool sawWindow = false;
    DialogScript script;
    // The viewing call below blocks until the window closes, so everything that happens to the
    // window runs from this script, once a modal widget is active.
    script.When([] { return QApplication::activeModalWidget() != nullptr; }, [&] {
        auto* w = VisibleForm<TQRXStandardViewer>();
        // A failed assertion leaves only this lambda, not the test; sawWindow is then still false
        // and fails the check after the call.
        ASSERT_NE(w, nullptr);
        sawWindow = true;
        f.window = w;
        w->FreeNotification(&f.watch);
        QApplication::setActiveWindow(w->Widget());
        QApplication::processEvents();
        EXPECT_TRUE(w->doneActivate);
        EXPECT_EQ(w->Left(), 120);
        EXPECT_EQ(w->Top(), 80);
        EXPECT_TRUE(f.ShowsPage(1));
        // Esc ends the modal loop. Without it the viewing call would not return.
        QTest::keyClick(w->Widget(), Qt::Key_Escape);
    });
    // Has to come before the blocking call.
    script.Start();
    f.doc.LoadAndViewXML(f.file, nullptr, true);
    EXPECT_TRUE(sawWindow);
    QApplication::processEvents();
    EXPECT_TRUE(f.watch.freed) << "the window frees itself once closed";
}

TEST(XViewer, ADocumentViewedWholeHasEveryCommandAtHand)
{
    ViewerFixture f;
    // Loading and viewing are two separate calls here, so the window is found and registered with
    // the fixture by hand, including the notification that sets watch.freed.
    ASSERT_TRUE(f.doc.LoadFromFile(f.file));
    f.doc.ViewDocument(false);
    f.window = VisibleForm<TQRXStandardViewer>();
    ASSERT_NE(f.window, nullptr);
    f.window->FreeNotification(&f.watch);
    for (TToolButton* b : {f.window->nextpage, f.window->LastPage, f.window->Print, f.window->copybutton, f.window->ZoomFit})
        EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
    ClickTool(f.window->LastPage);
    EXPECT_TRUE(f.ShowsPage(5));
}
