// One run of a report: the document, its pages and columns, the page header and footer, the
// page background, exports, and the messages the device and the preview send back.
#include "report/core/RororAvu.h"

#include "report/core/QRController.h"
#include "report/core/QRExportServices.h"
#include "report/core/QRPageInfo.h"
#include "report/core/QRRunCleanup.h"
#include "report/core/QRShapeControl.h"
#include "report/device/QRShownProgress.h"
#include "report/expr/QREnvironment.h"
#include "report/expr/QRFormDataSets.h"

#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/gui/Forms.h"
#include "platform/gui/PostedMessages.h"

#include <memory>

void TCustomRororAvu::Execute()
{
    FController->Execute();
}

// Ignored while the report is idle. During a run it only sets the flag and passes the cancel to
// the device; CreateReport's cleanup then aborts the document once the run has unwound.
void TCustomRororAvu::Cancel()
{
    if (FAvailable)
        return;
    FCancelled = true;
    if (FQRPrinter)
        FQRPrinter->Cancel();
}

// -- The run ---------------------------------------------------------------------------------

namespace {

// The data sets of the nearest form the report is placed on: those the form owns and, below
// them, those its windowed controls own.
void collectFormDataSets(const TControl* report, TQRDataSetList* list)
{
    TForm* form = nullptr;
    // The climb starts at the report's parent and stops at the first form, so with nested forms
    // the innermost one counts.
    for (TWinControl* p = report->Parent(); p && !form; p = p->Parent())
        form = dynamic_cast<TForm*>(p);
    // A report that stands on no form leaves the list empty.
    if (!form)
        return;
    // The string list is freed here; the caller's list keeps the bare data set pointers.
    const std::unique_ptr<TStringList> found(AllDataSets(form, false));
    for (int i = 0; i < found->Count(); ++i)
        list->push_back(static_cast<TDataSet*>(found->GetObject(i)));
}

} // namespace

