// The viewer window's commands on its document: text search, the mouse over the page, printer
// setup and printing, save, opening another file, copying and cancelling.
#include "report/export/xdoc/QRXStandardViewer.h"

#include "report/export/xdoc/QRXDocument.h"
#include "report/export/xdoc/QRXSearchDlg.h"

#include "report/core/RororAvu.h"
#include "report/device/QRPrinterSettings.h"
#include "report/preview/QRPrintDialogs.h"

#include "platform/graphics/Bitmap.h"
#include "platform/gui/Application.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/ToolBar.h"
#include "platform/print/Printers.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

const UnicodeString SqrNoMatch = QStringLiteral("No matching text");
// The part before the bar is the text the dialog shows, the part after it lists the patterns,
// split by semicolons.
const UnicodeString SqrOpenFilter = QStringLiteral("XML and QRX files|*.xml;*.qrx");

// A device-mode field holds a 16-bit number.
short deviceShort(long double v)
{
    // NaN would pass through the clamp unchanged, and converting it or an infinity to an integer
    // is undefined, so both give 0 here.
    if (!std::isfinite(double(v)))
        return 0;
    // Clamping before the cast keeps a large value from wrapping to a negative one: 2970.2 gives
    // 2970, while 40000 gives 32767.
    return short(std::clamp<long double>(std::nearbyint(v), -32768, 32767));
}

} // namespace

// -- Search ----------------------------------------------------------------------------------------

bool TQRXStandardViewer::GetTextSearch(bool& MatchCase, UnicodeString& AText)
{
    TQRXSearchDlg dialog(this);
    return dialog.Ask(MatchCase, AText);
}

// Indexes the text, asks for the search text, then fills the result list and hits_ side by side,
// so that line i of the list belongs to hits_[i]. SearchResultBoxClick relies on this pairing.
// Cancelling the dialog leaves the former results in place, although the index and indexZoom_ are
// already new.
void TQRXStandardViewer::FindButtonClick(TObject*)
{
    if (!FQRXDocument)
        return;
    // The index is made at the screen's scale and the current zoom, which scrollToHit relies on.
    QRXDocumentUnit::mmToPix = 96 / 25.4;
    FQRXDocument->MakeTextIndex();
    // Hit positions are in pixels at this zoom. It is kept because the user may zoom before
    // clicking a result, and scrollToHit has to rescale from it.
    indexZoom_ = FQRXDocument->ZoomFactor();
    Tabs->SetActivePage(TabSearchResult);
    bool matchCase = false;
    UnicodeString text;
    // The document is tested again because it can go away while the dialog is open; Notification
    // then clears the pointer.
    if (!GetTextSearch(matchCase, text) || !FQRXDocument)
        return;
    SearchResultBox->SetEnabled(true);
    SearchTextLabel->SetCaption(text);
    SearchResultBox->Items()->Clear();
    hits_.clear();
    FQRXDocument->SetSearchText(text);
    TStringList found;
    FQRXDocument->FindText(text, matchCase, &found);
    for (int i = 0; i < found.Count(); ++i) {
        // The object stored with each line is the page item that was found; its DBRecord serves
        // here as the 0-based page number. A line without such an object leads to the top of the
        // first page.
        const auto* hit = dynamic_cast<const TPageItem*>(found.GetObject(i));
        SearchResultBox->Items()->Add(found.Get(i));
        hits_.emplace_back(hit ? hit->DBRecord : 0, hit ? hit->ypos : 0);
    }
    if (!hits_.empty()) {
        // The first hit is shown at once, through the same path as a click on its line.
        SearchResultBox->SetItemIndex(0);
        SearchResultBoxClick(this);
    } else {
        // This line has no entry in hits_, so SearchResultBoxClick ignores it even if it is
        // selected.
        SearchResultBox->Items()->Add(SqrNoMatch);
        SearchResultBox->SetEnabled(false);
    }
    // Drawn again so that the hits are framed.
    zoomTo(FQRXDocument->ZoomFactor());
    ThumbGrid->Invalidate();
}

