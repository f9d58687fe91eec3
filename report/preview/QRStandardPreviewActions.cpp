// The preview window's actions on the pages: text search, copy, print, printer setup, loading
// and saving, and the page items under the mouse.
#include "report/preview/QRStandardPreview.h"

#include "report/core/QRCompositeReport.h"
#include "report/core/QRPageInfo.h"
#include "report/device/QRPrinter.h"
#include "report/device/QRStream.h"
#include "report/device/QRTextSearch.h"
#include "report/preview/QRPreview.h"
#include "report/preview/QRPreviewImage.h"
#include "report/preview/QRPreviewSaveTarget.h"
#include "report/preview/QRSearchDlg.h"

#include "platform/graphics/Metafile.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Splitter.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/ToolBar.h"
#include "platform/print/Printers.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

const UnicodeString SqrPage = QStringLiteral("ページ");
const UnicodeString SqrNoMatch = QStringLiteral("No matching text");
const UnicodeString SqrLoadTitle = QStringLiteral("レポートの読込");
const UnicodeString SqrSaveTitle = QStringLiteral("レポートの保存");
const UnicodeString SqrPageFileType = QStringLiteral("Sheetloom file");
// The %s in these messages is filled by Format with a file name. SqrNoFilter takes two values, the
// file name first and then the extension, so a changed wording must keep that order.
const UnicodeString SqrFileMissing = QStringLiteral("ページファイル[%s]は存在しません。");
const UnicodeString SqrUnreadable = QStringLiteral("ページファイル[%s]を読み込めません。");
const UnicodeString SqrInUse = QStringLiteral("ファイル[%s]は読み取り専用か使用中のため、保存しませんでした。");
const UnicodeString SqrNoFilter = QStringLiteral("ファイル[%s]は、拡張子「.%s」で書き出す機能がないため、保存しませんでした。");

// A custom bin code below this is one of the engine's bins.
constexpr int FirstCustomBinCode = 13;

} // namespace

// -- Search ----------------------------------------------------------------------------------------

bool TQRStandardPreview::GetTextSearch(bool& MatchCase, UnicodeString& Text)
{
    TSearchDlg dialog(this);
    return dialog.Ask(MatchCase, Text);
}

// Searches each page of the device in turn and fills two lists in step: the rows of
// SearchResultBox and the page numbers in searchPages_. With hits on pages 2 and 5 the rows are 0
// and 1 and searchPages_ holds 2 and 5, so SearchResultBoxClick turns row 1 into page 5. Adding a
// row without a page number would shift that mapping.
void TQRStandardPreview::FindButtonClick(TObject*)
{
    if (!FQRPrinter || FQRPrinter->Status() == mpBusy)
        return;
    bool matchCase = false;
    UnicodeString text;
    if (GetTextSearch(matchCase, text)) {
        // A search without hits leaves the box disabled, so it is enabled again before new rows go
        // in.
        SearchResultBox->SetEnabled(true);
        SearchTextLabel->SetCaption(text);
        SearchResultBox->Items()->Clear();
        searchPages_.clear();
        for (int n = 1; n <= FQRPrinter->PageCount(); ++n) {
            const std::unique_ptr<TMetafile> page = FQRPrinter->GetPage(n);
            if (page && StrInMetafile(text, *page, matchCase)) {
                SearchResultBox->Items()->Add(SqrPage + u' ' + IntToStr(n));
                searchPages_.push_back(n);
            }
        }
        // The message row has no entry in searchPages_, and the box is disabled so that it cannot
        // be picked as a result.
        if (searchPages_.empty()) {
            SearchResultBox->Items()->Add(SqrNoMatch);
            SearchResultBox->SetEnabled(false);
        }
    }
    // Runs after a cancelled dialog too, and the tab then still holds the rows of the last search.
    Tabs->SetActivePage(TabSearchResult);
}

