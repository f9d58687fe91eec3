/*
 * Drives a preview window over one output device. The constructor loads the form description,
 * takes its settings from the report, the report's preview controller or, without a report, from
 * defaults, and then takes in pages already stored. While a run goes on, QRPreviewPageAvailable
 * lengthens the thumbnail grid and enables buttons step by step. The page buttons go through
 * SelectPage and thumbnail clicks through ThumbGridSelectCell; two flags keep one from setting off
 * the other. FQRPrinter becomes null when the device is freed or the window closes, so code that
 * may run later tests it first.
 */
#include "report/preview/QRStandardPreview.h"

#include "report/core/QRController.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRControllerWindow.h"
#include "report/preview/QRPreview.h"
#include "report/preview/QRPreviewFormBinding.h"
#include "report/preview/QRPreviewIcons.h"
#include "report/preview/QRPreviewImage.h"
#include "report/preview/QRPreviewNavigation.h"
#include "report/preview/QRPreviewTexts.h"
#include "report/preview/QRZoomMenu.h"

#include "platform/graphics/Metafile.h"
#include "platform/graphics/TextModes.h"
#include "platform/gui/Application.h"
#include "platform/gui/ClassRegistry.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Splitter.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PostedMessages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/ToolBar.h"
#include "platform/gui/VirtualKeys.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/MessageBox.h"

#include <cmath>