void TQRXStandardViewer::SearchResultBoxClick(TObject*)
{
    // ItemIndex is -1 when nothing is selected; the upper bound catches list lines that have no
    // hit behind them.
    const int line = SearchResultBox->ItemIndex();
    if (line < 0 || line >= int(hits_.size()))
        return;
    // hits_ counts pages from 0, SelectPage from 1. The page is selected first, since the scroll
    // position is worked out from the image as it then stands.
    SelectPage(hits_[size_t(line)].first + 1);
    scrollToHit(hits_[size_t(line)].second);
}

// Converts a position from the index's zoom to the current one and scrolls there. With ypos 300
// indexed at zoom 100 and shown at 150, the hit lies at 450; in a box 600 high, with the image at
// the top and unscrolled, the bar goes to 450 - 200 = 250.
void TQRXStandardViewer::scrollToHit(int ypos)
{
    if (!FQRXDocument || indexZoom_ <= 0)
        return;
    // The hit's place on the page as drawn now, about a third of the box's height from its top.
    const long double onPage = ypos * FQRXDocument->ZoomFactor() / indexZoom_;
    // The image's Top shifts as the box scrolls, so adding the bar's position gives its place
    // within the scrolled content.
    const long double wanted = onPage + Image1->Top() + ScrollBox1->VertScrollBar()->Position() - ScrollBox1->ClientHeight() / 3.0L;
    TControlScrollBar* bar = ScrollBox1->VertScrollBar();
    // A page shorter than the box would make this negative, and clamp needs an upper bound not
    // below its lower one.
    const int most = std::max(0, bar->Range() - ScrollBox1->ClientHeight());
    bar->SetPosition(std::clamp(int(std::nearbyint(wanted)), 0, most));
}

// -- The mouse over the page -----------------------------------------------------------------------

void TQRXStandardViewer::Image1MouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    if (!FQRXDocument)
        return;
    UnicodeString name, text;
    int record = 0;
    FQRXDocument->GetControlFromPosition(X, Y, name, record, text);
    // A control with a blank name does not count as clicked; the click then goes to the band
    // beneath. One click fires at most one of the two events.
    if (!Trim(name).isEmpty()) {
        FQRXDocument->FireEvent(etControlClick, name, text, record + 1);
        return;
    }
    if (FQRXDocument->GetBandFromPosition(X, Y, name, record, text))
        FQRXDocument->FireEvent(etBandClick, name, QStringLiteral("band"), record);
}

// Runs for every mouse movement, so the over event repeats while the pointer stays on a control,
// and the out event repeats while it is on none. The hint panel follows along.
void TQRXStandardViewer::Image1MouseMove(TObject*, TShiftState, int X, int Y)
{
    if (!FQRXDocument)
        return;
    UnicodeString name, text;
    int record = 0;
    if (FQRXDocument->GetControlFromPosition(X, Y, name, record, text)) {
        setPanel(3, FQRXDocument->GetHint(name));
        FQRXDocument->FireEvent(etMouseOver, name, text, record + 1);
    } else {
        setPanel(3, UnicodeString());
        FQRXDocument->FireEvent(etMouseOut, UnicodeString(), UnicodeString(), 0);
    }
}

// -- Printing --------------------------------------------------------------------------------------

