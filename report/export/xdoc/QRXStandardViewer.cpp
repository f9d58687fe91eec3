// The viewer window's construction, document, status, zoom, navigation, keys and thumbnails,
// and its preview interface. Its commands on the document are in QRXViewerCommands.cpp.
#include "report/export/xdoc/QRXStandardViewer.h"

#include "report/export/xdoc/QRXDocument.h"

#include "report/core/QRController.h"
#include "report/core/RororAvu.h"
#include "report/preview/QRControllerWindow.h"
#include "report/preview/QRPreviewFormBinding.h"
#include "report/preview/QRPreviewIcons.h"
#include "report/preview/QRPreviewNavigation.h"
#include "report/preview/QRPreviewTexts.h"
#include "report/preview/QRZoomMenu.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/PostedMessages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Splitter.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/ToolBar.h"
#include "platform/gui/VirtualKeys.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <memory>

namespace {

// Pixels per millimetre of the screen page (the document draws the screen at 96 per inch).
constexpr long double kScreenMmToPix = 96 / 25.4L;

// Does not test for infinite values as the document's rounding does, so callers must rule out a
// zero divisor first.
int nearestPixel(long double v)
{
    return int(std::nearbyint(v));
}

} // namespace

// -- Construction ------------------------------------------------------------------------------

TQRXStandardViewer::TQRXStandardViewer(TComponent* AOwner) : TForm(AOwner)
{
    // Handlers and fields are registered by name before LoadDescription, so that the names in the
    // form description can be connected to them. A new handler or control must be added above that
    // call.
    RegisterSharedPreviewHandlers(*this);
    RegisterSharedPreviewFields(*this);
    RegisterHandler("FormActivate", &TQRXStandardViewer::FormActivate);
    RegisterHandler("cancelbuttonClick", &TQRXStandardViewer::cancelbuttonClick);
    RegisterHandler("Image1MouseDown", &TQRXStandardViewer::Image1MouseDown);
    RegisterHandler("Image1MouseMove", &TQRXStandardViewer::Image1MouseMove);
    RegisterHandler("Splitter2Moved", &TQRXStandardViewer::Splitter2Moved);
    RegisterField("nextpage", nextpage);
    RegisterField("cancelbutton", cancelbutton);
    RegisterField("ScrollBox1", ScrollBox1);
    RegisterField("Image1", Image1);
    RegisterField("Open1", Open1);
    LoadDescription("QRXStandardViewer");
    // Drawn for the screen's density, so that they are sharp on a high-density one too.
    for (const std::unique_ptr<TBitmap>& picture : QRPreviewToolBarPictures(Screen()->PixelRatio()))
        Images->AddMasked(picture.get(), QRPreviewIconMask);
}

// The caller gets a plain pointer it must not rely on for ever: closing the window frees it, as
// FormClose asks for caFree. Whoever keeps the pointer needs a free notification.
TQRXStandardViewer* TQRXStandardViewer::CreatePreview(TComponent* AOwner)
{
    auto* viewer = new TQRXStandardViewer(AOwner);
    viewer->LastProgress = 0;
    viewer->PageNumber = 1;
    viewer->reportFinished = false;
    return viewer;
}

TQRXStandardViewer::~TQRXStandardViewer()
{
    if (FQRXDocument) {
        // The document must not draw into the image once it has gone with the window.
        if (FQRXDocument->ImageControl() == Image1)
            FQRXDocument->SetImageControl(nullptr);
        // Without this the document would later notify a window that no longer exists.
        FQRXDocument->RemoveFreeNotification(this);
        FQRXDocument = nullptr;
    }
}

void TQRXStandardViewer::Notification(TComponent* AComponent, TOperation Operation)
{
    TForm::Notification(AComponent, Operation);
    // The document can go before the window. Clearing the pointer here is what makes the null
    // tests in the other methods work.
    if (Operation == opRemove && AComponent == FQRXDocument)
        FQRXDocument = nullptr;
}