void TQRStandardPreview::SearchResultBoxClick(TObject*)
{
    const int index = SearchResultBox->ItemIndex();
    const bool inRange = index >= 0 && index < int(searchPages_.size());
    // With no row selected the index is negative, and page 1 is shown instead of reading outside
    // searchPages_.
    SelectPage(inRange ? searchPages_[std::size_t(index)] : 1);
}

// -- Copy and print ----------------------------------------------------------------------------------

void TQRStandardPreview::copybuttonClick(TObject*)
{
    // When offerAction returns true the click ends here, before the device is touched. The print,
    // setup, load and save handlers begin the same way.
    if (offerAction(spCopy, QStringLiteral("Copy")) || !FQRPrinter)
        return;
    const std::unique_ptr<TMetafile> page = FQRPrinter->GetPage(shownPage());
    // Without a page for the shown number the clipboard keeps what it had.
    if (page)
        Clipboard()->Assign(page.get());
}

// Prints in one of two ways: it runs the report again, or it sends the pages the device already
// holds. PrintMetafileFromPreview, or a parent report that is no TRororAvu, selects the stored
// pages.
void TQRStandardPreview::PrintClick(TObject*)
{
    ExitButton->SetEnabled(false);
    // The destructor enables the button again on each way out, the early returns included, so a
    // new return needs no extra line.
    struct EnableExit {
        TSpeedButton* button;
        ~EnableExit() { button->SetEnabled(true); }
    } enableExit{ExitButton};
    if (offerAction(spPrint, QStringLiteral("Print")) || !FQRPrinter)
        return;
    if (!FQRPrinter->PrinterOK()) {
        tell(NoPrinterMessage());
        return;
    }
    auto* rerun = dynamic_cast<TRororAvu*>(FQRPrinter->ParentReport());
    try {
        if (!PrintMetafileFromPreview && rerun) {
            rerun->Print();
            // After the run the preview may be without a device while the report has one.
            // FQRPrinter and the preview must then both take the report's device, as the other
            // handlers here work through FQRPrinter.
            if (!QRPreview->QRPrinter() && rerun->QRPrinter()) {
                FQRPrinter = rerun->QRPrinter();
                QRPreview->SetQRPrinter(FQRPrinter);
            }
        } else {
            FQRPrinter->Print();
        }
    } catch (const Exception& e) {
        // The pages stay; the user learns why nothing was printed.
        tell(e.Message);
    }
}

// -- Printer setup -----------------------------------------------------------------------------------

void TQRStandardPreview::PrintSetupClick(TObject*)
{
    if (offerAction(spPrintSetup, QStringLiteral("PrintSetup")) || !FQRPrinter)
        return;
    // The printer list is read anew before it is tested, so that a printer added or removed while
    // the preview is open counts.
    Printer()->Refresh();
    if (!Printer()->HasPrinters()) {
        tell(NoPrinterMessage());
        return;
    }
    // The choices are kept in the report's settings, so without a report there is nothing to set
    // up.
    if (!report_)
        return;
    report_->PrinterSetup();
    // A Tag of 1 after the setup ends the action before any choice is copied or printed.
    if (report_->Tag() == 1)
        return;
    applyPrinterSetup(report_);
    // Must follow applyPrinterSetup, which works out FUseExtendedDuplex in the user settings that
    // applyCompositeSetup copies.
    if (report_->ParentComposite)
        applyCompositeSetup(report_);
    if (report_->PrintAfterSetup)
        PrintClick(this);
}