// Makes one pass over the report: marks it busy, opens the document, prepares environment,
// controller and components, lets Execute print, and closes the last page. Three cleanups undo
// this in reverse order of their declaration, so the report becomes available again only after the
// document has been ended or aborted. With CompositeContinue the pass goes on in a document
// already open on the device, and neither begins nor ends one.
void TCustomRororAvu::CreateReport(bool CompositeContinue)
{
    // A call during a run returns without doing anything, so the state of the current pass is not
    // disturbed.
    if (!FAvailable)
        return;
    const bool wasVisible = Visible();
    FPreviewPage.reset();
    // Margins that leave no room are dropped, for this run and the later ones.
    if (FPage->Width() - FPage->LeftMargin() - FPage->RightMargin() < 0) {
        // Only a negative remainder counts: width 100 with margins 60 and 50 leaves -10 and clears
        // both, while margins of 50 and 50 leave 0 and stay.
        FPage->SetValue(TQRPageValue::LeftMargin, 0);
        FPage->SetValue(TQRPageValue::RightMargin, 0);
    }
    if (FPage->Length() - FPage->TopMargin() - FPage->BottomMargin() < 0) {
        FPage->SetValue(TQRPageValue::TopMargin, 0);
        FPage->SetValue(TQRPageValue::BottomMargin, 0);
    }
    // Cleared before the run is marked busy: a cancel from another thread that sees the run busy
    // must stick.
    FCancelled = false;
    FAvailable = false;
    FLastPage = false;
    NoForceNewPage = false;
    NewColumnForced = false;
    TQRDataSetList dataSets;
    collectFormDataSets(this, &dataSets);
    // The list lives in this call's frame, so the cleanup below must clear the pointer before the
    // frame goes.
    FAllDataSets = &dataSets;
    RunCleanup finallyReady([this, wasVisible] {
        FAllDataSets = nullptr;
        SetVisible(wasVisible);
        FAvailable = true;
        SetBandValues();  // bands changed size for their prints
    });
    // The background image: the image placed on the report under the name given.
    FBackgroundcontrol = nullptr;
    // An empty name skips the search. The loop does not stop at a match, so of several images with
    // the same name the last one is used.
    for (int i = 0; i < ControlCount() && !BackImageControl.isEmpty(); ++i) {
        auto* image = dynamic_cast<TQRPrintable*>(Controls(i));
        if (image && image->BackgroundPicture() && image->Name() == BackImageControl)
            FBackgroundcontrol = image;
    }
    bool printReport = true;
    if (BeforePrint && !Designing())
        BeforePrint(this, printReport);
    // A refusal returns before the units change and the document opens, so the first cleanup is
    // the only one there is to run.
    if (!printReport)
        return;

    const TQRUnit savedUnits = Units();
    // Native values are tenths of a millimetre. The caller's units come back in finallyUnprepare.
    SetUnits(TQRUnit::Native);
    // Stays true until the very end, so that an exception at any step before that makes the
    // cleanup abort the document.
    bool failed = true;
    // A cancelled or failed run aborts the document even in a composite. A composite part that
    // succeeds leaves it open for what follows, and a pass that is not final, such as a count or a
    // filter export, is aborted although it succeeded.
    RunCleanup finallyDocument([&] {
        if (!FQRPrinter)
            return;
        // An exception aborts the document: nothing of a failed run goes to the printer.
        if (FCancelled || failed)
            FQRPrinter->AbortDoc();
        else if (!CompositeContinue)
            FFinalPass ? FQRPrinter->EndDoc() : FQRPrinter->AbortDoc();
    });
    // Each flag is set once its preparation has completed, and the cleanup unprepares only what is
    // flagged.
    bool environmentPrepared = false;
    bool componentsPrepared = false;
    RunCleanup finallyUnprepare([&] {
        SetUnits(savedUnits);
        // Components go before the controller and both before the environments, the reverse of how
        // they were prepared.
        if (componentsPrepared) {
            UnprepareComponents();
            FController->Unprepare();
        }
        if (environmentPrepared) {
            FEnvironment->Unprepare();
            QRGlobalEnvironment()->Unprepare();
            // NewPage and NewColumn test these pointers before use, so clearing them keeps
            // constants of an unprepared environment from being written.
            EvPageNumber = EvColumnNumber = EvReportTitle = nullptr;
        }
    });
    if (!CompositeContinue) {
        SetPrinterValues();
        FQRPrinter->SetTitle(ReportTitle);
        FQRPrinter->SetCompression(Options.Contains(Compression));
        FQRPrinter->BeginDoc();
        // -1 means that no page is open yet: AvailableSpace answers 0 until NewPage moves the
        // position to the top margin.
        FCurrentY = -1;
        FPagecount = 0;
    } else {
        // A composite part takes its paper from the device, whose document is already running, and
        // keeps FCurrentY and FPagecount as they stand.
        FPage->SetPaperSize(FQRPrinter->GetPaperSize());
        FPage->SetOrientation(FQRPrinter->GetOrientation());
    }
    // Starting on the last column makes the first NewColumn open a page: with 3 columns the count
    // is 3, which is not below 3, so it goes to NewPage.
    FCurrentColumn = FPage->Columns();
    // A filter that is already active is not started a second time, so reports can follow one
    // another into one export.
    if (FExporting && FExportFilter && !FExportFilter->FActive)
        FExportFilter->Start(QRRound(FPage->Width()), QRRound(FPage->Length()), Font());
    // Needed before any band prints, because AvailableSpace and bottom alignment subtract this
    // size. PrintBand may also have set it to 0 in an earlier run.
    ResetPageFooterSize();
    for (int i = 0; i < ControlCount(); ++i) {
        if (auto* band = dynamic_cast<TQRCustomBand*>(Controls(i)))
            band->SetParentReport(this);
        else if (auto* printable = dynamic_cast<TQRPrintable*>(Controls(i)))
            printable->SetParentReport(this);
    }
    FCurrentX = QRRound(FPage->LeftMargin());
    FController->BuildTree();

    // The global environment is prepared before the report's own, and the report's constants are
    // looked up only after both.
    QRGlobalEnvironment()->Prepare();
    FEnvironment->SetDatasets(FAllDataSets);
    FEnvironment->Prepare();
    environmentPrepared = true;
    EvPageNumber = FEnvironment->GetConstant(QStringLiteral("PAGENUMBER"));
    EvColumnNumber = FEnvironment->GetConstant(QStringLiteral("COLUMNNUMBER"));
    EvReportTitle = FEnvironment->GetConstant(QStringLiteral("REPORTTITLE"));
    if (EvReportTitle)
        FEnvironment->SetStringConstant(EvReportTitle, ReportTitle);

    FController->Prepare();
    PrepareComponents();
    componentsPrepared = true;
    CompositeContinuation = CompositeContinue;
    Execute();

    if (!CompositeContinue) {
        FCurrentX = QRRound(FPage->LeftMargin());
        // Set before EndPage, which reads it to decide whether the last page gets a footer.
        FLastPage = true;
        // A cancelled run gets no closing footer or end-of-page event, but its filter is still
        // finished below.
        if (!FCancelled)
            EndPage();
        if (FExporting && FExportFilter)
            FExportFilter->Finish();
    } else if (Tag() == 999) {
        // Within a composite only a report whose Tag is 999 closes the page and finishes the
        // filter; the others leave both open for the next report.
        FLastPage = true;
        EndPage();
        if (FExporting && FExportFilter)
            FExportFilter->Finish();
    }
    failed = false;
    // The same order as at the end of the scope, but run by hand: an exception from ending the
    // document can then reach the caller, whereas one that leaves a destructor ends the program.
    // Each cleanup empties itself first, so it does not run twice.
    finallyUnprepare.Run();
    finallyDocument.Run();
}