void TQRXStandardViewer::FormCreate(TObject*)
{
    ScrollBox1->VertScrollBar()->SetTracking(true);
    ScrollBox1->HorzScrollBar()->SetTracking(true);
    PageNumber = 1;
    // Moving the grid's row in code can raise the same event as a click. The flag tells
    // ThumbGridSelectCell to ignore it, so it is set around each such move.
    movingThumbRow_ = true;
    ThumbGrid->SetRow(0);
    movingThumbRow_ = false;
    ThumbGrid->OnResize = [this](TObject* Sender) { ResizeThumb(Sender); };
    SetPreviewTexts(this, toolButtons(), TabThumbs, TabSearchResult, GroupBox1);
    ZoomPickButton->SetHint(QStringLiteral("Set Zoom"));
    // These buttons wait for pages: NewPage enables cancel and navigation while a report runs, and
    // ReportCompleted enables the commands that need the whole document.
    for (TToolButton* b : {cancelbutton, Print, SaveReport, PrintSetup, copybutton, ZoomFit, Zoom100, ZoomToWidth,
                           ZoomPickButton, LoadReport, FirstPage, nextpage, LastPage, PreviousPage})
        b->SetEnabled(false);
}

void TQRXStandardViewer::Show()
{
    TForm::Show();
    UpdateInfo();
}

void TQRXStandardViewer::FormActivate(TObject*)
{
    // The starting position is applied at the first activation only. Later ones must not pull back
    // a window the user has moved.
    if (doneActivate)
        return;
    doneActivate = true;
    if (WindowState() != wsMaximized)
        SetBounds(FInitLeft, FInitTop, Width(), Height());
}

void TQRXStandardViewer::FormClose(TObject*, TCloseAction& Action)
{
    movingThumbRow_ = true;
    ThumbGrid->SetRow(0);
    movingThumbRow_ = false;
    // The window deletes itself after closing; the preview interface learns of it through its free
    // notification.
    Action = caFree;
    Screen()->SetCursor(crDefault);
}

void TQRXStandardViewer::ExitClick(TObject*)
{
    Close();
}

// -- The document --------------------------------------------------------------------------------

int TQRXStandardViewer::pageCount() const
{
    return FQRXDocument ? FQRXDocument->GetPageCount() : 0;
}

// Takes over the document and then its settings. If the report has a preview controller, the
// controller sets up the window; otherwise the document's own fields do. Setting the same document
// again leaves the notifications alone but reads the settings anew, and nullptr merely detaches.
void TQRXStandardViewer::SetDocument(TQRXDocument* aDoc)
{
    if (FQRXDocument != aDoc) {
        if (FQRXDocument)
            FQRXDocument->RemoveFreeNotification(this);
        FQRXDocument = aDoc;
        if (FQRXDocument)
            FQRXDocument->FreeNotification(this);
    }
    if (!FQRXDocument)
        return;
    ShowThumbs = aDoc->FShowthumbs;
    ShowSearch = aDoc->FShowSearch;
    Tabs->SetVisible(ShowThumbs || ShowSearch);
    Splitter1->SetVisible(Tabs->Visible());
    try {
        // With no pages yet the row count is left alone; NewPage raises it as pages arrive.
        if (Tabs->Visible() && pageCount() > 0)
            ThumbGrid->SetRowCount(pageCount());
        movingThumbRow_ = true;
        ThumbGrid->SetRow(0);
        movingThumbRow_ = false;
        if (Tabs->Visible()) {
            TabThumbs->SetTabVisible(ShowThumbs);
            if (!ShowSearch) {
                TabSearchResult->SetTabVisible(false);
                FindButton->SetVisible(false);
            }
        }
    } catch (const Exception&) {
        // The side panel is a convenience; the pages show without it.
        movingThumbRow_ = false;
    }
    if (ShowSearch)
        aDoc->MakeTextIndex();
    FTitle = aDoc->FTitle;
    SetCaption(FTitle);
    TCustomRororAvu* report = aDoc->Rororavu();
    if (report && report->PreviewController()) {
        SetupFromController(report->PreviewController());
    } else {
        // A report's page knows its orientation; a document without a report brings its own.
        FReportOrientation = report ? report->Page()->Orientation() : aDoc->FOrientation;
        ToolBar1->SetVisible(aDoc->FShowToolbar);
        Print->SetVisible(aDoc->FShowPrintButtons);
        PrintSetup->SetVisible(aDoc->FShowPrintButtons);
        LoadReport->SetVisible(aDoc->FShowLoad);
        SaveReport->SetVisible(aDoc->FShowSave);
        // Only the size is set here. The starting position is kept in FInitLeft and FInitTop until
        // FormActivate applies it.
        SetBounds(Left(), Top(), aDoc->FInitwidth, aDoc->FInitHeight);
        FindButton->SetVisible(ShowSearch);
        SetWindowState(aDoc->FInitWindowState);
        FInitTop = aDoc->FInitTop;
        FInitLeft = aDoc->FInitLeft;
        FZoomState = aDoc->FInitZoomState;
        applyZoomState();
    }
    // The page has to be set before ResizeThumb, which may select PageNumber again.
    PageNumber = 1;
    ResizeThumb(this);
    UpdateInfo();
}