void TQRStandardPreview::applyPrinterSetup(TCustomRororAvu* r)
{
    TRororAvuPrinterSettings* user = r->UserPrinterSettings();
    TRororAvuPrinterSettings* settings = r->PrinterSettings();
    FQRPrinter->SetPrinterIndex(settings->FPrinterIndex);
    // Codes below FirstCustomBinCode are converted to a TQRBin and switch the custom code off; the
    // others go through as they are. So 12 is set as a bin and 13 as a custom code. The flag has
    // to change together with the value, or an earlier choice would stay in force.
    if (user->FCustomBinCode < FirstCustomBinCode) {
        FQRPrinter->SetBin(TQRBin(user->FCustomBinCode));
        FQRPrinter->SetUseCustomBinCode(false);
    } else {
        FQRPrinter->SetCustomBinCode(user->FCustomBinCode);
        FQRPrinter->SetUseCustomBinCode(true);
    }
    FQRPrinter->SetCollate(user->FCollate);
    FQRPrinter->SetColorOption(user->FColorOption);
    FQRPrinter->SetPrintQuality(user->FPrintQuality);
    FQRPrinter->SetCopies(user->FCopies);
    FQRPrinter->SetFirstPage(user->FFirstPage);
    FQRPrinter->SetLastPage(user->FLastPage);
    FQRPrinter->SetDuplex(user->FDuplex);
    // The flag is derived from the value: 0 or 1 turns extended duplex off, 2 or more turns it on.
    // It is stored in the user settings first because the device, the report and the composite all
    // take it from there.
    user->FUseExtendedDuplex = user->FExtendedDuplex > 1;
    FQRPrinter->SetExtendedDuplex(user->FExtendedDuplex);
    FQRPrinter->SetUseExtendedDuplex(user->FUseExtendedDuplex);
    // When the stored pages are printed, PrintClick does not run the report again, so its own
    // settings are left alone and only the device gets the choice.
    if (PrintMetafileFromPreview)
        return;
    // A run again prints with the choice.
    if (user->FCustomBinCode < FirstCustomBinCode) {
        settings->FOutputBin = TQRBin(user->FCustomBinCode);
        settings->FUseCustomBinCode = false;
    } else {
        settings->FCustomBinCode = user->FCustomBinCode;
        settings->FUseCustomBinCode = true;
    }
    settings->FPrinterIndex = user->FPrinterIndex;
    settings->FCopies = user->FCopies;
    settings->FDuplex = user->FDuplex;
    settings->FFirstPage = user->FFirstPage;
    settings->FLastPage = user->FLastPage;
    settings->FUseStandardPrinter = user->FUseStandardPrinter;
    settings->FExtendedDuplex = user->FExtendedDuplex;
    settings->FUseExtendedDuplex = user->FUseExtendedDuplex;
    settings->FCustomPaperCode = user->FCustomPaperCode;
    settings->FUseCustomPaperCode = user->FUseCustomPaperCode;
    settings->FMemoryLimit = user->FMemoryLimit;
    settings->FPrintQuality = user->FPrintQuality;
    settings->FCollate = user->FCollate;
    settings->FColorOption = user->FColorOption;
    // Orientation and paper size, like the custom paper code and the memory limit, are copied to
    // the report's settings but not to the device above, so they take effect through a new run.
    settings->FOrientation = user->FOrientation;
    settings->FPaperSize = user->FPaperSize;
}

// Copies the user's choice to the composite report that r belongs to. ParentComposite is used
// unchecked, so the caller tests it first. Paper size, orientation and memory limit are not passed
// on.
void TQRStandardPreview::applyCompositeSetup(TCustomRororAvu* r)
{
    const TRororAvuPrinterSettings* user = r->UserPrinterSettings();
    TQRPrinterSettings* composite = r->ParentComposite->PrinterSettings();
    composite->FPrinterIndex = user->FPrinterIndex;
    composite->FCopies = user->FCopies;
    composite->FDuplex = user->FDuplex;
    composite->FCollate = user->FCollate;
    composite->FColorOption = user->FColorOption;
    composite->FPrintQuality = user->FPrintQuality;
    composite->FFirstPage = user->FFirstPage;
    composite->FLastPage = user->FLastPage;
    composite->FExtendedDuplex = user->FExtendedDuplex;
    composite->FUseExtendedDuplex = user->FUseExtendedDuplex;
    if (user->FCustomBinCode < FirstCustomBinCode) {
        composite->FOutputBin = TQRBin(user->FCustomBinCode);
        composite->FUseCustomBinCode = false;
    } else {
        composite->FCustomBinCode = user->FCustomBinCode;
        composite->FUseCustomBinCode = true;
    }
}