// Copies the page's paper and the printer settings to the device. CreateReport calls it before
// BeginDoc, and not for a composite part, which must not alter the open document.
void TCustomRororAvu::SetPrinterValues()
{
    TQRPrinter* device = FQRPrinter;
    TRororAvuPrinterSettings* settings = FPrinterSettings;
    // A negative index keeps the device's current printer, and an index already in use is not set
    // again.
    if (settings->FPrinterIndex >= 0 && settings->FPrinterIndex != device->GetPrinterIndex())
        device->SetPrinterIndex(settings->FPrinterIndex);
    device->SetPaperSize(FPage->GetPaperSize());
    device->SetOrientation(FPage->Orientation());
    if (device->GetPaperSize() == TQRPaperSize::Custom) {
        // The size is read in native units whatever unit the page shows, and the page's own unit
        // is put back afterwards.
        const TQRUnit units = FPage->GetUnits();
        FPage->SetUnits(TQRUnit::Native);
        const int width = QRRound(FPage->Width());
        const int length = QRRound(FPage->Length());
        FPage->SetUnits(units);
        // The device takes the size as for upright paper: a landscape page 2970 wide and 2100 long
        // is passed as width 2100 and length 2970. PrintBand and AvailableSpace rely on this when
        // they take the paper width as the height of a landscape page.
        const bool landscape = FPage->Orientation() == poLandscape;
        device->SetPaperWidth(landscape ? length : width);
        device->SetPaperLength(landscape ? width : length);
    }
    device->SetCopies(settings->FCopies);
    device->SetBin(settings->FOutputBin);
    device->SetFirstPage(settings->FFirstPage);
    device->SetLastPage(settings->FLastPage);
    device->SetDuplex(settings->FDuplex);
    device->SetUseStandardPrinter(settings->FUseStandardPrinter);
    device->SetPrintMetafile(settings->FPrintMetafile);
    device->SetUseCustomBinCode(settings->FUseCustomBinCode);
    device->SetCustomBinCode(settings->FCustomBinCode);
    device->SetUseCustomPaperCode(settings->FUseCustomPaperCode);
    device->SetCustomPaperCode(settings->FCustomPaperCode);
    device->SetPrintQuality(settings->FPrintQuality);
    device->SetCollate(settings->FCollate);
    device->SetColorOption(settings->FColorOption);
    device->SetExtendedDuplex(settings->FExtendedDuplex);
    device->SetOnApplyPrinterSettings(OnApplyPrinterSettings);
    device->SetOnGetPrinterSettings(OnGetPrinterSettings);
}

// -- Bands, columns and pages ----------------------------------------------------------------

