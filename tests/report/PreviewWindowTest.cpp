// The preview window driven as a user drives it, offscreen: its layout and texts, zoom buttons
// and menu, keys and wheel, thumbnails, go to page and text search.
#include "PreviewWindowSupport.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/ToolBar.h"
#include "platform/win/MessageBoxScript.h"
#include "report/preview/QRPreviewIcons.h"
#include "report/preview/QRSearchDlg.h"
#include "tests/common/OtherUsers.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

namespace {

// Answers the next modal search dialog: types the text, sets the case and presses a button (or
// closes it from its title bar when `how` is "title").
void AnswerSearch(const QString& text, bool matchCase, const char* how = "search")
{
    QTimer::singleShot(0, [=] {
        auto* dialog = dynamic_cast<TSearchDlg*>(TWinControl::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(dialog, nullptr);
        dialog->Edit1->SetText(text);
        dialog->CheckBox1->SetChecked(matchCase);
        if (QLatin1String(how) == QLatin1String("cancel"))
            dialog->SpeedButton1->Click();
        else if (QLatin1String(how) == QLatin1String("title"))
            dialog->Widget()->close();
        else
            dialog->SpeedButton2->Click();
    });
}

} // namespace

TEST(PreviewWindow, LoadsItsDescriptionWithTheTextsHintsAndPictures)
{
    PreviewWindowFixture f;
    TQRStandardPreview* w = f.Open();
    EXPECT_EQ(w->Caption(), u"Report Preview : 月次請求");
    EXPECT_TRUE(w->KeyPreview());
    EXPECT_EQ(w->TabThumbs->Caption(), u"ThumbNails");
    EXPECT_EQ(w->TabSearchResult->Caption(), u"Search Results");
    EXPECT_EQ(w->GroupBox1->Caption(), u"Search Text");
    EXPECT_EQ(w->ExitButton->Caption(), u"閉じる");
    EXPECT_EQ(w->ZoomFit->Hint(), u"プレビュー領域に合せてズーム");
    EXPECT_EQ(w->copybutton->Hint(), u"クリップボードにコピー");
    EXPECT_EQ(w->GotoPageButton->Hint(), u"Select a Page");
    EXPECT_EQ(w->Images->Count(), int(piIconCount));
    EXPECT_EQ(w->Images->Width(), 32);
    EXPECT_EQ(w->Tabs->Width(), 193);
    EXPECT_EQ(w->StatusBar->Panels()->Count(), 4);
    EXPECT_EQ(w->StatusBar->Panels()->Items(0)->Width(), 60);
    EXPECT_EQ(w->Zoommenu->Items()->Count(), 16);
    EXPECT_EQ(w->Zoommenu->Items()->Items(15)->Caption(), u"200%");
    // A finished device: every button is there to use, Cancel is not.
    for (TToolButton* b : {w->FirstPage, w->LastPage, w->Print, w->SaveReport, w->FindButton, w->GotoPageButton})
        EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
    EXPECT_FALSE(w->CancelButton->Enabled());
    EXPECT_FALSE(w->CancelButton->Visible());
    EXPECT_EQ(f.Panel(1), u"ページ 1 of 5");
    EXPECT_EQ(f.Panel(2), u"ズーム 100%");
    EXPECT_EQ(f.Panel(3), u"月次請求");
    EXPECT_EQ(PreviewCurrentPage, 1);
}

TEST(PreviewWindow, ZoomButtonsAndTheZoomMenu)
{
    PreviewWindowFixture f;
    TQRStandardPreview* w = f.Open();
    w->ZoomFit->Click();
    const int fit = w->QRPreview->Zoom();
    EXPECT_LT(fit, 100);
    EXPECT_EQ(f.Panel(2), QStringLiteral("ズーム %1%").arg(fit));
    w->Zoom100->Click();
    EXPECT_EQ(w->QRPreview->Zoom(), 100);
    w->ZoomToWidth->Click();
    EXPECT_NE(w->QRPreview->Zoom(), 100);
    EXPECT_TRUE(w->ZoomToWidth->Down());
    EXPECT_FALSE(w->ZoomFit->Down());

    for (const char* name : {"N150", "N50", "N200"}) {
        TScopedPopupMenuHandler pick([&](TPopupMenu* menu, int, int) { return dynamic_cast<TMenuItem*>(menu->Owner()->FindComponent(QString::fromLatin1(name))); });
        w->ZoomPickButton->Click();
        const int expected = QString::fromLatin1(name + 1).toInt();
        EXPECT_EQ(w->QRPreview->Zoom(), expected);
        EXPECT_EQ(f.Panel(2), QStringLiteral("ズーム %1%").arg(expected));
    }
    // A resize keeps a fixed zoom and says so the same way.
    w->SetBounds(w->Left(), w->Top(), 700, 500);
    QApplication::processEvents();
    EXPECT_EQ(w->QRPreview->Zoom(), 200);
    EXPECT_EQ(f.Panel(2), u"ズーム 200%");
}

TEST(PreviewWindow, PageKeysMoveByPageAndToTheEnds)
{
    PreviewWindowFixture f;
    TQRStandardPreview* w = f.Open();
    // The keys go where a user's go: to the control that has the keyboard as the window opens.
    QWidget* keyboard = QApplication::focusWidget();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_FALSE(w->ThumbGrid->Focused()) << "the thumbnails, which keep their keys, do not have the keyboard";
    for (const PageKeyStep& s : FivePageKeySteps()) {
        QTest::keyClick(keyboard, s.key, s.modifiers);
        EXPECT_EQ(f.Shown(), s.page) << s.key << " " << s.modifiers;
        EXPECT_EQ(w->ThumbGrid->Row(), s.page - 1) << "the thumbnail follows";
    }
    EXPECT_EQ(f.Panel(1), u"ページ 1 of 5");
}

TEST(PreviewWindow, ArrowKeysAndTheWheelScrollAndCrossPageEdges)
{
    PreviewWindowFixture f(3);
    TQRStandardPreview* w = f.Open();
    w->Zoom100->Click();
    TControlScrollBar* bar = w->QRPreview->VertScrollBar();
    const int bottom = bar->Range() - w->QRPreview->ClientHeight();
    ASSERT_GT(bottom, bar->Increment()) << "a page at 100% is taller than the window";
    QWidget* keyboard = QApplication::focusWidget();  // where a user's keys go
    ASSERT_NE(keyboard, nullptr);
    QTest::keyClick(keyboard, Qt::Key_Down);
    EXPECT_EQ(bar->Position(), bar->Increment());
    QTest::keyClick(keyboard, Qt::Key_Up);
    EXPECT_EQ(f.Shown(), 1) << "Up at the top of page 1 stays there";
    EXPECT_EQ(bar->Position(), 0);

    w->SelectPage(2);
    bar->SetPosition(bottom);
    QTest::keyClick(keyboard, Qt::Key_Down);
    EXPECT_EQ(f.Shown(), 3) << "Down at the bottom of page 2 shows page 3 at its top";
    EXPECT_EQ(bar->Position(), 0);
    QTest::keyClick(keyboard, Qt::Key_Up);
    EXPECT_EQ(f.Shown(), 2) << "Up at the top of page 3 shows page 2 near its bottom";
    EXPECT_GT(bar->Position(), bottom - 2 * bar->Increment());

    // One arrow key per whole notch, towards the user being Down; touchpad steps add up.
    w->SelectPage(1);
    TurnWheel(w->QRPreview->Widget(), -120);
    EXPECT_EQ(bar->Position(), bar->Increment());
    TurnWheel(w->QRPreview->Widget(), -60);
    EXPECT_EQ(bar->Position(), bar->Increment());
    TurnWheel(w->QRPreview->Widget(), -60);
    EXPECT_EQ(bar->Position(), 2 * bar->Increment());
    TurnWheel(w->QRPreview->Widget(), 240);
    EXPECT_EQ(f.Shown(), 1);
    EXPECT_EQ(bar->Position(), 0);
}

TEST(PreviewWindow, KeysInTheThumbnailGridAreTheGridsAndEscapeCloses)
{
    PreviewWindowFixture f;
    TQRStandardPreview* w = f.Open();
    w->ThumbGrid->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w->ThumbGrid->Focused());
    QTest::keyClick(w->ThumbGrid->Widget(), Qt::Key_Down);
    EXPECT_EQ(f.Shown(), 2) << "the grid moved one row; the window did not act as well";
    QTest::keyClick(w->ThumbGrid->Widget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_NE(f.Shown(), 5) << "Ctrl+Page Down is not the window's last page here";
    QTest::keyClick(w->ThumbGrid->Widget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(f.watch.freed) << "Escape closes the window whatever has the focus";
    EXPECT_EQ(f.report->QRPrinter(), nullptr) << "the closed preview's device went";
}

TEST(PreviewWindow, ThumbnailsShowEachPageAndAClickShowsIt)
{
    PreviewWindowFixture f(3);
    TQRStandardPreview* w = f.Open();
    EXPECT_EQ(w->ThumbGrid->RowCount(), 3);
    EXPECT_GT(w->ThumbDrawHeight, w->ThumbDrawWidth) << "portrait thumbnails";
    const QImage grid = w->ThumbGrid->Widget()->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        const TRect cell = w->ThumbGrid->CellRect(0, row);
        // The band at the top of the sheet is the page's colour.
        const int x = cell.Left + w->ThumbLeftMargin + w->ThumbDrawWidth / 3;
        const int y = cell.Top + 10 + 4;
        EXPECT_TRUE(NearColor(grid.pixel(x, y), PageBandColor(row + 1))) << "row " << row;
        // The number at the top-left corner is written in black.
        bool dark = false;
        for (int yy = cell.Top; yy < cell.Top + 14; ++yy)
            for (int xx = cell.Left; xx < cell.Left + 10; ++xx)
                dark = dark || qGray(grid.pixel(xx, yy)) < 80;
        EXPECT_TRUE(dark) << "row " << row;
    }
    const TRect second = w->ThumbGrid->CellRect(0, 1);
    QTest::mouseClick(w->ThumbGrid->Widget(), Qt::LeftButton, {}, QPoint(60, second.Top + 20));
    EXPECT_EQ(f.Shown(), 2);
    EXPECT_EQ(f.Panel(1), u"ページ 2 of 3");
    // The page itself shows its band's colour.
    const QImage page = w->QRPreview->Widget()->grab().toImage();
    const TRect sheet = w->QRPreview->PreviewImage()->BoundsRect();
    EXPECT_TRUE(NearColor(page.pixel(sheet.Left + 40, sheet.Top + 10), PageBandColor(2)));
    // Navigation moves the selection, and the last row comes into view.
    w->LastPage->Click();
    EXPECT_EQ(w->ThumbGrid->Row(), 2);
    EXPECT_FALSE(w->ThumbGrid->CellRect(0, 2).Bottom == 0);
}

TEST(PreviewWindow, FindListsThePagesWithTheTextAndAClickShowsOne)
{
    PreviewWindowFixture f(6);
    TQRStandardPreview* w = f.Open();
    struct Case {
        const char* text;
        bool matchCase;
        std::vector<int> pages;
    } cases[] = {
        {"invoice", false, {4, 6}},
        {"invoice", true, {4}},
        {"納品書", false, {3}},
        {"Page 5", true, {5}},
        {"見積", true, {5}},
    };
    for (const Case& c : cases) {
        AnswerSearch(QString::fromUtf8(c.text), c.matchCase);
        w->FindButton->Click();
        EXPECT_EQ(w->SearchResultPages(), c.pages) << c.text;
        EXPECT_EQ(w->SearchResultBox->Items()->Count(), int(c.pages.size()));
        EXPECT_EQ(w->SearchResultBox->Items()->Get(0), QStringLiteral("ページ %1").arg(c.pages[0]));
        EXPECT_TRUE(w->SearchResultBox->Enabled());
        EXPECT_EQ(w->SearchTextLabel->Caption(), QString::fromUtf8(c.text));
        EXPECT_EQ(w->Tabs->ActivePage(), w->TabSearchResult);
    }
    AnswerSearch(QStringLiteral("invoice"), false);
    w->FindButton->Click();
    w->SearchResultBox->SetItemIndex(1);
    w->SearchResultBox->OnClick(w->SearchResultBox);
    EXPECT_EQ(f.Shown(), 6);

    AnswerSearch(QStringLiteral("領収書"), false);
    w->FindButton->Click();
    ASSERT_EQ(w->SearchResultBox->Items()->Count(), 1);
    EXPECT_EQ(w->SearchResultBox->Items()->Get(0), u"No matching text");
    EXPECT_FALSE(w->SearchResultBox->Enabled());

    // Closed from its title bar, the dialog still searches; its Cancel does not.
    AnswerSearch(QStringLiteral("Delivery"), true, "title");
    w->FindButton->Click();
    EXPECT_EQ(w->SearchResultPages(), std::vector<int>{2});
    w->Tabs->SetActivePage(w->TabThumbs);
    AnswerSearch(QStringLiteral("INVOICE"), true, "cancel");
    w->FindButton->Click();
    EXPECT_EQ(w->SearchResultPages(), std::vector<int>{2}) << "nothing searched";
    EXPECT_EQ(w->Tabs->ActivePage(), w->TabSearchResult) << "the results show anyway";
}

TEST(PreviewWindow, TheSearchDialogHasItsLayoutAndTexts)
{
    TSearchDlg dialog(nullptr);
    EXPECT_EQ(dialog.Caption(), u"Search for Text");
    EXPECT_EQ(dialog.Width(), 305);
    EXPECT_EQ(dialog.Height(), 118);
    EXPECT_TRUE(dialog.BorderIcons().Empty());
    EXPECT_EQ(dialog.Label1->Caption(), u"Search Text");
    EXPECT_EQ(dialog.CheckBox1->Caption(), u"Match case");
    EXPECT_EQ(dialog.SpeedButton2->Caption(), u"Search");
    EXPECT_EQ(dialog.SpeedButton1->Caption(), u"ｷｬﾝｾﾙ");
    EXPECT_FALSE(dialog.cancel);
    dialog.Edit1->SetText(QStringLiteral("請求"));
    dialog.CheckBox1->SetChecked(true);
    EXPECT_EQ(dialog.GetText(), u"請求");
    EXPECT_TRUE(dialog.GetCase());
}

// On a high-density screen (1.5 and 2 device pixels a pixel, the test run again in a process of
// its own for each, as a desktop's scale holds from the start) the window's edges and the page's one-pixel frames are
// whole lines one pixel of the window thick, at 100 % and at a zoom that shrinks the page, and
// the tool-bar pictures are drawn for the screen's pixels, not a small picture stretched.
TEST(PreviewWindow, OnAHighDensityScreenLinesKeepTheirWeightAndPicturesAreSharp)
{
    const QString scaleText = testsupport::asUserArgument();
    if (scaleText.isEmpty()) {
        for (const char* scale : {"1.5", "2"}) {
            const QTemporaryDir home;
            qputenv("QT_SCALE_FACTOR", scale);
            EXPECT_EQ(testsupport::runCurrentTestAs(::geteuid(), home.path(), QString::fromLatin1(scale)), 0)
                << "at a scale of " << scale;
            qunsetenv("QT_SCALE_FACTOR");
        }
        return;
    }
    const double scale = scaleText.toDouble();
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), scale);
    PreviewWindowFixture f(1);
    TQRStandardPreview* w = f.Open();
    w->SetBounds(0, 0, 1000, 900);
    const auto dark = [](QRgb p, int below = 200) { return qGray(p) < below; };

    // The preview's sunken edge: its two lines side by side, no gap of the window's face.
    {
        const QImage shot = w->QRPreview->Widget()->grab().toImage();
        const int y = shot.height() / 2;
        for (int x = 0; x < int(2 * scale); ++x)
            EXPECT_TRUE(dark(shot.pixel(x, y))) << "edge column " << x;
    }
    // The page's box: each column along its top line inked, at least one window pixel thick.
    for (const int zoom : {100, 60}) {
        SCOPED_TRACE(zoom);
        w->QRPreview->SetZoom(zoom);
        QApplication::processEvents();
        const QImage shot = w->QRPreview->ClientWidget()->grab().toImage();
        const TRect sheet = w->QRPreview->PreviewImage()->BoundsRect();
        const double k = double(sheet.Width() - 4) / 794;  // the page's pixels on the sheet
        const TRect box = PreviewPageBox();
        const double top = (sheet.Top + 1 + box.Top * k) * scale;
        int gaps = 0, thin = 0;
        for (int x = int((sheet.Left + 1 + (box.Left + 10) * k) * scale); x < int((sheet.Left + 1 + (box.Right - 10) * k) * scale); ++x) {
            int rows = 0;
            for (int y = int(top - 3 * scale); y <= int(top + 3 * scale); ++y)
                rows += dark(shot.pixel(x, y), 128);
            gaps += rows == 0;
            thin += rows < int(scale);
        }
        EXPECT_EQ(gaps, 0);
        EXPECT_EQ(thin, 0);
    }
    // The pictures: made for the screen's pixels, and shown without blur or blocks.
    EXPECT_EQ(w->Images->Image(piZoomFit).devicePixelRatio(), scale);
    EXPECT_EQ(w->Images->Image(piZoomFit).width(), int(std::lround(QRPreviewIconSize * scale)));
    const QImage plain = QRPreviewToolBarPictures()[size_t(piZoomFit)]->Image();
    const QImage bar = w->ToolBar1->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TRect button = w->ZoomFit->BoundsRect();
    const QImage shown = bar.copy(int(button.Left * scale), int(button.Top * scale), int(button.Width() * scale),
                                  int(button.Height() * scale));
    // Every colour shown is one of the picture's or the button's own: a stretched picture blurs.
    QSet<QRgb> palette;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            palette.insert(plain.pixel(x, y) | 0xFF000000);
    for (int x = 0; x < shown.width(); ++x)
        palette.insert(shown.pixel(x, 0));
    int strange = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            strange += !palette.contains(shown.pixel(x, y));
    EXPECT_EQ(strange, 0) << "colours the picture does not have";
    // Edges finer than one pixel of the window: a small picture stretched has none.
    if (scale == 2) {
        int finer = 0;
        for (int y = 0; y + 1 < shown.height(); y += 2)
            for (int x = 0; x + 1 < shown.width(); x += 2)
                finer += shown.pixel(x, y) != shown.pixel(x + 1, y) || shown.pixel(x, y) != shown.pixel(x, y + 1) ||
                         shown.pixel(x, y) != shown.pixel(x + 1, y + 1);
        EXPECT_GT(finer, 10);
    }
}