// -- Load and save -----------------------------------------------------------------------------------

void TQRStandardPreview::LoadClick(TObject*)
{
    if (offerAction(spLoad, QStringLiteral("Load")) || !FQRPrinter)
        return;
    TOpenDialog dialog(this);
    dialog.SetTitle(SqrLoadTitle);
    // Builds the dialog's filter as a description, a bar and a pattern, both parts using
    // QRPageFileExtension, so that the pattern follows the extension if it changes.
    dialog.SetFilter(SqrPageFileType + QStringLiteral(" (*.") + QRPageFileExtension + QStringLiteral(")|*.") +
                     QRPageFileExtension);
    if (!dialog.Execute())
        return;
    const UnicodeString fileName = dialog.FileName();
    if (!FileExists(fileName)) {
        tell(Format(SqrFileMissing, {fileName}));
        return;
    }
    // A file that does not load leaves the device with the pages shown. The page file's own
    // errors say which file and why.
    try {
        FQRPrinter->Load(fileName);
    } catch (const EQRPageFileError& e) {
        tell(e.Message);
        return;
    } catch (const Exception&) {
        tell(Format(SqrUnreadable, {fileName}));
        return;
    }
    // From here on the load has succeeded. Title, page number, orientation and thumbnails are
    // changed only now, so a failed load leaves the window matching the pages it still shows.
    title_ = fileName;
    QRPreview->SetPageNumber(1);
    QRPreview->PreviewImage()->SetPageNumber(1);
    FReportOrientation = FQRPrinter->GetOrientation();
    FQRPrinter->aPrinterSettings->SetOrientation(FReportOrientation);
    // The report's page takes the loaded paper size and orientation before UpdateZoom and
    // ResizeThumb run. A preview without a report skips this.
    if (report_) {
        report_->Page()->SetPaperSize(FQRPrinter->GetPaperSize());
        report_->Page()->SetOrientation(FQRPrinter->GetOrientation());
    }
    QRPreview->UpdateZoom();
    ResizeThumb();
    QRPreviewPageAvailable(QRPreview, 1);
    // The flag is up only while the row is set from code, which marks the change as not made by
    // the user. It has to be cleared straight after.
    selectingThumb_ = true;
    ThumbGrid->SetRow(0);
    selectingThumb_ = false;
    // The loaded pages come from a file and not from a run of the report, so PrintClick must send
    // them as they are. A new run would print something else.
    PrintMetafileFromPreview = true;
    Print->SetEnabled(true);
    UpdateInfo();
}

void TQRStandardPreview::SaveClick(TObject*)
{
    if (offerAction(spSave, QStringLiteral("Save")) || !FQRPrinter)
        return;
    // Without a report the page file type is the default. saveAs makes the same choice again, so
    // the two lines must stay alike.
    const TPrevSaveType defaultType = report_ ? report_->PreviewDefaultSaveType : stVOR;
    TSaveDialog dialog(this);
    dialog.SetTitle(SqrSaveTitle);
    dialog.SetFilter(QRExportFilterLibrary ? QRExportFilterLibrary->GetSaveDialogFilter()
                                           : QStringLiteral("Sheetloom file(*.VOR)|*.VOR"));
    dialog.SetFileName(QRProposedSaveName(defaultType, QRExportFilterLibrary));
    if (!dialog.Execute())
        return;
    saveAs(dialog.FileName(), dialog.FilterIndex());
}