void TCustomRororAvu::PrintBand(TQRCustomBand* Band)
{
    // Callers pass bands the report may not have, such as the page header, without testing them
    // first.
    if (!Band)
        return;
    if (Band->AlignToBottom() && FQRPrinter) {
        if (Band->BandType() == rbSummary && !Options.Contains(LastPageFooter))
            FPageFooterSize = 0;  // no footer follows on the last page
        const Extended height = Band->Size()->Length();
        // With a paper of 2970, a bottom margin of 100, a footer of 150 and a band of 200, need is
        // 450. At position 1000 there are 1970 left, so the band moves to 2970 - 200 - 250 = 2520
        // and ends at 2720, right above the footer. If less than need is left, the position stays.
        const int need = QRRound(height + FPage->BottomMargin() + FPageFooterSize);
        const int extent = QRRound(Extended(FPage->Orientation() == poLandscape ? FQRPrinter->GetPaperWidth()
                                                                                 : FQRPrinter->GetPaperLength()));
        if (extent - FCurrentY >= need)
            FCurrentY = (extent - QRRound(height)) - QRRound(FPage->BottomMargin() + FPageFooterSize);
    }
    Band->Print();
}

int TCustomRororAvu::AvailableSpace()
{
    // There is no space to speak of outside a run, before the first page or without a device.
    if (FAvailable || FCurrentY == -1 || !FQRPrinter)
        return 0;
    // A streaming filter has no page end: it is given the full paper length however far the
    // position has come.
    if (FExportFilter && FExportFilter->GetStreaming())
        return FQRPrinter->GetPaperLength();
    const Extended extent = FPage->Orientation() == poLandscape ? FQRPrinter->GetPaperWidth()
                                                                : FQRPrinter->GetPaperLength();
    // For example 2970 - 100 - 150 - 1200 leaves 1520. The result is negative once the position
    // has passed the footer's top.
    return QRRound(extent - FPage->BottomMargin() - FPageFooterSize - FCurrentY);
}

void TCustomRororAvu::printColumnHeaders()
{
    const TStringList* headers = FController->ColHeaders();
    for (int i = 0; i < headers->Count(); ++i) {
        auto* band = dynamic_cast<TQRCustomBand*>(headers->GetObject(i));
        if (!band)
            continue;
        const TQRBandType type = band->BandType();
        // The band prints under the column header type for this one call and then gets its own
        // type back, since other bands than column headers may be in the list.
        band->SetPrintType(rbColumnHeader);
        PrintBand(band);
        band->SetPrintType(type);
        band->FPrintedInHeader = true;
    }
}

void TCustomRororAvu::NewColumn()
{
    // Moves to the next column, or to the first column of a new page when the last one is used up.
    if (FCurrentColumn >= FPage->Columns()) {
        FCurrentColumn = 1;
        FCurrentX = QRRound(FPage->LeftMargin());
        // Headers are refused here because they are printed at the end of this method; NewPage
        // would print them a second time.
        NewPage(false);
    } else {
        const int columns = FPage->Columns();
        // The width of one column. Page width 2100, margins of 100 each, spacing 50 and 2 columns
        // give (1900 - 50) / 2 = 925, so the position moves by 975, from 100 to 1075.
        int step = (QRRound(FPage->Width() - (FPage->LeftMargin() + FPage->RightMargin())) -
                    QRRound(FPage->ColumnSpace()) * (columns - 1)) /
                   columns;
        // A detail band's actual width takes precedence over the calculated one.
        if (TQRCustomBand* detail = FBands->DetailBand())
            step = QRRound(detail->Size()->Width());
        FCurrentX += QRRound(FPage->ColumnSpace()) + step;
        // NewPage recorded this height: columns after the first start below the page header, and
        // on page 1 below the title as well.
        FCurrentY = FColumnTopPosition;
        ++FCurrentColumn;
    }
    if (EvColumnNumber)
        FEnvironment->SetIntegerConstant(EvColumnNumber, FCurrentColumn);
    // The first column of page 1 gets no headers here, nor from NewPage.
    if (!(FCurrentColumn == 1 && FPagecount == 1))
        printColumnHeaders();
}