void TQRXStandardViewer::SetupFromController(TQRPreviewController* prevcon)
{
    ApplyControllerWindow(this, prevcon);
    ShowThumbs = prevcon->ShowThumbs;
    ShowSearch = prevcon->ShowFindButton;
    // The zoom state must be stored before applyZoomState below, which acts on this field.
    FZoomState = prevcon->PrevInitZoom;
    if (FQRXDocument && FQRXDocument->Rororavu())
        FReportOrientation = FQRXDocument->Rororavu()->Page()->Orientation();
    ShowControllerButtons(toolButtons(), prevcon);
    // The fit button goes with the 100 % button; copy and the zoom menu stay as they are.
    ZoomFit->SetVisible(prevcon->ShowZoom100Button);
    FInitLeft = prevcon->PrevInitLeft;
    FInitTop = prevcon->PrevInitTop;
    applyZoomState();
}

// Called for each page a running report delivers, counted from 1. The grid gets a row for it, and
// navigation is opened although the report is not complete.
void TQRXStandardViewer::NewPage(int pnum)
{
    UpdateInfo();
    if (pnum > 0)
        ThumbGrid->SetRowCount(pnum);
    for (TToolButton* b : {cancelbutton, FirstPage, nextpage, LastPage, PreviousPage})
        b->SetEnabled(true);
    // The first page is drawn as soon as it is there, so the user need not wait for the rest. The
    // document counts from 0, hence page 0.
    if (pnum == 1 && FQRXDocument)
        FQRXDocument->RenderPage(0);
    PositionImage();
}

// The page count passed in is not used, since it may be -1; the document is asked instead.
void TQRXStandardViewer::ReportCompleted(int)
{
    if (!FQRXDocument)
        return;
    // For a loaded file the navigation buttons are enabled here too, and saving stays off. In the
    // other case NewPage has already opened navigation, and saving is allowed.
    if (FQRXDocument->FLoadedFromFile) {
        cancelbutton->SetEnabled(false);
        SaveReport->SetEnabled(false);
        for (TToolButton* b : {Print, PrintSetup, copybutton, ZoomFit, Zoom100, ZoomToWidth, ZoomPickButton, LoadReport,
                               FirstPage, LastPage, nextpage, PreviousPage})
            b->SetEnabled(true);
    } else {
        cancelbutton->SetEnabled(false);
        for (TToolButton* b : {Print, SaveReport, PrintSetup, copybutton, ZoomFit, Zoom100, ZoomToWidth, ZoomPickButton,
                               LoadReport})
            b->SetEnabled(true);
    }
    reportFinished = true;
    // Every page is there now, so every thumbnail may be drawn (a loaded file's too).
    FQRXDocument->FDisplayFinished = true;
    if (pageCount() > 0 && Tabs->Visible())
        ThumbGrid->SetRowCount(pageCount());
    // Cells that were painted while their thumbnails were still held back are empty and have to be
    // painted again.
    ThumbGrid->Invalidate();
    if (TCustomRororAvu* report = FQRXDocument->Rororavu()) {
        // The print range starts out as the whole document.
        report->PrinterSettings()->FFirstPage = 1;
        report->PrinterSettings()->FLastPage = pageCount();
    }
    UpdateInfo();
}

void TQRXStandardViewer::QRPreviewPageAvailable(TObject*, int) {}

void TQRXStandardViewer::QRPreviewProgressUpdate(TObject*, int Progress)
{
    // The panel is written only when progress has grown by at least 5 since the last time: after
    // 10 it stays as it is at 14 and changes at 15.
    if (Progress >= LastProgress + 5) {
        setPanel(0, IntToStr(Progress) + u'%');
        LastProgress = Progress;
    }
    // The start and the end show no percentage; the panel is also the one UpdateInfo uses for the
    // zoom.
    if (Progress == 0 || Progress == 100)
        setPanel(0, UnicodeString());
}

TQRPreviewToolButtons TQRXStandardViewer::toolButtons() const
{
    // The buttons are matched by position, so this order has to follow the members of
    // TQRPreviewToolButtons.
    return {ZoomFit,    ZoomToWidth, Zoom100,    ZoomPickButton, FirstPage,  PreviousPage, nextpage,     LastPage,   GotoPageButton,
            FindButton, copybutton,  PrintSetup, Print,          LoadReport, SaveReport,   cancelbutton, ExitButton};
}