// Writes the pages under the chosen name, either as the engine's page file or through an export
// filter picked by extension. It uses FQRPrinter unchecked, so callers make sure of a device
// first, as SaveClick does.
void TQRStandardPreview::saveAs(const UnicodeString& chosenName, int filterIndex)
{
    const TPrevSaveType defaultType = report_ ? report_->PreviewDefaultSaveType : stVOR;
    if (FileExists(chosenName)) {
        try {
            // Opens the existing file for writing with no sharing, which fails if it is read-only
            // or open elsewhere. The probe closes at the end of the try block, before the save
            // opens the file itself.
            TFileStream probe(chosenName, fmOpenReadWrite | fmShareExclusive);
        } catch (const Exception&) {
            tell(Format(SqrInUse, {chosenName}));
            return;
        }
    }
    const TQRSaveChoice choice = QRSaveChoice(chosenName, filterIndex, defaultType, QRExportFilterLibrary);
    try {
        // The page file is written by the device and needs no filter, so saving it works without a
        // filter library.
        if (choice.Ext == QRPageFileExtension) {
            FQRPrinter->Save(choice.FileName);
            return;
        }
        TQRExportFilterLibraryEntry* entry = QRSaveFilterFor(choice.Ext, QRExportFilterLibrary);
        if (!entry) {
            tell(Format(SqrNoFilter, {choice.FileName, choice.Ext}));
            return;
        }
        const std::unique_ptr<TQRExportFilter> filter =
            entry->FExportFilterClass.Create(QRFilterFileName(choice.FileName, choice.Ext));
        // A report that belongs to a composite is exported through the composite, so the file
        // holds the whole and not just this part.
        if (report_ && report_->ParentComposite)
            report_->ParentComposite->ExportToFilter(filter.get());
        else if (report_)
            report_->ExportToFilter(filter.get());
    } catch (const Exception& e) {
        tell(e.Message);
    }
}

// -- Page items under the mouse --------------------------------------------------------------------

TPageItemRec* TQRStandardPreview::itemAt(int X, int Y, bool& pageHasRecord) const
{
    // Set to true only once the shown page is known to have a link record. The caller can then
    // tell a page without links from a point that hits no item, as both return nullptr.
    pageHasRecord = false;
    if (!report_ || !report_->UsePreviewLinks || !report_->onStandPrevMouseEvent || !report_->PageLinkInfoList())
        return nullptr;
    TQRLinkPage* page = report_->PageLinkInfoList()->getPageRec(shownPage());
    if (!page)
        return nullptr;
    pageHasRecord = true;
    // Turns window coordinates into those at 100 percent, in which the items are tested. If
    // udpifact were 1, a zoom of 200 would turn X = 300 into 30000 / 200 = 150.
    const double scale = QRPreview->Zoom() * udpifact;
    const int x = int(std::nearbyint(X * 100 / scale));
    const int y = int(std::nearbyint(Y * 100 / scale));
    return page->HitTest(x, y);
}

void TQRStandardPreview::QRPreviewMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    bool hasRecord = false;
    // A non-null item means that itemAt has already checked report_ and its handler, so both can
    // be used here without a test.
    if (TPageItemRec* item = itemAt(X, Y, hasRecord))
        report_->onStandPrevMouseEvent(this, meMouseClick, item);
}

// Reports each move over a page with links: meMouseOver with the item under the mouse, or
// meMouseOut with a null item. The receiver must therefore expect nullptr and repeated events.
void TQRStandardPreview::QRPreviewMouseMove(TObject*, TShiftState, int X, int Y)
{
    bool hasRecord = false;
    TPageItemRec* item = itemAt(X, Y, hasRecord);
    if (!hasRecord)
        return;
    report_->onStandPrevMouseEvent(this, item ? meMouseOver : meMouseOut, item);
}

// Only shows the link in the panel. The handler opens nothing and leaves the bool argument as it
// came.
void TQRStandardPreview::QRPreviewHyperlink(TObject*, int, const UnicodeString& Link, bool&)
{
    setPanel(2, Link);
}