void TQRXStandardViewer::ApplyPrinterSettings()
{
    TPrinter* printer = Printer();
    if (!printer->HasPrinters() || !FQRXDocument || !FQRXDocument->Rororavu())
        return;
    TCustomRororAvu* report = FQRXDocument->Rororavu();
    const TRororAvuPrinterSettings* settings = report->PrinterSettings();
    // The printer must be chosen before its device mode is read, because the mode belongs to the
    // selected printer.
    printer->SetPrinterIndex(settings->FPrinterIndex);
    TDeviceMode mode = printer->GetDeviceMode();
    // Device modes measure paper in tenths of a millimetre, so a length of 297 becomes 2970.
    mode.dmPaperLength = deviceShort(report->Page()->Length() * 10);
    mode.dmPaperWidth = deviceShort(report->Page()->Width() * 10);
    mode.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    // With the Default size the printer's own size code stays in the mode.
    if ((mode.dmFields & DM_PAPERSIZE) && settings->FPaperSize != TQRPaperSize::Default) {
        mode.dmPaperSize = short(settings->FUseCustomPaperCode ? settings->FCustomPaperCode
                                                              : cQRPaperTranslate[int(settings->FPaperSize)]);
        mode.dmFields |= DM_PAPERSIZE;
    }
    mode.dmCopies = short(settings->FCopies);
    mode.dmFields |= DM_COPIES;
    // An extended duplex code other than 0 wins; otherwise the plain switch gives 3 (duplex,
    // short-edge binding) or 1 (single-sided).
    if (mode.dmFields & DM_DUPLEX)
        mode.dmDuplex = short(settings->FExtendedDuplex != 0 ? settings->FExtendedDuplex : settings->FDuplex ? 3 : 1);
    mode.dmDefaultSource = short(settings->FUseCustomBinCode ? settings->FCustomBinCode
                                                            : cQRBinTranslate[int(settings->FOutputBin)]);
    mode.dmFields |= DM_DEFAULTSOURCE;
    mode.dmOrientation = settings->FOrientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    mode.dmFields |= DM_ORIENTATION;
    if (mode.dmFields & DM_COLLATE)
        mode.dmCollate = short(settings->FCollate);
    // 0 is no choice at all for quality and colour: the printer's own setting stays.
    if ((mode.dmFields & DM_PRINTQUALITY) && settings->FPrintQuality != 0)
        mode.dmPrintQuality = short(settings->FPrintQuality);
    if ((mode.dmFields & DM_COLOR) && settings->FColorOption != 0)
        mode.dmColor = short(settings->FColorOption);
    // The report's handler sees the finished mode and may change it. If it sets cancel, the mode
    // is dropped, but the printer selected above stays selected.
    bool cancel = false;
    if (report->OnApplyPrinterSettings)
        report->OnApplyPrinterSettings(this, cancel, &mode);
    if (!cancel)
        printer->SetDeviceMode(mode);
}

void TQRXStandardViewer::PrintClick(TObject*)
{
    if (!FQRXDocument)
        return;
    FQRXDocument->FireEvent(etPrintButton, UnicodeString(), UnicodeString(), 0);
    TPrinter* printer = Printer();
    if (!printer->HasPrinters()) {
        ShowExceptionMessage(NoPrinterMessage());
        return;
    }
    // A printer error at any of these steps ends the printing with a message, and the screen page
    // is still redrawn afterwards.
    try {
        // A printer chosen before may be gone: that says so as well.
        if (TCustomRororAvu* report = FQRXDocument->Rororavu())
            printer->SetPrinterIndex(report->PrinterSettings()->FPrinterIndex);
        ApplyPrinterSettings();
        FQRXDocument->Print(printer);
    } catch (const EPrinter& e) {
        ShowExceptionMessage(e.Message);
    }
    // Printing draws at the printer's scale; the screen page is drawn again at its own.
    if (FQRXDocument)
        FQRXDocument->RenderPage(PageNumber - 1);
}