// Closes the current page and opens the next one. Background colour, background image and page
// header follow in that order, so each lies over the one before.
void TCustomRororAvu::NewPage(bool PrintHeaders)
{
    // Must come first: the footer, the end-of-page event and the link page still belong to the old
    // page and its number.
    EndPage();
    if (UsePreviewLinks)
        NewCurrentLinkPage();
    ++FPagecount;
    if (FExporting && FExportFilter)
        FExportFilter->NewPage();
    ++CompPageCount;
    if (EvPageNumber)
        FEnvironment->SetIntegerConstant(EvPageNumber, FPagecount);
    // Passes that are not final open just one device page, while FPagecount goes on counting the
    // breaks.
    if (FFinalPass || FPagecount == 1)
        FQRPrinter->NewPage();
    // A page to be printed whose printer job did not open ends the run.
    if (FQRPrinter->Destination() == qrdPrinter && FQRPrinter->CurrentPageOK() && !FQRPrinter->aPrinter->Printing()) {
        FQRPrinter->Cancel();
        FCancelled = true;
        return;
    }
    FCurrentY = QRRound(FPage->TopMargin());
    // The handler runs with the position at the top margin, before the background is filled and
    // the header printed.
    if (OnStartPage && !Designing())
        OnStartPage(this);
    TCanvas* canvas = FQRPrinter->GetCanvas();
    // White counts as no background, and nothing is filled or exported for it. Other colours cover
    // the whole paper, margins included.
    if (BackgroundColor != clWhite && canvas) {
        const int width = QRRound(FPage->Width() * FQRPrinter->XFactor());
        const int height = QRRound(FPage->Length() * FQRPrinter->YFactor());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(BackgroundColor);
        canvas->FillRect(Rect(0, 0, width, height));
        // A temporary shape, as every drawn item the filter gets: one a page kept until the
        // report goes would grow with the pages.
        if (FExporting && FExportFilter) {
            const TQRTemporaryShape shape(nullptr);
            shape->SetShape(qrsRectangle);
            shape.Control()->SetBounds(0, 0, width, height);
            shape->Brush()->SetStyle(bsSolid);
            shape->Brush()->SetColor(BackgroundColor);
            // Without a clear pen the filter would get an outline around the page fill.
            shape->Pen()->SetStyle(psClear);
            FExportFilter->AcceptGraphic(0, 0, shape.Control());
        }
    }
    if (TQRPrintable* image = FBackgroundcontrol; image && canvas) {
        TQRPrintableSize* size = image->Size();
        const int left = FQRPrinter->XPos(size->Left());
        const int top = FQRPrinter->YPos(size->Top());
        const TRect r = Rect(left, top, left + QRRound(size->Width() * FQRPrinter->XFactor()),
                             top + QRRound(size->Height() * FQRPrinter->YFactor()));
        // An image control with no graphic in it draws nothing on the canvas but is still handed
        // to the filter.
        if (TGraphic* picture = image->BackgroundPicture()->Graphic())
            canvas->StretchDraw(r, picture);
        if (FExporting && FExportFilter)
            FExportFilter->AcceptGraphic(left, top, image);
    }
    if (FPagecount > 1 || Options.Contains(FirstPageHeader))
        PrintBand(FBands->PageHeaderBand());
    FColumnTopPosition = FCurrentY;
    FCurrentColumn = 1;
    // The title is not printed yet at this point, so its length is added in advance: with the
    // position at 300 after the header and a title of 400, the second column of page 1 starts at
    // 700.
    if (FPagecount == 1) {
        if (TQRCustomBand* title = FBands->TitleBand())
            FColumnTopPosition += QRRound(title->Size()->Length());
    }
    if (PrintHeaders && FPagecount > 1)
        printColumnHeaders();
}