// -- Status ----------------------------------------------------------------------------------------

void TQRXStandardViewer::setPanel(int index, const UnicodeString& text)
{
    StatusBar->Panels()->Items(index)->SetText(text);
}

void TQRXStandardViewer::UpdateInfo()
{
    // Without a document the count is 0 and the zoom shown is 100. The zoom goes in the first
    // panel and replaces any progress text there.
    setPanel(1, Format(QStringLiteral("Page: %-d of %-d"), {PageNumber, pageCount()}));
    setPanel(2, FTitle);
    const long double zoom = FQRXDocument ? FQRXDocument->ZoomFactor() : 100;
    setPanel(0, Format(QStringLiteral("Zoom: %-4.0f %%"), {zoom}));
    PositionImage();
}

void TQRXStandardViewer::PositionImage()
{
    const int boxWidth = ScrollBox1->ClientWidth();
    // Only an image narrower than the box is centred: 600 pixels in a box of 800 start at 100. A
    // wider one keeps its place, so that scrolling is not undone.
    if (Image1->Width() < boxWidth)
        Image1->SetLeft((boxWidth - Image1->Width()) / 2);
}

// -- Zoom ------------------------------------------------------------------------------------------

void TQRXStandardViewer::zoomTo(long double zoom)
{
    // A window smaller than its margins or a page without size gives no usable zoom.
    if (!FQRXDocument || !std::isfinite(double(zoom)) || zoom <= 0)
        return;
    FQRXDocument->SetZoomFactor(zoom);
}

void TQRXStandardViewer::applyZoomState()
{
    switch (FZoomState) {
    case qrZoomToFit:
        ZoomToFitClick(this);
        break;
    case qrZoomToWidth:
        ZoomToWidthClick(this);
        break;
    case qrZoom100:
        ZoomTo100Click(this);
        break;
    // A freely chosen zoom needs nothing here; the document keeps the factor it has.
    case qrZoomOther:
        break;
    }
}

void TQRXStandardViewer::ZoomToFitClick(TObject*)
{
    if (FQRXDocument && FQRXDocument->FPageheight > 0) {
        // Some 30 pixels of the box are kept free. A box 592 high leaves 562 for a sheet of 297
        // mm, which is about 1122.5 pixels on the screen, so the zoom is about 50 %.
        const int wanted = ScrollBox1->Height() - 30;
        zoomTo(wanted * 100.0L / (FQRXDocument->FPageheight * kScreenMmToPix));
    }
    FZoomState = qrZoomToFit;
    UpdateInfo();
    // Pending messages may include a resize, and FormResize would start another zoom from within
    // this one. The former value is put back rather than false, so that a nested call does not
    // lift the guard of the outer one.
    const bool wasZooming = std::exchange(zooming_, true);
    ProcessPendingMessages();
    zooming_ = wasZooming;
}

void TQRXStandardViewer::ZoomToWidthClick(TObject*)
{
    if (FQRXDocument && FQRXDocument->FPagewidth > 0) {
        // A box 819 wide leaves 794 pixels, which for a sheet 210 mm wide comes to about 100 %.
        const int wanted = ScrollBox1->Width() - 25;
        zoomTo(wanted * 100.0L / (FQRXDocument->FPagewidth * kScreenMmToPix));
    }
    FZoomState = qrZoomToWidth;
    UpdateInfo();
    // This has to follow UpdateInfo, whose centring would otherwise have the last word.
    Image1->SetLeft(1);
    const bool wasZooming = std::exchange(zooming_, true);
    ProcessPendingMessages();
    zooming_ = wasZooming;
}

void TQRXStandardViewer::ZoomTo100Click(TObject*)
{
    zoomTo(100);
    UpdateInfo();
    // With this state FormResize only centres the page again and leaves the factor alone.
    FZoomState = qrZoom100;
    const bool wasZooming = std::exchange(zooming_, true);
    ProcessPendingMessages();
    zooming_ = wasZooming;
}

void TQRXStandardViewer::ZoomPickButtonClick(TObject*)
{
    PopupZoomMenu(Zoommenu, ZoomPickButton);
}

void TQRXStandardViewer::N50Click(TObject* Sender)
{
    int zoom = 0;
    // One handler serves the zoom menu's items, and the factor comes from the item clicked. A
    // sender that yields none changes nothing.
    if (!ZoomOfMenuItem(Sender, zoom))
        return;
    // Leaving the fit states keeps a later resize from replacing the zoom just picked.
    FZoomState = qrZoomOther;
    zoomTo(zoom);
    UpdateInfo();
}