void TQRXStandardViewer::PrintSetupClick(TObject*)
{
    Printer()->Refresh();
    // A report still running has no page range to offer yet.
    if (!reportFinished || !FQRXDocument)
        return;
    if (!Printer()->HasPrinters()) {
        ShowExceptionMessage(NoPrinterMessage());
        return;
    }
    TCustomRororAvu* report = FQRXDocument->Rororavu();
    TQRPrintDialog dialog(Application);
    dialog.SetMinPage(1);
    dialog.SetMaxPage(pageCount());
    dialog.SetFromPage(1);
    dialog.SetToPage(pageCount());
    dialog.SetOptions({poPageNums, poWarning});
    // Without a report, the window's own FReportOrientation is what the dialog starts from.
    const TPrinterOrientation orientation = report ? report->Page()->Orientation() : FReportOrientation;
    dialog.SetOrientation(orientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    if (report)
        dialog.SetNumCopies(report->PrinterSettings()->FCopies);
    if (!dialog.Execute()) {
        // The tag tells the outcome: 1 for a cancelled dialog, 0 for an accepted one. The early
        // returns above leave it as it was.
        SetTag(1);
        return;
    }
    if (report) {
        TRororAvuPrinterSettings* settings = report->PrinterSettings();
        settings->FCopies = dialog.Copies();
        settings->FPrinterIndex = Printer()->PrinterIndex();
        const TPrinterOrientation chosen = dialog.Orientation() == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
        // The orientation is stored twice because it is read in two places: ApplyPrinterSettings
        // takes it from the settings, the next setup dialog from the page.
        settings->FOrientation = chosen;
        report->Page()->SetOrientation(chosen);
        settings->FCustomBinCode = dialog.OutputBin();
        settings->FExtendedDuplex = dialog.DuplexCode();
        settings->FPrintQuality = dialog.PrintQuality();
        settings->FCollate = dialog.Collate();
        settings->FColorOption = dialog.ColorOption();
        settings->FFirstPage = dialog.FromPage();
        settings->FLastPage = dialog.ToPage();
        // Codes above 255 are looked up less 256, so 260 is searched as 4. If the table has no
        // such code, FOutputBin keeps its value; FCustomBinCode holds the unreduced code either
        // way.
        const int code = dialog.OutputBin() > 255 ? dialog.OutputBin() - 256 : dialog.OutputBin();
        for (int i = 0; i < QRBinCount; ++i)
            if (cQRBinTranslate[i] == code)
                settings->FOutputBin = static_cast<TQRBin>(i);
        settings->FCustomPaperCode = dialog.PaperSize();
        settings->FDuplex = dialog.Duplex();
    }
    SetTag(0);
}

// -- Other commands --------------------------------------------------------------------------------

void TQRXStandardViewer::SaveClick(TObject*)
{
    if (FQRXDocument)
        FQRXDocument->FireEvent(etSaveButton, UnicodeString(), UnicodeString(), 0);
}

void TQRXStandardViewer::reportUnreadable(const UnicodeString& fileName)
{
    ShowExceptionMessage(Format(QStringLiteral("\"%s\" is not a readable XML report document; the document shown stays."),
                                {fileName}));
}

void TQRXStandardViewer::LoadClick(TObject*)
{
    if (!FQRXDocument)
        return;
    Open1->SetFilter(SqrOpenFilter);
    if (!Open1->Execute())
        return;
    const UnicodeString fileName = Open1->FileName();
    // On failure the method leaves before touching the search results or the page.
    if (!FQRXDocument->ExternalLoadFromFile(fileName)) {
        reportUnreadable(fileName);
        return;
    }
    // The search of the document before means nothing for this one.
    hits_.clear();
    SearchResultBox->Items()->Clear();
    SearchResultBox->SetEnabled(false);
    SearchTextLabel->SetCaption(UnicodeString());
    // Clears the text set by FindButtonClick, so that the old search is not carried into the new
    // document's pages.
    FQRXDocument->SetSearchText(UnicodeString());
    FQRXDocument->FDisplayFinished = true;
    FQRXDocument->SetCurrentPage(0);
    FQRXDocument->RenderPage(0);
    // The object is the same but its content is new, so it is attached again to renew the title,
    // side panel and zoom.
    SetDocument(FQRXDocument);
    ThumbGrid->Invalidate();
}

void TQRXStandardViewer::copybuttonClick(TObject*)
{
    if (!FQRXDocument)
        return;
    TBitmap page;
    // The page is drawn afresh into a bitmap of its own rather than taken from the screen image.
    // PageNumber counts from 1, the document's pages from 0.
    FQRXDocument->RenderPageToBM(&page, PageNumber - 1);
    Clipboard()->Assign(&page);
}

void TQRXStandardViewer::cancelbuttonClick(TObject*)
{
    // A document without a report has nothing to cancel, so the click does nothing.
    if (FQRXDocument && FQRXDocument->Rororavu())
        FQRXDocument->Rororavu()->Cancel();
}