// Prints the footer and the page background and fires the event. The calls from NewPage and from
// the end of CreateReport both come here.
void TCustomRororAvu::EndPage()
{
    // The first NewPage arrives with a count of 0: there is no page to close yet.
    if (FPagecount > 0) {
        // The footer's place does not depend on where the bands stopped: 2970 - 100 - 150 puts it
        // at 2720.
        FCurrentY = QRRound(FPage->Length() - FPage->BottomMargin() - FPageFooterSize);
        FCurrentX = QRRound(FPage->LeftMargin());
        if (!(FLastPage && !Options.Contains(LastPageFooter)))
            PrintBand(FBands->PageFooterBand());
        PrintPageBackground();
        if (OnEndPage && !Designing())
            OnEndPage(this);
    }
    // The test for a page already listed keeps a second call from adding it twice.
    if (UsePreviewLinks && currLinkPage && !FPageLinkInfoList->Contains(currLinkPage))
        FPageLinkInfoList->addPageRec(currLinkPage);
    if (FExporting && FExportFilter)
        FExportFilter->EndPage();
}

void TCustomRororAvu::PrintPageBackground()
{
    // Prints the items placed directly on the report, once a page. The background image is left
    // out because NewPage has already drawn it.
    for (int i = 0; i < ControlCount(); ++i) {
        auto* printable = dynamic_cast<TQRPrintable*>(Controls(i));
        if (printable && printable != FBackgroundcontrol)
            printable->Print(0, 0);
    }
    // A pure counting pass draws no frame. The frame follows the margins, not the edge of the
    // paper.
    if ((FFinalPass || FExporting) && FQRPrinter && FQRPrinter->GetCanvas()) {
        const TRect r = Rect(FQRPrinter->XPos(FPage->LeftMargin()), FQRPrinter->YPos(FPage->TopMargin()),
                             FQRPrinter->XPos(FPage->Width() - FPage->RightMargin()),
                             FQRPrinter->YPos(FPage->Length() - FPage->BottomMargin()));
        Frame()->PaintIt(FQRPrinter->GetCanvas(), r, FQRPrinter->XFactor(), FQRPrinter->YFactor());
    }
}

// Adds up the enabled page footers and their chains of child bands: a footer of 150 with a child
// of 50 reserves 200.
void TCustomRororAvu::ResetPageFooterSize()
{
    FPageFooterSize = 0;
    for (TQRCustomBand* band : FBandList) {
        if (band->BandType() != rbPageFooter || !band->Enabled())
            continue;
        FPageFooterSize += band->Size()->Length();
        // A disabled child adds nothing, but the chain goes on to its own children. A disabled
        // footer drops out with its whole chain.
        for (TQRCustomBand* child = band->ChildBand(); child; child = child->ChildBand()) {
            if (child->Enabled())
                FPageFooterSize += child->Size()->Length();
        }
    }
}

void TCustomRororAvu::ForceNewColumn()
{
    if (FAvailable)
        return;
    // In the first column the first request is only noted in NewColumnForced; with the flag set,
    // or in a later column, the move happens at once.
    if (NewColumnForced || FCurrentColumn > 1)
        NewColumn();
    else
        NewColumnForced = true;
}

void TCustomRororAvu::ForceNewPage()
{
    if (FAvailable)
        return;
    // NoForceNewPage swallows exactly one request and is then cleared.
    if (NoForceNewPage) {
        NoForceNewPage = false;
        return;
    }
    // Columns to the end of the page: the last one opens the next page.
    do {
        // The move comes before the test because a page starts in column 1: from column 2 of 3 the
        // loop goes to 3 and then to 1 on the new page. A cancel ends it early.
        NewColumn();
    } while (FCurrentColumn != 1 && !FCancelled);
}

// -- Exports ---------------------------------------------------------------------------------

void TCustomRororAvu::ExportToFilter(TQRExportFilter* Filter)
{
    if (!FAvailable || !Filter)
        return;
    SetZoom(100);
    bool handled = false;
    if (OnExport)
        OnExport(this, handled);
    // A handler that reports the export as handled replaces it altogether; nothing below has been
    // changed by then.
    if (handled)
        return;
    TQRPrinter* remembered = FQRPrinter;
    FExportFilter = Filter;
    FExporting = true;
    Filter->FOwner = this;
    Filter->FOriginalQRPrinter = remembered;
    // Not final: the pages go to the filter, and CreateReport aborts the temporary device's
    // document at the end.
    FFinalPass = false;
    const auto device = std::make_unique<TQRPrinter>(this);
    FQRPrinter = device.get();
    const TShownProgress progress(device.get(), ShowProgress, QStringLiteral("Export Progress"));
    // Declared after the device, so it runs first: the report has its own device back before the
    // temporary one is destroyed.
    RunCleanup restore([&] {
        FQRPrinter = remembered;
        FExportFilter = nullptr;
        FExporting = false;
        FFinalPass = true;
    });
    CreateReport(false);
}