void TQRXStandardViewer::FormResize(TObject*)
{
    // A zoom command's own message processing may resize the window; that one is already zooming.
    if (zooming_ || !FQRXDocument || !ScrollBox1)
        return;
    if (FZoomState == qrZoomToFit)
        ZoomToFitClick(this);
    else if (FZoomState == qrZoomToWidth)
        ZoomToWidthClick(this);
    PositionImage();
}

// -- Navigation ------------------------------------------------------------------------------------

void TQRXStandardViewer::SelectPage(int aPageNumber)
{
    // The viewer counts pages from 1 and the document from 0. The number is not checked here, so
    // callers bring it into range themselves.
    if (FQRXDocument)
        FQRXDocument->SetCurrentPage(aPageNumber - 1);
    PageNumber = aPageNumber;
    UpdateInfo();
    // The grid follows only if it has a row for this page. The flag breaks the circle in which
    // moving the row would select the page again.
    if (aPageNumber > 0 && aPageNumber <= pageCount() && ShowThumbs && aPageNumber <= ThumbGrid->RowCount()) {
        movingThumbRow_ = true;
        ThumbGrid->SetRow(aPageNumber - 1);
        movingThumbRow_ = false;
    }
}

void TQRXStandardViewer::FirstPageClick(TObject*)
{
    SelectPage(1);
}

void TQRXStandardViewer::PrevPageClick(TObject*)
{
    SelectPage(std::max(1, PageNumber - 1));
}

void TQRXStandardViewer::NextPageClick(TObject*)
{
    const int current = PageNumber == 0 ? 1 : PageNumber;
    // On the last page this stays put: 5 of 5 gives 5. The outer bound turns the 0 of an empty
    // document into page 1.
    SelectPage(std::max(1, std::min(current + 1, pageCount())));
}

void TQRXStandardViewer::LastPageClick(TObject*)
{
    SelectPage(std::max(1, pageCount()));
}

void TQRXStandardViewer::GotoPageButtonClick(TObject*)
{
    UnicodeString value = IntToStr(PageNumber);
    if (!InputQuery(QStringLiteral("Select Page"), QStringLiteral("Go to page >>"), value)) {
        SelectPage(PageNumber);
        return;
    }
    // Text that is not a number becomes 0 and so leads to page 1, as does a number past the end: 9
    // in a document of 5 pages goes to page 1, not to 5.
    int page = StrToIntDef(Trim(value), 0);
    if (page < 1 || page > pageCount())
        page = 1;
    SelectPage(page);
}

void TQRXStandardViewer::FormKeyDown(TObject*, WORD& Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE) {
        // The key is used up before the window closes, so that nothing else acts on it.
        Key = 0;
        Close();
        return;
    }
    if (!QRTakePageStep(*this, QRPageStepForKey(Key, Shift)))
        return;
    // The key moved the page; the focused control (the thumbnail grid, say) must not move too.
    Key = 0;
}

// -- Thumbnails ------------------------------------------------------------------------------------

void TQRXStandardViewer::ResizeThumb(TObject*)
{
    // Works out the thumbnail size from the grid's width, then renews the main page by the current
    // zoom state. Without a loaded document there are no page proportions to work from.
    if (!FQRXDocument || !FQRXDocument->FDocumentLoaded)
        return;
    ThumbFontHeight = ThumbGrid->Canvas()->TextHeight(QStringLiteral("P"));
    const int columnWidth = ThumbGrid->Width() - 4;
    const long double pageWidth = FQRXDocument->FPagewidth;
    const long double pageHeight = FQRXDocument->FPageheight;
    // This also keeps the divisions below from having a zero divisor.
    if (columnWidth <= 20 || pageWidth <= 0 || pageHeight <= 0)
        return;
    ThumbGrid->SetColWidths(0, columnWidth);
    ThumbDrawWidth = columnWidth - 20;
    // A landscape page turns the proportions round, so width and height are expected as for the
    // upright sheet. With 126 pixels to draw in and a sheet of 210 by 297 mm, portrait gives a
    // height of 178 and landscape 89.
    ThumbDrawHeight = FReportOrientation == poPortrait ? nearestPixel(ThumbDrawWidth / pageWidth * pageHeight)
                                                       : nearestPixel(ThumbDrawWidth / pageHeight * pageWidth);
    ThumbDrawHeight = std::clamp(ThumbDrawHeight, 1, 30000);
    ThumbGrid->SetDefaultRowHeight(ThumbDrawHeight);
    ThumbLeftMargin = nearestPixel((columnWidth - ThumbDrawWidth) / 2.0L);
    ThumbTopMargin = nearestPixel((ThumbGrid->DefaultRowHeight() - ThumbDrawHeight) / 2.0L);
    if (FZoomState == qrZoomToFit)
        ZoomToFitClick(this);
    else if (FZoomState == qrZoomToWidth)
        ZoomToWidthClick(this);
    else
        SelectPage(PageNumber);
}