namespace {

const UnicodeString SqrPreviewCaption = QStringLiteral("Report Preview : ");
const UnicodeString SqrPage = QStringLiteral("ページ");
const UnicodeString SqrOf = QStringLiteral("of");
const UnicodeString SqrZoom = QStringLiteral("ズーム");
const UnicodeString SqrStillExecuting = QStringLiteral("レポートを作成している途中のため、閉じられません。");

// One notch of a mouse wheel.
constexpr int WheelNotch = 120;

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

// -- Construction ------------------------------------------------------------------------------

TQRStandardPreview::TQRStandardPreview(TComponent* AOwner, TQRPrinter* aQRPrinter) : TForm(AOwner)
{
    RegisterSharedPreviewHandlers(*this);
    RegisterSharedPreviewFields(*this);
    RegisterHandler("FormCloseQuery", &TQRStandardPreview::FormCloseQuery);
    RegisterHandler("FormMouseWheel", &TQRStandardPreview::FormMouseWheel);
    RegisterHandler("CancelButtonClick", &TQRStandardPreview::CancelButtonClick);
    RegisterHandler("QRPreviewPageAvailable", &TQRStandardPreview::QRPreviewPageAvailable);
    RegisterHandler("QRPreviewProgressUpdate", &TQRStandardPreview::QRPreviewProgressUpdate);
    RegisterHandler("QRPreviewMouseDown", &TQRStandardPreview::QRPreviewMouseDown);
    RegisterHandler("QRPreviewMouseMove", &TQRStandardPreview::QRPreviewMouseMove);
    RegisterField("Spacer1", Spacer1);
    RegisterField("nextPage", nextPage);
    RegisterField("Spacer2", Spacer2);
    RegisterField("Spacer3", Spacer3);
    RegisterField("Spacer5", Spacer5);
    RegisterField("CancelButton", CancelButton);
    RegisterField("QRPreview", QRPreview);
    // The registered control pointers are null until the description is loaded, so the
    // registrations stand before this line and every use of a control after it.
    LoadDescription("QRStandardPreview");
    // Drawn for the screen's density, so that they are sharp on a high-density one too.
    for (const std::unique_ptr<TBitmap>& picture : QRPreviewToolBarPictures(Screen()->PixelRatio()))
        Images->AddMasked(picture.get(), QRPreviewIconMask);

    // Texts of the program's string table.
    SetPreviewTexts(this, toolButtons(), TabThumbs, TabSearchResult, GroupBox1);
    ZoomPickButton->SetHint(QStringLiteral("ズーム倍率設定"));
    // Cancel starts disabled; QRPreviewPageAvailable enables it while the device has not finished.
    CancelButton->SetEnabled(false);
    ZoomPickButton->SetEnabled(true);
    pageSelected = false;

    // The window in front now is the one the user comes back to.
    for (int i = 0; i < Screen()->FormCount() && !openedFrom_; ++i) {
        // The first visible form other than this one is taken; the loop condition ends the search
        // once openedFrom_ is set.
        TForm* form = Screen()->Forms(i);
        if (form != this && form->Visible())
            SetReference(openedFrom_, form);
    }

    FQRPrinter = aQRPrinter;
    // Without a report the device keeps its own orientation (a loaded page file's, say).
    FReportOrientation = FQRPrinter->GetOrientation();
    // Once the device is freed, pageCount gives 0 and the handlers that test the pointer return
    // early.
    QRPreview->OnQRPrinterFreed = [this](TObject*) { FQRPrinter = nullptr; };
    QRPreview->SetQRPrinter(FQRPrinter);
    udpifact = Screen()->PixelsPerInch() / 96.0;

    int zoom = 100;
    // Null when the device has no parent report or one of another type; the window then takes the
    // defaults of the else branch.
    SetReference(report_, dynamic_cast<TCustomRororAvu*>(FQRPrinter->ParentReport()));
    if (report_) {
        zoom = report_->Zoom();
        // A controller replaces the report's own Prev settings altogether; the two sets are not
        // merged.
        if (report_->PreviewController()) {
            SetupFromController(report_->PreviewController());
        } else {
            SetFormStyle(report_->PrevFormStyle);
            ShowThumbs = report_->PrevShowThumbs;
            ShowSearch = report_->PrevShowSearch;
            InitZoom = report_->PrevInitialZoom;
            title_ = report_->ReportTitle;
            FQRPrinter->SetTitle(title_);
            FReportOrientation = report_->Page()->Orientation();
            SetWindowState(report_->PreviewInitialState);
            // Position and size matter only to a window that does not fill the screen.
            if (report_->PreviewInitialState != wsMaximized)
                SetBounds(report_->PreviewLeft, report_->PreviewTop, report_->PreviewWidth(), report_->PreviewHeight());
        }
        // The answer is ignored: the report hears of the opening but cannot refuse it here. The
        // call comes before the caption is built, so a device title set by the event shows in it.
        offerAction(spOpen, UnicodeString());
    } else {
        SetWindowState(wsMaximized);
        ShowThumbs = true;
        ShowSearch = true;
        InitZoom = qrZoomOther;
        title_ = FQRPrinter->Title();
    }

    FQRPrinter->SetOrientation(FReportOrientation);
    if (!FQRPrinter->Title().isEmpty())
        SetCaption(SqrPreviewCaption + FQRPrinter->Title());

    // The window owns the bar through the constructor argument, so nothing here deletes it.
    Gauge = new TProgressBar(this);
    Gauge->SetBounds(2, 2, 100, 10);
    Gauge->SetVisible(false);
    LastProgress = 0;
    try {
        // The grid keeps this one row while no page is stored; ThumbGridDrawCell copes with a row
        // that has no page.
        ThumbGrid->SetRowCount(1);
        Tabs->SetVisible(ShowThumbs || ShowSearch);
        Splitter1->SetVisible(Tabs->Visible());
        if (Tabs->Visible() && FQRPrinter->PageCount() > 0)
            ThumbGrid->SetRowCount(FQRPrinter->PageCount());
        TabThumbs->SetTabVisible(ShowThumbs);
        // This can only hide the button: one that is already hidden stays hidden even when search
        // is on.
        FindButton->SetVisible(FindButton->Visible() && ShowSearch);
        if (!ShowSearch)
            TabSearchResult->SetTabVisible(false);
        // With the thumbnails tab hidden, the search results are the only tab left to bring
        // forward.
        if (!ShowThumbs && ShowSearch)
            Tabs->SetActivePage(TabSearchResult);
    } catch (const Exception&) {
        // The side panel is a convenience; the pages show without it.
    }
    // Repeated although SetupFromController may have done it, because the Find button may have
    // been hidden since.
    placeExitButton();

    // Any state other than the two fitted ones uses the report's own percentage, or 100 when there
    // is no report.
    switch (InitZoom) {
    case qrZoomToFit:
        QRPreview->ZoomToFit();
        ZoomToFitClick(this);
        ZoomFit->SetDown(true);
        break;
    case qrZoomToWidth:
        QRPreview->ZoomToWidth();
        ZoomToWidth->SetDown(true);
        break;
    default:
        QRPreview->SetZoom(zoom);
        QRPreview->UpdateZoom();
        Zoom100->SetDown(true);
        break;
    }
    // Runs after SetOrientation above, because the thumbnail shape comes from the paper size as
    // the orientation turns it.
    ResizeThumb();
    // A worker may have stored pages before the window became the device's client; their
    // messages went nowhere, so the window takes them in now.
    if (FQRPrinter->Status() == mpFinished || FQRPrinter->AvailablePages() > 0)
        QRPreviewPageAvailable(QRPreview, FQRPrinter->PageCount());
}

TQRStandardPreview::~TQRStandardPreview()
{
    // The preview control leaves the device before the window's components go.
    TQRPrinter* device = FQRPrinter;
    // After a normal close FormClose has already cleared this pointer, so the device is not told
    // of the closing a second time below.
    FQRPrinter = nullptr;
    if (QRPreview && QRPreview->QRPrinter())
        QRPreview->SetQRPrinter(nullptr);
    // A window freed without closing (the program ending) still frees a device left to it.
    if (device && device->LeftToPreview())
        device->ClosePreview(this);
}

void TQRStandardPreview::Notification(TComponent* component, TOperation operation)
{
    TForm::Notification(component, operation);
    if (operation != opRemove)
        return;
    // With the pointer cleared, the later tests of report_ fail and the window goes on as a
    // preview without a report.
    if (component == report_)
        report_ = nullptr;
    if (component == openedFrom_)
        openedFrom_ = nullptr;
}

void TQRStandardPreview::FormCreate(TObject*)
{
    ThumbGrid->OnResize = [this](TObject*) { ResizeThumb(); };
    OnMouseWheel = [this](TObject* s, TShiftState sh, int d, TPoint p, bool& h) { FormMouseWheel(s, sh, d, p, h); };
    // The page control gets the same handler, so turning the wheel over the page works like
    // turning it over the rest of the form.
    QRPreview->OnMouseWheel = OnMouseWheel;
}

void TQRStandardPreview::SetupFromController(TQRPreviewController* c)
{
    ApplyControllerWindow(this, c);
    // The choice for the Find button also decides whether the search results tab shows, so the two
    // appear or vanish together.
    ShowThumbs = c->ShowThumbs;
    ShowSearch = c->ShowFindButton;
    InitZoom = c->PrevInitZoom;
    // Title and orientation come from the report even when a controller sets the rest. The
    // constructor passes the orientation on to the device afterwards.
    if (report_) {
        title_ = report_->ReportTitle;
        FQRPrinter->SetTitle(title_);
        FReportOrientation = report_->Page()->Orientation();
    }
    ShowControllerButtons(toolButtons(), c);
    // These three follow ShowControllerButtons, so their settings have the last word for their
    // buttons.
    ZoomPickButton->SetVisible(c->ShowZoomPickButton);
    ZoomFit->SetVisible(c->ShowZoomFitButton);
    copybutton->SetVisible(c->ShowCopyButton);
    placeExitButton();
}

void TQRStandardPreview::Show()
{
    TForm::Show();
    UpdateInfo();
}

void TQRStandardPreview::VisibleChanged()
{
    // The window's keys turn and scroll the page, and they are ignored while the thumbnails
    // have the focus; so the page, not the thumbnail grid first in the tab order, has the
    // keyboard when the window first shows.
    if (Visible() && !ActiveControl() && QRPreview->CanFocus())
        QRPreview->SetFocus();
    // The focus is set before the base class handles the change, and only when no control is
    // active, so a later showing does not take the keyboard from a control the user chose.
    TForm::VisibleChanged();
}

// Clears handled_ before each offer so that the answer to an earlier event cannot count for this
// one. Without a report or an event handler the result is false, and the caller carries on with
// its own action.
bool TQRStandardPreview::offerAction(TStandPrevEventType eventType, const UnicodeString& contName)
{
    handled_ = false;
    if (report_ && report_->OnStandPrevEvent)
        report_->OnStandPrevEvent(this, eventType, contName, handled_);
    return handled_;
}

TQRPreviewToolButtons TQRStandardPreview::toolButtons() const
{
    // The buttons are matched by position, so a change to the order of TQRPreviewToolButtons must
    // be made here too.
    return {ZoomFit,    ZoomToWidth, Zoom100,    ZoomPickButton, FirstPage,  PreviousPage, nextPage,     LastPage,   GotoPageButton,
            FindButton, copybutton,  PrintSetup, Print,          LoadReport, SaveReport,   CancelButton, ExitButton};
}

int TQRStandardPreview::pageCount() const
{
    return FQRPrinter ? FQRPrinter->PageCount() : 0;
}

int TQRStandardPreview::shownPage() const
{
    return QRPreview->PageNumber();
}

void TQRStandardPreview::setPanel(int index, const UnicodeString& text)
{
    StatusBar->Panels()->Items(index)->SetText(text);
}

UnicodeString TQRStandardPreview::zoomText() const
{
    // Reads the zoom from the page control, so it must be called after the zoom has changed. A
    // zoom of 100 gives "ズーム 100%".
    return SqrZoom + u' ' + IntToStr(QRPreview->Zoom()) + u'%';
}

// Finds the right edge of the rightmost visible tool button and leaves a gap of 4. A last button
// at 200 with a width of 24 puts the close button at 228; with no visible button it stands at 4.
// Call it again whenever a button is shown or hidden.
void TQRStandardPreview::placeExitButton()
{
    int right = 0;
    for (int i = 0; i < ToolBar1->ButtonCount(); ++i) {
        TToolButton* b = ToolBar1->Buttons(i);
        if (b->Visible())
            right = std::max(right, b->Left() + b->Width());
    }
    ExitButton->SetBounds(right + 4, 2, ExitButton->Width(), ToolBar1->ButtonHeight());
}

// -- Status and pages --------------------------------------------------------------------------

void TQRStandardPreview::UpdateInfo()
{
    // Only the page panel is inside the try, so title and zoom are still written when the page
    // number cannot be had. Page 3 of 12 reads "ページ 3 of 12".
    try {
        setPanel(1, SqrPage + u' ' + IntToStr(shownPage()) + u' ' + SqrOf + u' ' + IntToStr(pageCount()));
        PreviewCurrentPage = shownPage();
    } catch (const Exception&) {
        // A page that is not there yet leaves the status as it was.
    }
    setPanel(3, title_);
    setPanel(2, zoomText());
}

void TQRStandardPreview::SelectPage(int n)
{
    try {
        QRPreview->SetPageNumber(n);
        UpdateInfo();
        // The range test protects the thumbnail row only; n has already gone to the page control
        // unchecked. The row count is tested as well, since the grid may not have grown to the
        // page count yet.
        if (n >= 1 && n <= pageCount() && n <= ThumbGrid->RowCount()) {
            // Moving the row can raise the grid's select event; the flag makes ThumbGridSelectCell
            // ignore it, as the page is already set. Rows count from 0, so page 3 is row 2.
            thumbsHeldOff_ = true;
            ThumbGrid->SetRow(n - 1);
            thumbsHeldOff_ = false;
        }
    } catch (const Exception&) {
        // Without this reset an exception from SetRow would leave the thumbnails ignoring every
        // later click.
        thumbsHeldOff_ = false;
    }
}

void TQRStandardPreview::FirstPageClick(TObject*)
{
    SelectPage(1);
}

void TQRStandardPreview::PrevPageClick(TObject*)
{
    SelectPage(shownPage() - 1);
}

void TQRStandardPreview::NextPageClick(TObject*)
{
    SelectPage(shownPage() + 1);
}

// With 8 pages counted, this goes to page 8 once the device has finished and to page 7 before
// that.
void TQRStandardPreview::LastPageClick(TObject*)
{
    // While the run goes on, the last page is still being drawn and not stored.
    SelectPage(FQRPrinter && FQRPrinter->Status() == mpFinished ? pageCount() : pageCount() - 1);
}

// Serves both as the page control's event and as a direct call from the constructor. It ignores
// the page number passed in and asks the device for its state and count, so a repeated call does
// no harm to what is shown.
void TQRStandardPreview::QRPreviewPageAvailable(TObject*, int)
{
    if (!FQRPrinter)
        return;
    const bool finished = FQRPrinter->Status() == mpFinished;
    CancelButton->SetEnabled(!finished);
    // A hidden Cancel could not stop a run that the window refuses to close under.
    if (!report_ || !report_->PreviewController() || report_->PreviewController()->ShowCancelButton)
        CancelButton->SetVisible(!finished);
    UpdateInfo();
    const int count = pageCount();
    if (count > 0)
        ThumbGrid->SetRowCount(count);
    ThumbGrid->Invalidate();
    // Page 1 is selected only when the first pages arrive; doing so for later ones would pull the
    // user back from the page being read.
    if (count > 0 && !pageSelected) {
        pageSelected = true;
        SelectPage(1);
    }
    // The First button stands for the whole group: once it is enabled, the others were enabled
    // with it.
    if (count > 0 && !FirstPage->Enabled()) {
        FirstPage->SetEnabled(true);
        PreviousPage->SetEnabled(true);
        nextPage->SetEnabled(true);
        LastPage->SetEnabled(true);
        copybutton->SetEnabled(true);
        ZoomPickButton->SetEnabled(true);
    }
    // These actions wait for the end of the run, unlike the navigation above, which works on the
    // pages stored so far.
    if (finished) {
        PrintSetup->SetEnabled(true);
        Print->SetEnabled(true);
        SaveReport->SetEnabled(true);
        LoadReport->SetEnabled(true);
        FindButton->SetEnabled(true);
        GotoPageButton->SetEnabled(true);
    }
    placeExitButton();
    // A PagesInPreview of 0 sets no limit. With 3, the call that finds three pages raises the same
    // flag as the Cancel button.
    if (report_ && report_->PagesInPreview != 0 && report_->PagesInPreview == count)
        report_->UserCancel = true;
}

void TQRStandardPreview::QRPreviewProgressUpdate(TObject*, int Progress)
{
    // Limits status-bar writes to steps of at least five: after 10 was shown, 14 is skipped and 15
    // is written.
    if (Progress >= LastProgress + 5) {
        setPanel(0, IntToStr(Progress) + u'%');
        LastProgress = Progress;
    }
}

// -- Zoom ----------------------------------------------------------------------------------------

void TQRStandardPreview::ZoomToFitClick(TObject*)
{
    // Waiting messages, a resize for instance, are handled before the page is fitted.
    ProcessPendingMessages();
    QRPreview->ZoomToFit();
    setPanel(2, zoomText());
}

void TQRStandardPreview::ZoomToWidthClick(TObject*)
{
    ProcessPendingMessages();
    QRPreview->ZoomToWidth();
    setPanel(2, zoomText());
}

void TQRStandardPreview::ZoomTo100Click(TObject*)
{
    ProcessPendingMessages();
    QRPreview->SetZoom(100);
    QRPreview->UpdateZoom();
    setPanel(2, zoomText());
}

void TQRStandardPreview::ZoomPickButtonClick(TObject*)
{
    PopupZoomMenu(Zoommenu, ZoomPickButton);
}

void TQRStandardPreview::N50Click(TObject* Sender)
{
    if (!dynamic_cast<TComponent*>(Sender))
        return;
    int zoom = 0;
    // One handler serves the menu items, with the percentage read from the sender; when the item
    // yields none, the zoom stays as it is.
    if (ZoomOfMenuItem(Sender, zoom))
        QRPreview->SetZoom(zoom);
    UpdateInfo();
}

void TQRStandardPreview::FormResize(TObject*)
{
    // The pointer is null until the form description is loaded, and a resize before then has
    // nothing to adjust.
    if (!QRPreview)
        return;
    QRPreview->UpdateZoom();
    // Written after UpdateZoom, since a page fitted to the window may have a new percentage.
    setPanel(2, zoomText());
}

// -- Keys and wheel ------------------------------------------------------------------------------

void TQRStandardPreview::FormKeyDown(TObject*, WORD& Key, TShiftState Shift)
{
    // Tested before the thumbnail focus, so Escape closes the window from there as well.
    if (Key == VK_ESCAPE) {
        Close();
        return;
    }
    // The grid uses the arrow keys itself to move between thumbnails, and the page must not scroll
    // along with it.
    if (ThumbGrid->Focused())
        return;
    try {
        if (QRTakePageStep(*this, QRPageStepForKey(Key, Shift)))
            return;
        TControlScrollBar* bar = QRPreview->VertScrollBar();
        if (Key == VK_UP) {
            const int position = bar->Position() - bar->Increment();
            // With an increment of 20, Up moves from 50 to 30, but from 15 the result would be -5,
            // so the previous page is shown instead.
            if (position > 0) {
                bar->SetPosition(position);
            } else {
                // Kept from before the click, because afterwards shownPage no longer tells whether
                // there was a page to go back to.
                const int old = shownPage();
                PrevPageClick(this);
                // Going back lands near the foot of the previous page so that reading upwards
                // continues: a range of 1000, a client height of 400 and an increment of 20 give
                // 580. On page 1 the bar just goes to the top.
                if (old > 1)
                    bar->SetPosition(bar->Range() - QRPreview->ClientHeight() - bar->Increment());
                else
                    bar->SetPosition(0);
            }
        } else if (Key == VK_DOWN) {
            const int position = bar->Position() + bar->Increment();
            // With a range of 1000 and a client height of 400 the limit is 600: from 560 Down
            // scrolls to 580, while from 590 it would reach 610 and turns the page.
            if (position < bar->Range() - QRPreview->ClientHeight())
                bar->SetPosition(position);
            else
                NextPageClick(this);
        }
    } catch (const Exception&) {
        // A page not there yet must not break the window.
    }
}

void TQRStandardPreview::FormMouseWheel(TObject*, TShiftState Shift, int WheelDelta, TPoint, bool& Handled)
{
    // Each whole notch is one arrow key; the small steps of a touchpad add up to notches.
    wheelRemainder_ += WheelDelta;
    // Three steps of 50 add up to 150, which gives one Up key and leaves 30 for the next event. A
    // large delta gives several keys in one call.
    while (std::abs(wheelRemainder_) >= WheelNotch) {
        // Chosen before the remainder changes, since its sign is the direction. It is a variable
        // because FormKeyDown takes the key by reference.
        WORD key = wheelRemainder_ < 0 ? VK_DOWN : VK_UP;
        wheelRemainder_ += wheelRemainder_ < 0 ? WheelNotch : -WheelNotch;
        FormKeyDown(this, key, Shift);
    }
    // Marks the event as dealt with, so that the wheel does not also scroll in the default way.
    Handled = true;
}

void TQRStandardPreview::QRPreviewMouseWheelUp(TObject*, TShiftState Shift, TPoint, bool& Handled)
{
    WORD key = VK_DOWN;
    FormKeyDown(this, key, Shift);
    Handled = true;
}

// -- Thumbnails ----------------------------------------------------------------------------------

void TQRStandardPreview::ResizeThumb()
{
    // The grid's resize event can call this while there is no device, either before the
    // constructor stores it or after it has gone.
    if (!ThumbGrid || !FQRPrinter)
        return;
    ThumbFontHeight = ThumbGrid->Canvas()->TextHeight(QStringLiteral("P"));
    const int columnWidth = ThumbGrid->Width() - 4;
    ThumbGrid->SetColWidths(0, columnWidth);
    ThumbDrawWidth = columnWidth - 20;
    const double paperWidth = FQRPrinter->PaperWidthValue();
    const double paperLength = FQRPrinter->PaperLengthValue();
    if (paperWidth <= 0 || paperLength <= 0 || ThumbDrawWidth <= 0)
        return;
    // The device's paper is already turned by its orientation.
    const double x = ThumbDrawWidth / paperWidth * paperLength;
    // A grid 128 wide has a column of 124 and a drawing width of 104. Paper of 210 by 297 then
    // gives a length of about 147.09; less a font height of 13, the result is 134. Only the ratio
    // of the paper sizes counts, not their unit. The minimum of 1 keeps the row height positive in
    // a very narrow grid.
    ThumbDrawHeight = std::max(roundHalfEven(x - ThumbFontHeight), 1);
    ThumbGrid->SetDefaultRowHeight(ThumbDrawHeight);
    ThumbLeftMargin = roundHalfEven((columnWidth - ThumbDrawWidth) / 2.0);
    ThumbTopMargin = roundHalfEven((ThumbGrid->DefaultRowHeight() - ThumbDrawHeight) / 2.0);
}

void TQRStandardPreview::ThumbGridDrawCell(TObject*, int, int ARow, TRect Rect, TGridDrawState)
{
    if (!FQRPrinter)
        return;
    TCanvas* canvas = ThumbGrid->Canvas();
    // Rows count from 0 and pages from 1. The returned page belongs to this call and is freed when
    // it ends; when there is none, the number is still drawn.
    const std::unique_ptr<TMetafile> page = FQRPrinter->GetPage(ARow + 1);
    if (page) {
        ThumbDrawing = true;
        PaintPageToCanvas(page.get(), canvas,
                          ::Rect(Rect.Left + ThumbLeftMargin, Rect.Top + 10, Rect.Right - 30, Rect.Bottom - 10), true);
        ThumbDrawing = false;
    }
    canvas->Font()->SetColor(clBlack);
    canvas->Brush()->SetColor(clBtnFace);
    // The number is drawn after the page, and the transparent mode keeps its background from
    // covering the picture.
    canvas->SetBkMode(TRANSPARENT);
    canvas->TextOut(Rect.Left, Rect.Top, IntToStr(ARow + 1));
}

void TQRStandardPreview::ThumbGridSelectCell(TObject*, int, int ARow, bool&)
{
    // Stops two loops: a row moved by SelectPage, and a selection raised while this handler is
    // still changing the page.
    if (thumbsHeldOff_ || selectingThumb_)
        return;
    selectingThumb_ = true;
    try {
        if (shownPage() != ARow + 1)
            QRPreview->SetPageNumber(ARow + 1);
        UpdateInfo();
    } catch (const Exception&) {
    }
    // Reached after a caught exception too, so a page that could not be shown does not block the
    // next click.
    selectingThumb_ = false;
}

// -- Go to and cancel ----------------------------------------------------------------------------

void TQRStandardPreview::GotoPageButtonClick(TObject*)
{
    const int count = pageCount();
    UnicodeString value = IntToStr(shownPage());
    // The result is not looked at: after a cancel the value is still the shown page, which is
    // simply selected again.
    InputQuery(Format(QStringLiteral("Select a page from 1 to %d"), {count}), QStringLiteral("Enter page number"), value);
    // Text that is not a number becomes 0 and so ends at page 1, as does a number beyond the
    // count, such as 15 of 12.
    int page = StrToIntDef(Trim(value), 0);
    if (page < 1 || page > count)
        page = 1;
    SelectPage(page);
}

void TQRStandardPreview::CancelButtonClick(TObject*)
{
    // The report may take the cancel over; otherwise the flag below asks the run to stop.
    if (offerAction(spCancel, QStringLiteral("Cancel")))
        return;
    if (report_)
        report_->UserCancel = true;
}

// -- Closing -------------------------------------------------------------------------------------

void TQRStandardPreview::ExitClick(TObject*)
{
    Close();
}

void TQRStandardPreview::tell(const UnicodeString& text, UINT icon)
{
    // Over this window, not whichever was active last: the preview may be behind a closed dialog.
    ShowMessageBox(Widget(), text, MessageTitle(), MB_OK | icon);
}

void TQRStandardPreview::FormCloseQuery(TObject*, bool& CanClose)
{
    // A run that ended without pages (BeforePrint refused it) leaves the device ready, not busy.
    const bool exporting = report_ && report_->Exporting();
    // An export blocks the closing even when the device is not busy. CanClose is only ever set to
    // false here, so a refusal made earlier stands.
    if (exporting || (FQRPrinter && FQRPrinter->Status() == mpBusy)) {
        tell(SqrStillExecuting, MB_ICONINFORMATION);
        CanClose = false;
    }
}

void TQRStandardPreview::FormClose(TObject*, TCloseAction& Action)
{
    // A second guard behind FormCloseQuery, without a message. A disabled close button also keeps
    // the window open.
    if ((FQRPrinter && FQRPrinter->Status() == mpBusy) || !ExitButton->Enabled()) {
        Action = caNone;
        return;
    }
    // Sent while the report and the device are still attached, so the event can use both; its
    // answer does not stop the closing.
    offerAction(spClose, UnicodeString());
    TQRPrinter* device = FQRPrinter;
    // The device may go while its report hears of the close; the window forgets it first.
    QRPreview->SetQRPrinter(nullptr);
    FQRPrinter = nullptr;
    if (device)
        device->ClosePreview(this);
    ProcessPendingMessages();
    // The window frees itself after closing, so whoever holds a pointer to it must not use it for
    // long or delete it.
    Action = caFree;
    // Notification clears this pointer if that window is destroyed, even during the message
    // handling just above.
    if (openedFrom_ && openedFrom_->Visible())
        openedFrom_->BringToFront();
}

// -- The interface -------------------------------------------------------------------------------

TWinControl* TQRStandardPreviewInterface::Show(TQRPrinter* qrprinter)
{
    // Application owns the window, and closing it frees it, so the caller has nothing to delete.
    auto* window = new TQRStandardPreview(Application, qrprinter);
    window->Show();
    return window;
}

TWinControl* TQRStandardPreviewInterface::ShowModal(TQRPrinter* qrprinter)
{
    auto* window = new TQRStandardPreview(Application, qrprinter);
    // The status is written first because ShowModal returns only once the window has closed.
    window->UpdateInfo();
    window->TForm::ShowModal();
    return window;
}

void RegisterStandardPreviewWindow()
{
    // Makes the grid class known by name, which has to happen before a preview window loads a
    // description that uses it.
    RegisterComponentClass<TResizeGrid>(QStringLiteral("TResizeGrid"), QStringLiteral("TDrawGrid"));
    SetStandardPreviewInterfaceClass(
        QRPreviewInterfaceClassOf<TQRStandardPreviewInterface>(QStringLiteral("TQRStandardPreviewInterface")));
}