int TCustomRororAvu::CountPages()
{
    // -1 tells a count that could not be made from a real number of pages.
    if (!canStartRun() || (FQRPrinter && FQRPrinter->ShowingPreview()))
        return -1;
    // A pass that is not final draws nothing and keeps only the device's first page, yet breaks
    // pages, stretches bands and fires the events as the final pass does.
    TQRPrinter* remembered = FQRPrinter;
    const auto device = std::make_unique<TQRPrinter>(this);
    device->SetMaster(this);
    FQRPrinter = device.get();
    FFinalPass = false;
    // Runs before the temporary device is destroyed, also when the pass throws, so FQRPrinter is
    // never left pointing to it.
    RunCleanup restore([&] {
        FQRPrinter = remembered;
        FFinalPass = true;
    });
    CreateReport(false);
    return FPagecount;
}

// Exports this report as one part of a composite. The device is the caller's and stays in use
// between parts, so it is neither made nor freed here.
void TCustomRororAvu::ExportComposite(TQRExportFilter* Filter, TQRPrinter* Device)
{
    FExportFilter = Filter;
    Filter->FOwner = this;
    FFinalPass = false;
    Filter->FOriginalQRPrinter = FQRPrinter;
    TQRPrinter* remembered = FQRPrinter;
    FQRPrinter = Device;
    FExporting = true;
    const TShownProgress progress(Device, ShowProgress, QStringLiteral("Export Progress"));
    RunCleanup restore([&] {
        FFinalPass = true;
        FQRPrinter = remembered;
        FExporting = false;
    });
    CreateReport(true);
}

void TCustomRororAvu::ExportWebForm(TQRExportFilter* Filter)
{
    IQRHTMLDocumentFilter* html = AsHTMLDocumentFilter(Filter);
    // Filters other than HTML document filters are ignored, and nothing is exported.
    if (!html)
        return;
    g_lob = true;
    QRHTMLFilterUnit::_l_lob = true;
    // Resets both flags even when the export throws or returns early.
    RunCleanup restore([this] {
        g_lob = false;
        // The scripts belong to this export only.
        QRHTMLFilterUnit::_l_lob = false;
    });
    html->EnableJavascript(this);
    ExportToFilter(Filter);
}

// -- Messages --------------------------------------------------------------------------------

void TCustomRororAvu::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_QRPAGEAVAILABLE:
        // The design view shows page 1 once it is there.
        if (TCM_QRPageAvailable(Message).PageCount == 1 && FQRPrinter) {
            FPreviewPage = FQRPrinter->GetPage(1);
            Invalidate();
        }
        return;
    case CM_QRPRINT:
        Print();
        return;
    case CM_QRPREVIEWCLOSE:
        CMPreviewClose(TCM_QRPreviewClose(Message).QRPrinter);
        return;
    case CM_QRWORKERRUNDONE:
        // The device of a cancelled worker run is released before the end of the run is announced.
        releaseCancelledWorkerDevice();
        WorkerRunDone();
        return;
    default:
        TQRBasePanel::WndProc(Message);
    }
}

void TCustomRororAvu::CMPreviewClose(TQRPrinter* Device)
{
    // During a run the device is still being printed on, so closing the preview just cancels and
    // deletes nothing.
    if (!FAvailable) {
        Cancel();
        return;
    }
    // Only the report's own device goes; a device the report no longer holds is its preview's.
    if (!FQRPrinter || (Device && Device != FQRPrinter))
        return;
    if (FQRPrinter->ShowingPreview())
        FQRPrinter->SetShowingPreview(false);
    delete FQRPrinter;
    // The other methods test this pointer before using the device, so it must not outlive it.
    FQRPrinter = nullptr;
}