void TQRXStandardViewer::ThumbGridDrawCell(TObject*, int, int ARow, TRect ARect, TGridDrawState)
{
    if (!FQRXDocument)
        return;
    // Rows count from 0, as the document's pages do. The rectangle is 10 smaller each way and the
    // result is drawn 5 in from the corner. The bitmap is made anew at each painting and belongs
    // to this call; with none the cell stays empty.
    const std::unique_ptr<TBitmap> thumb(
        FQRXDocument->RenderThumbnail(ARow, Rect(ARect.Left, ARect.Top, ARect.Right - 10, ARect.Bottom - 10)));
    if (thumb)
        ThumbGrid->Canvas()->Draw(ARect.Left + 5, ARect.Top + 5, thumb.get());
}

void TQRXStandardViewer::ThumbGridSelectCell(TObject*, int, int ARow, bool&)
{
    // Only a row the user chose goes further; one moved by the program has its page set already.
    if (movingThumbRow_)
        return;
    PageNumber = ARow + 1;
    SelectPage(ARow + 1);
    UpdateInfo();
}

void TQRXStandardViewer::Splitter2Moved(TObject*) {}

// -- The preview interface -------------------------------------------------------------------------

TQRXMLStandardPreviewInterface::TQRXMLStandardPreviewInterface(TComponent* Owner)
    : TQRXMLPreviewInterface(Owner), FStandPrev(TQRXStandardViewer::CreatePreview(Application))
{
    // The viewer belongs to the application and frees itself on closing, so this object may
    // outlive it. The notification then clears FStandPrev, which the calls below test.
    FStandPrev->FreeNotification(this);
}

TQRXMLStandardPreviewInterface::~TQRXMLStandardPreviewInterface()
{
    // The viewer is not deleted here, and an open window stays open; it only stops reporting to
    // this object.
    if (FStandPrev)
        FStandPrev->RemoveFreeNotification(this);
}

void TQRXMLStandardPreviewInterface::Notification(TComponent* AComponent, TOperation Operation)
{
    TQRXMLPreviewInterface::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FStandPrev)
        FStandPrev = nullptr;
}

TQRXStandardViewer* TQRXMLStandardPreviewInterface::Viewer() const
{
    return FStandPrev;
}

void TQRXMLStandardPreviewInterface::Show()
{
    if (FStandPrev)
        FStandPrev->Show();
}

void TQRXMLStandardPreviewInterface::ShowModal()
{
    if (FStandPrev) {
        // TForm's ShowModal is called directly, bypassing the viewer's own Show, so the status has
        // to be brought up to date by hand.
        FStandPrev->UpdateInfo();
        FStandPrev->TForm::ShowModal();
    }
}

TImage* TQRXMLStandardPreviewInterface::GetImageControl()
{
    // Once the window is gone there is no control, and a document given nullptr draws its pages
    // without showing them.
    return FStandPrev ? FStandPrev->GetImage() : nullptr;
}

void TQRXMLStandardPreviewInterface::SetDocument(TQRXDocument* aDoc)
{
    if (FStandPrev)
        FStandPrev->SetDocument(aDoc);
}

void TQRXMLStandardPreviewInterface::newpage(int pnum)
{
    if (FStandPrev)
        FStandPrev->NewPage(pnum);
}

void TQRXMLStandardPreviewInterface::ReportCompleted(int pnum)
{
    if (FStandPrev)
        FStandPrev->ReportCompleted(pnum);
}

TQRXMLPreviewInterfaceClass QRXMLStandardPreviewInterfaceClass()
{
    // Pairs the class name with a function that builds an instance. Each call opens a new viewer
    // too, because the constructor creates one.
    return {QStringLiteral("TQRXMLStandardPreviewInterface"),
            [](TComponent* Owner) -> TComponent* { return new TQRXMLStandardPreviewInterface(Owner); }};
}
