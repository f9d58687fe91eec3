/*
 * Places bands on a report, sizes them and prints them together with their controls. A band joins
 * the report's list when it gets a report as its parent, and its size lives in a holder that a
 * change of bounds goes through. Printing runs in a fixed order: events, child bands, breaks,
 * background, controls in as many passes as they need, then the move of the report's position.
 * Breaking to a new column or page can print bands again from within a band's own print, so a
 * file-wide break flag and a per-band switch guard against repeated breaks and events.
 */
#include "report/core/QRBands.h"

#include "report/core/QRController.h"
#include "report/core/QRExportServices.h"
#include "report/core/QRShapeControl.h"
#include "report/core/RororAvu.h"

#include <algorithm>
#include <cmath>
#include <memory>

UnicodeString currentBandName;

namespace {

// The last automatic break was made for a detail band or for unfinished controls: a band's
// own forced page break then adds no further page.
bool breakFlag = false;

// Indexed by the enum value, so the order must follow TQRBandType: rbPageFooter is 3 and gives
// "Page Footer". A new band type needs an entry at the same position here and in
// bandComponentNames.
const char* const bandTypeNames[] = {"Title",         "Page Header",  "Detail",       "Page Footer",
                                     "Summary",       "Group Header", "Group Footer", "Sub Detail",
                                     "Column Header", "Overlay",      "Wild",         "Child"};
const char* const bandComponentNames[] = {"TitleBand",        "PageHeaderBand",   "DetailBand",  "PageFooterBand",
                                          "SummaryBand",      "GroupHeaderBand",  "GroupFooterBand",
                                          "SubDetailBand",    "ColumnHeaderBand", "OverlayBand", "WildBand",
                                          "ChildBand"};

// The report controller's count of records printed (0 for a controller without records).
int detailNumber(const TCustomRororAvu* report)
{
    const auto* controller = dynamic_cast<const TQRController*>(report->Controller());
    return controller ? controller->DetailNumber() : 0;
}

// True when the controller's column-header list holds a band of this name.
bool inColumnHeaders(const TCustomRororAvu* report, const UnicodeString& name)
{
    const TQRCustomController* controller = report->Controller();
    return controller && controller->ColHeaders()->IndexOf(name) >= 0;
}

// Types whose own forced breaks are honoured in the later branches of Print. Detail is absent
// because Print handles it in a branch of its own with other conditions; titles, page headers,
// page footers, column headers and overlays ignore the force settings.
bool isBreakingType(TQRBandType type)
{
    return type == rbSummary || type == rbGroupHeader || type == rbGroupFooter || type == rbSubDetail ||
           type == rbWild || type == rbChild;
}

} // namespace

UnicodeString QRBandTypeName(TQRBandType type)
{
    return QString::fromLatin1(bandTypeNames[type]);
}

UnicodeString QRBandComponentName(TQRBandType type)
{
    return QString::fromLatin1(bandComponentNames[type]);
}

// -- TQRCustomBand ---------------------------------------------------------------------------

TQRCustomBand::TQRCustomBand(TComponent* owner) : TQRBasePanel(owner), FSize(new TQRBandSize(this))
{
    // No report is set yet, so SetBounds hands these bounds straight to the base class and leaves
    // the size holder alone.
    SetColor(clWhite);
    SetBounds(Left(), Top(), Width(), 40);
    LoadedHeight = 40;
}

// The report drops the band from its list while the size holder still exists; the holder is freed
// after that.
TQRCustomBand::~TQRCustomBand()
{
    if (FParentReport)
        FParentReport->RemoveBand(this);
    delete FSize;
    FSize = nullptr;
}

// The report's band list and layout depend on the type, so both are redone here. Print changes
// FQRBandType directly when it lends a child another type, which avoids this rebuild in the middle
// of printing.
void TQRCustomBand::SetBandType(TQRBandType Value)
{
    FQRBandType = Value;
    if (FParentReport) {
        FParentReport->RebuildBandList();
        FParentReport->SetBandValues();
    }
}

void TQRCustomBand::SetEnabled(bool Value)
{
    FEnabled = Value;
    TQRBasePanel::SetEnabled(Value);
    Invalidate();
}

// Walks the chain that starts at Value before anything changes. With A linked to B, linking B to A
// meets B on the second step and returns, so B keeps its previous link. StretchHeight follows the
// links recursively and would not end on a closed chain.
void TQRCustomBand::SetLinkBand(TQRCustomBand* Value)
{
    for (TQRCustomBand* b = Value; b; b = b->FLinkBand) {
        if (b == this)
            return;  // a chain that closes on itself
    }
    if (FLinkBand)
        RemoveFreeNotification(FLinkBand);
    FLinkBand = Value;
    if (FLinkBand)
        FreeNotification(FLinkBand);
}

// The type is compared as well as the class: a child that Print has lent a footer type is not
// found until its type is rbChild again. Without a report there is no list to search and the
// answer is nullptr.
TQRChildBand* TQRCustomBand::ChildBand() const
{
    if (!FParentReport)
        return nullptr;
    for (TQRCustomBand* band : FParentReport->BandList()) {
        auto* child = dynamic_cast<TQRChildBand*>(band);
        if (child && band->FQRBandType == rbChild && child->ParentBand() == this)
            return child;
    }
    return nullptr;
}

void TQRCustomBand::SetHasChild(bool Value)
{
    TQRChildBand* child = ChildBand();
    if (Value && !child) {
        // The order matters: SetParent gives the new band its report, and SetParentBand does
        // nothing for a band without one.
        auto* created = new TQRChildBand(Owner());
        created->SetParent(Parent());
        created->SetParentBand(this);
    } else if (!Value && child) {
        // A grandchild moves up before its parent is deleted: in a chain A, B, C, removing B
        // leaves C as the child of A. After the delete, C's link would already have been cleared
        // by the notification.
        if (TQRChildBand* grandChild = child->ChildBand())
            grandChild->SetParentBand(this);
        delete child;
    }
}

// Clears the link when the linked band is freed, so StretchHeight does not follow a dangling
// pointer. SetLinkBand asks for this notice.
void TQRCustomBand::Notification(TComponent* component, TOperation operation)
{
    TQRBasePanel::Notification(component, operation);
    if (operation == opRemove && component == FLinkBand)
        FLinkBand = nullptr;
}

TQRUnit TQRCustomBand::GetUnits() const
{
    return FSize ? FSize->GetUnits() : TQRUnit::Native;
}

void TQRCustomBand::SetUnits(TQRUnit Value)
{
    if (FSize)
        FSize->SetUnits(Value);
    Invalidate();
    for (int i = 0; i < ControlCount(); ++i) {
        if (auto* printable = dynamic_cast<TQRPrintable*>(Controls(i)))
            printable->Size()->SetUnits(Value);
    }
}

void TQRCustomBand::SetParent(TWinControl* Value)
{
    // A band dropped on a band goes to that band's parent.
    if (auto* band = dynamic_cast<TQRCustomBand*>(Value))
        Value = band->Parent();
    // Leaving a report: the pointer is cleared before RemoveBand, so the band already counts as
    // having no report while it is taken off the list.
    if (FParentReport && Value != FParentReport) {
        TCustomRororAvu* old = FParentReport;
        FParentReport = nullptr;
        old->RemoveBand(this);
    }
    // The report and its size holder link come before AddBand and SetZoom, since from then on the
    // band may be laid out and the zoom goes through the holder. With a parent that is not a
    // report, the band simply has no report.
    TQRBasePanel::SetParent(Value);
    if (auto* report = dynamic_cast<TCustomRororAvu*>(Value)) {
        SetParentReport(report);
        FSize->SetParentReport(report);
        report->AddBand(this);
        SetZoom(report->Zoom());
    }
}

// Takes one of four routes. Without a holder or report the bounds apply directly; during loading
// just the height is remembered; while the holder updates its band the bounds apply directly, as
// going back through the holder would loop; any other call is a change from outside and goes
// through the holder.
void TQRCustomBand::SetBounds(int left, int top, int width, int height)
{
    if (!FSize || !FParentReport) {
        TQRBasePanel::SetBounds(left, top, width, height);
        return;
    }
    if (Loading()) {
        // 40 is the default height, so it is not recorded; Loaded applies any other height
        // afterwards.
        if (height != 40)
            LoadedHeight = height;
        return;
    }
    if (FSize->ParentUpdating()) {
        TQRBasePanel::SetBounds(left, top, width, height);
        // FParentUpdating means the report itself is laying out its bands, and asking it to lay
        // them out again from here would re-enter that work.
        if (!FParentUpdating)
            FParentReport->SetBandValues();
        for (int i = 0; i < ControlCount(); ++i) {
            // Controls that align to the band hear of its new size and can follow it.
            auto* printable = dynamic_cast<TQRPrintable*>(Controls(i));
            if (printable && printable->AlignToBand())
                printable->QRNotification(this, qrBandSizeChange);
        }
        return;
    }
    // A change from outside: the height goes into the holder, the place moves the band, and the
    // report decides the width.
    FSize->SetPixels();
    if (height != FSize->Length())
        FSize->SetValue(TQRBandValue::Length, height);
    FSize->RestoreUnit();
    if (left != Left() || top != Top())
        TQRBasePanel::SetBounds(left, top, Width(), Height());
    FParentReport->Modify();
}

void TQRCustomBand::Loaded()
{
    // The base class goes first because SetBounds merely records the height while Loading() is
    // true.
    TQRBasePanel::Loaded();
    if (Height() == 40 && LoadedHeight != 40)
        SetBounds(Left(), Top(), Width(), LoadedHeight);
}

void TQRCustomBand::SetZoom(int Value)
{
    // A zoom of 0 stops after the base class and does not reach the holder, where sizes are scaled
    // by it.
    TQRBasePanel::SetZoom(Value);
    if (Value == 0)
        return;
    FSize->SetZoom(FZoom);
    FSize->FixZoom();
}

// -- Printing --------------------------------------------------------------------------------

void TQRCustomBand::AdvancePaper()
{
    // Length and growth are added before rounding, so their fractions are not lost separately.
    // FExpanded must still hold the growth of the last pass, which is why printControls calls this
    // at its end.
    FParentReport->SetCurrentY(FParentReport->CurrentY() + QRRound(FSize->Length() + FExpanded));
}

// Follows the whole chain by recursion: lengths of 100, 50 and 30 give 180 with links and 100
// without. Growth in FExpanded is not part of it.
Extended TQRCustomBand::StretchHeight(bool IncludeLinks)
{
    Extended h = FSize->Length();
    // The linked band counts once, in report units.
    if (IncludeLinks && FLinkBand)
        h += FLinkBand->StretchHeight(true);
    return h;
}

// Finds the control that reaches lowest once stretched and keeps the gap that lies below it in the
// design. At 96 pixels per inch and zoom 100, a band 40 pixels high with a control at top 10,
// height 20 and expanded height 80 gives 90 pixels, about 238.1 units, plus a gap of 11 pixels,
// about 29.1, so 267.2. The result is not below the band's length.
void TQRCustomBand::ExpandedHeight(Extended& NewHeight)
{
    FExpandedHeight = FSize->Length();
    Extended extra = 0;
    // The controls' pixels are at the band's zoom.
    const Extended pixelsPerNative = (Extended(QRScreenPixelsPerInch) / 254) * FZoom / 100;
    for (int i = 0; i < ControlCount(); ++i) {
        auto* c = dynamic_cast<TQRPrintable*>(Controls(i));
        if (!c || !c->ExpandsBand() || !c->Enabled())
            continue;
        Extended e = 0;
        c->GetExpandedHeight(e);
        const Extended v = (c->Top() + e) / pixelsPerNative;
        if (v > FExpandedHeight) {
            FExpandedHeight = v;
            // The gap belongs to the control that currently reaches lowest, so it is replaced
            // together with FExpandedHeight. It goes negative when the control sticks out below
            // the band, and the last line then counts it as 0.
            extra = (Height() - c->Top() - c->Height() + 1) / pixelsPerNative;
        }
    }
    NewHeight = FExpandedHeight + std::max<Extended>(extra, 0);
}

// Counts the growth already made as well: length 100, growth 30 and Value 20 need 150 units of
// free space.
bool TQRCustomBand::CanExpand(Extended Value)
{
    return QRRound(FSize->Length() + FExpanded + Value) <= FParentReport->AvailableSpace();
}

// Without room nothing changes and the result is false. A first request smaller than the growth
// already there is covered by it: with FExpanded at 30, a request of 20 yields 30 and true.
// Otherwise Value is added, so 40 makes it 70, and the result is false; callers learn of the
// growth through NewExpanded and HasExpanded.
bool TQRCustomBand::ExpandBand(Extended Value, Extended& NewExpanded, bool& HasExpanded)
{
    if (!CanExpand(Value))
        return false;
    if (!HasExpanded && Value < FExpanded) {
        NewExpanded = FExpanded;
        HasExpanded = true;
        return true;
    }
    FExpanded += Value;
    NewExpanded = FExpanded;
    HasExpanded = true;
    return false;
}

// Makes no break when several columns are filled row by row. Otherwise the linked bands' heights
// count too, so that the chain stays together.
void TQRCustomBand::MakeSpace()
{
    TQRPage* page = FParentReport->Page();
    if (page->PrintOrder() == TQRPrintOrder::RowByRow && page->Columns() > 1)
        return;
    const int h = QRRound(StretchHeight(true));
    // A page footer counts as fitting, and so does a band taller than the space between the
    // margins, as a fresh page would not hold it either: with a page length of 2970 and margins of
    // 100 each, a height of 3000 exceeds 2770 and causes no break.
    const bool fits = FQRBandType == rbPageFooter || FParentReport->AvailableSpace() >= h ||
                      h > page->Length() - (page->TopMargin() + page->BottomMargin());
    // With no page yet, even a fitting band goes on to NewColumn below.
    if (fits && FParentReport->PageCount() > 0) {
        if (FQRBandType == rbDetail)
            breakFlag = false;
        return;
    }
    breakFlag = FQRBandType == rbDetail;
    // A continuous page is not broken once it exists; the band just runs on.
    if (page->Continuous && FParentReport->PageCount() > 0)
        return;
    FParentReport->NewColumn();
}

void TQRCustomBand::exportBackground()
{
    // A white band on a PDF page of plain paper draws nothing: most bands of a long list are
    // such, and a shape for each would only fill the document with invisible rectangles. Other
    // filters still get it, as their pages need not be white.
    TQRExportFilter* filter = FParentReport->ExportFilter();
    if (Color() == clWhite && FParentReport->BackgroundColor == clWhite && FParentReport->BackImageControl.isEmpty() &&
        AsPDFDocumentFilter(filter))
        return;
    // Sends a filled rectangle without an outline, at the place Print has just computed in
    // BandFrameRect. The band's frame is drawn separately in printControls.
    const TQRTemporaryShape shape(this);
    shape->SetShape(qrsRectangle);
    shape->Brush()->SetStyle(bsSolid);
    shape->Brush()->SetColor(Color());
    shape->Pen()->SetStyle(psClear);
    shape.Control()->SetBounds(BandFrameRect.Left, BandFrameRect.Top, BandFrameRect.Width(), BandFrameRect.Height());
    filter->AcceptGraphic(BandFrameRect.Left, BandFrameRect.Top, shape.Control());
}

// Can be entered again for the same band, since a forced break may reprint it as a column header.
// The early returns in step 7 cover a band that such a break has already put on the page, and a
// cancelled report.
void TQRCustomBand::Print()
{
    TCustomRororAvu* R = FParentReport;
    if (!R)
        return;
    TQRPrinter* P = R->QRPrinter();
    TQRPage* page = R->Page();
    // Without a printer, positions stay in report units and are just rounded.
    const auto X = [P](Extended v) { return P ? P->XPos(v) : QRRound(v); };
    const auto Y = [P](Extended v) { return P ? P->YPos(v) : QRRound(v); };

    // 1. A cancelled print to a printer prints nothing more.
    if (P && P->Cancelled() && P->Destination() == qrdPrinter)
        return;
    // 2. The band's own decision.
    bool printBand = Enabled();
    // The handler may clear printBand to skip the band. It is not asked for a disabled band, nor
    // in a nested print during a forced break, where it would otherwise run twice for one band.
    if (Enabled() && BeforePrint && !Designing() && !suppressBeforePrint)
        BeforePrint(this, printBand);
    // Looked up once, after the event and before the child's type is changed, because ChildBand
    // matches rbChild.
    TQRChildBand* child = ChildBand();
    if (printBand) {
        // 4. A summary in columns takes the current column's place and width.
        if (FQRBandType == rbSummary && page->Columns() > 1) {
            if (!FAlignToBottom) {
                const int columns = page->Columns();
                // With width 2100, margins of 100, two columns and a space of 50, w is (2100 - 200
                // - 50) / 2 = 925. In column 2 the band then starts at 100 + 925 + 50 = 1075.
                const Extended w =
                    (page->Width() - page->LeftMargin() - page->RightMargin() - page->ColumnSpace() * (columns - 1)) /
                    columns;
                R->SetCurrentX(QRRound(page->LeftMargin() + (R->CurrentColumn() - 1) * w) +
                               QRRound(page->ColumnSpace() * (R->CurrentColumn() - 1)));
                FSize->SetValue(TQRBandValue::Width, w);
            } else {
                R->NewPage(true);
            }
        }
        // 5. A child that prints first.
        if (child && (child->PrintOrder() == cboBeforeParent || child->PrintOrder() == cboBeforeAndAfter)) {
            // As a page footer the child counts as fitting in MakeSpace, so printing the footer
            // cannot start another page. The type goes back to rbChild afterwards, or ChildBand
            // would no longer find it.
            if (FQRBandType == rbPageFooter)
                child->FQRBandType = rbPageFooter;
            R->PrintBand(child);
            child->FQRBandType = rbChild;
        }
        // 6.
        if (child && autoActivateChild && FQRBandType == rbGroupHeader)
            child->SetEnabled(true);
        // 7. Breaks.
        const TQRCustomController* C = R->Controller();
        const bool noHeaders = !C || C->ColHeaders()->Count() == 0;
        // A and B hold back the break before the first detail. Without column headers that is
        // while no page exists; with them, while the record count is below 2, so record 1 stays
        // under its headers and record 2 is the first to break.
        const bool A = noHeaders && R->PageCount() == 0;
        const bool B = !noHeaders && detailNumber(R) < 2;
        if ((FForceNewPage || FForceNewColumn) && FQRBandType == rbDetail && !A && !B) {
            if (FForceNewPage)
                R->NewPage(true);
            else
                R->NewColumn();
        } else if (FForceNewPage && !breakFlag && isBreakingType(FQRBandType) && detailNumber(R) > 1) {
            // A group header whose group reports InGroup() makes no page break here.
            const auto* group = dynamic_cast<const TQRGroup*>(this);
            const bool due = !(FQRBandType == rbGroupHeader && group && group->InGroup());
            if (due) {
                // NewPage may print this very band as a column header, and BeforePrint must not
                // run again for that.
                suppressBeforePrint = true;
                R->NewPage(true);
                breakFlag = false;
                suppressBeforePrint = false;
                if (inColumnHeaders(R, Name()))
                    return;  // just printed as a column header
            }
        } else if (FForceNewColumn && isBreakingType(FQRBandType) && R->PageCount() > 0) {
            suppressBeforePrint = true;
            R->NewColumn();
            suppressBeforePrint = false;
            if (inColumnHeaders(R, Name()))
                return;
        } else {
            // The break made here can also reprint a group header on the new page.
            // FPrintedInHeader then tells that it is already there, and printing it again would
            // double it.
            MakeSpace();
            if ((FQRBandType == rbGroupHeader && FPrintedInHeader) || R->Cancelled())
                return;
        }
        // 8. The master's record advanced.
        if (FNotifyController && detailNumber(R) > 0)
            FNotifyController->NotifyClients(qrMasterDataAdvance);
        // 9. Keep on one page.
        if (FKeepOnOnePage) {
            // MakeSpace looked at the fixed lengths; here the height after stretching decides.
            Extended h = 0;
            ExpandedHeight(h);
            if (h > R->AvailableSpace())
                R->NewColumn();
        }
        // 10. Background.
        if (!FTransparentBand && Enabled()) {
            currentBandName = Name();
            Extended h = FSize->Length();
            // Without this setting the background covers just the fixed length. printControls
            // fills the same rectangle before any control prints, so growth has to be worked out
            // here to be included.
            if (FPreCaluculateBandHeight)
                ExpandedHeight(h);
            const Extended saved = FSize->Length();
            // A length that stays is neither set nor set back: each setting resizes the band and
            // asks each of its controls whether it follows the band.
            const bool resized = h != saved;
            if (resized)
                FSize->SetValue(TQRBandValue::Length, h);
            BandFrameRect = Rect(X(R->CurrentX()), Y(R->CurrentY()), X(R->CurrentX() + FSize->Width()),
                                 Y(R->CurrentY() + h));
            if (R->Exporting() && R->ExportFilter())
                exportBackground();
            if (resized)
                FSize->SetValue(TQRBandValue::Length, saved);
        }
        // 11. The controls, over as many columns as they need.
        if (Height() != 0 && Enabled())
            printControls();
        // 12. The HTML document's marker of the band.
        if (R->Exporting()) {
            if (IQRHTMLDocumentFilter* html = AsHTMLDocumentFilter(R->ExportFilter())) {
                // The top position is not written into the text, which carries a !xx! mark there,
                // but is handed over as a separate argument.
                html->acceptHTMLTag(QStringLiteral("<DIV id=\"%1\" name=\"%2\" class=\"qrband\" "
                                                   "style=\"visibility:hidden;position:absolute;left:%3px;"
                                                   "top:!xx!px;width:%4px;height:%5px;\"></div>")
                                        .arg(Name(), BandTypeName())
                                        .arg(BandFrameRect.Left)
                                        .arg(BandFrameRect.Width())
                                        .arg(BandFrameRect.Height()),
                                    BandFrameRect.Top);
            }
        }
    } else if (FNotifyController && !Enabled()) {
        // 3. A disabled band still lets the master's records advance.
        FNotifyController->NotifyClients(qrMasterDataAdvance);
    }
    // 13.
    if (AfterPrint && !Designing())
        AfterPrint(this, printBand);
    // 14. A child that prints after.
    if (child && (child->PrintOrder() == cboAfterParent || child->PrintOrder() == cboBeforeAndAfter)) {
        // The child borrows the footer's type for this print; as a page footer it cannot cause a
        // break in MakeSpace.
        if (FQRBandType == rbGroupFooter)
            child->FQRBandType = rbGroupFooter;
        else if (FQRBandType == rbPageFooter)
            child->FQRBandType = rbPageFooter;
        // A flag left over from this band's own break would suppress a page break forced by the
        // child.
        breakFlag = false;
        R->PrintBand(child);
        child->FQRBandType = rbChild;
        // The child goes back to disabled, so it prints again only after the next group header
        // print has enabled it.
        if (autoActivateChild)
            child->SetEnabled(false);
    }
    breakFlag = false;
}

// Prints in passes: the first prints each enabled control, later ones just those not yet finished,
// with a new column in between. If a long text does not fit, pass 1 prints everything, and pass 2
// prints the rest of that text in the next column. BandFrameRect must be set before the call when
// the background is to be filled.
void TQRCustomBand::printControls()
{
    TCustomRororAvu* R = FParentReport;
    TQRPrinter* P = R->QRPrinter();
    const auto X = [P](Extended v) { return P ? P->XPos(v) : QRRound(v); };
    const auto Y = [P](Extended v) { return P ? P->YPos(v) : QRRound(v); };
    // The page's canvas, asked for at each use: a pass that breaks the page moves to another.
    const auto pageCanvas = [P] { return P ? P->GetCanvas() : nullptr; };

    // Done once, before the controls, since a later fill would cover them.
    if (TCanvas* canvas = pageCanvas(); R->FinalPass() && !FTransparentBand && canvas) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(BandFrameRect);
    }
    FExpanded = 0;
    Extended M = 0;
    // Controls may change the band's length while printing; S brings it back for each new column
    // and at the end.
    const Extended S = FSize->Length();
    bool first = true;
    bool done = false;
    while (!done) {
        done = true;
        int finishedNow = 0;
        for (int i = 0; i < ControlCount(); ++i) {
            auto* printable = dynamic_cast<TQRPrintable*>(Controls(i));
            if (!printable || !printable->Enabled())
                continue;
            // Each control measures its growth from 0, as they stand side by side. M keeps the
            // largest: growths of 20, 50 and 0 make the band grow by 50, not 70.
            FExpanded = 0;
            currentBandName = Name();
            if (first || !printable->PrintFinished()) {
                // Counts what later passes complete; together with M it shows whether a pass made
                // any progress.
                const bool wasUnfinished = !first && !printable->PrintFinished();
                printable->Print(R->CurrentX(), R->CurrentY());
                if (wasUnfinished && printable->PrintFinished())
                    ++finishedNow;
            }
            done = done && printable->PrintFinished();
            M = std::max(M, FExpanded);
        }
        FExpanded = M;
        if (R->FinalPass() || R->Exporting()) {
            TCanvas* canvas = pageCanvas();
            // Computed again because the growth is known only now; the frame and the vertical
            // lines below must reach the band's real bottom.
            BandFrameRect = Rect(X(R->CurrentX()), Y(R->CurrentY()), X(R->CurrentX() + FSize->Width()),
                                 Y(R->CurrentY() + FSize->Length() + FExpanded + 1));
            if (canvas)
                FFrame->PaintIt(canvas, BandFrameRect, P->XFactor(), P->YFactor());
            for (int i = 0; i < ControlCount(); ++i) {
                // The tag first: it rules out nearly every control without a cast.
                if (Controls(i)->Tag() != 1000)
                    continue;
                auto* shape = dynamic_cast<IQRShapeControl*>(Controls(i));
                auto* control = dynamic_cast<TQRPrintable*>(Controls(i));
                if (!shape || !control || shape->Shape() != qrsVertLine || Width() == 0)
                    continue;
                // Scales the middle of the control from band pixels to the output: with a frame
                // 2000 wide, a band 400 wide and a control at left 100 with width 4, x is 2000 *
                // 102 / 400 = 510 from the frame's left edge. The test for a zero width above
                // keeps this division valid.
                const int x =
                    QRRound(Extended(BandFrameRect.Width()) * (control->Left() + control->Width() / 2) / Width()) +
                    BandFrameRect.Left;
                if (canvas) {
                    canvas->Pen()->SetStyle(psSolid);
                    canvas->Pen()->SetWidth(shape->Pen()->Width());
                    canvas->MoveTo(x, BandFrameRect.Top);
                    canvas->LineTo(x, BandFrameRect.Bottom);
                }
                if (R->Exporting() && R->ExportFilter()) {
                    shape->Brush()->SetStyle(bsClear);
                    shape->Pen()->SetStyle(psSolid);
                    control->SetTop(BandFrameRect.Top);
                    control->SetHeight(std::abs(BandFrameRect.Bottom - BandFrameRect.Top));
                    R->ExportFilter()->AcceptGraphic(X(control->Size()->Left() + R->CurrentX()),
                                                     Y(control->Size()->Top()), control);
                }
            }
        }
        if (!done) {
            // A pass on a fresh column or page that finishes nothing and prints nothing more
            // would repeat for ever: what is left is given up.
            if (!first && finishedNow == 0 && M == 0) {
                for (int i = 0; i < ControlCount(); ++i) {
                    if (auto* printable = dynamic_cast<TQRPrintable*>(Controls(i)))
                        printable->SetPrintFinished(true);
                }
                break;
            }
            // While the flag is set, a band printed from within NewColumn does not add a page for
            // its own forced page break.
            breakFlag = true;
            R->NewColumn();
            breakFlag = false;
            FSize->SetValue(TQRBandValue::Length, S);
            FExpanded = 0;
            // Growth in the column just left must not count in the new one, where the position
            // starts afresh.
            M = 0;
        }
        first = false;
    }
    // Comes before the length is restored, so that a length changed by a control is included in
    // the distance moved.
    AdvancePaper();
    // Back to the length the band had, when a control changed it.
    if (FSize->Length() != S)
        FSize->SetValue(TQRBandValue::Length, S);
}

TQRPrintable* TQRCustomBand::AddPrintable(const std::function<TQRPrintable*(TComponent* Owner)>& create)
{
    TQRPrintable* printable = create(Owner());
    printable->SetParent(this);
    int x = 1;
    // Moves x to 10 pixels past a right edge that lies beyond it: from 1, an edge at 51 gives 61,
    // an edge at 60 then changes nothing, and one at 100 gives 110.
    for (int i = 0; i < ControlCount(); ++i) {
        auto* other = dynamic_cast<TQRPrintable*>(Controls(i));
        if (other && x < other->Left() + other->Width())
            x = other->Left() + other->Width() + 10;
    }
    printable->SetLeft(x);
    return printable;
}

// -- Child, wild and switches ----------------------------------------------------------------

TQRChildBand::TQRChildBand(TComponent* owner) : TQRCustomBand(owner)
{
    FQRBandType = rbChild;
}

// Walks up through the parents before anything changes; a band that is not a child band has no
// parent and ends the walk. A refused value leaves the previous parent in place.
void TQRChildBand::SetParentBand(TQRCustomBand* Value)
{
    for (TQRCustomBand* b = Value; b;) {
        if (b == this)
            return;  // a chain of child bands that closes on itself
        auto* asChild = dynamic_cast<TQRChildBand*>(b);
        b = asChild ? asChild->FParentBand : nullptr;
    }
    // Without a report the value is dropped, not kept for later, so the band must be placed on its
    // report first.
    if (!FParentReport)
        return;
    if (FParentBand)
        RemoveFreeNotification(FParentBand);
    FParentBand = Value;
    if (FParentBand)
        FreeNotification(FParentBand);
    // A report being destroyed is not asked to rebuild its list and layout.
    if (!FParentReport->Destroying()) {
        FParentReport->RebuildBandList();
        FParentReport->SetBandValues();
    }
}

void TQRChildBand::Notification(TComponent* component, TOperation operation)
{
    // The base class clears the link band in the same way; a band can be both link and parent, so
    // both checks have to run.
    TQRCustomBand::Notification(component, operation);
    if (operation == opRemove && component == FParentBand)
        FParentBand = nullptr;
}

TQRWildBand::TQRWildBand(TComponent* owner) : TQRCustomBand(owner)
{
    FQRBandType = rbWild;
}

void TQRWildBand::SetPrintNow(bool Value)
{
    if (Value)
        Print();
}

namespace {

// The band type behind each switch index (none for 5 and out-of-range indexes).
bool switchType(int index, TQRBandType* type)
{
    // For an index without a type, *type stays unset, so callers must test the result before using
    // it.
    switch (index) {
    case 1: *type = rbTitle; return true;
    case 2: *type = rbPageHeader; return true;
    case 3: *type = rbColumnHeader; return true;
    case 4: *type = rbDetail; return true;
    case 6: *type = rbPageFooter; return true;
    case 7: *type = rbSummary; return true;
    default: return false;
    }
}

} // namespace

// Compares the type a band has at this moment, so a child that is printing as a page footer can
// match rbPageFooter.
TQRCustomBand* TRororAvuBands::BandInList(TQRBandType BandType) const
{
    if (!FOwner)
        return nullptr;
    for (TQRCustomBand* band : FOwner->BandList()) {
        if (band->BandType() == BandType)
            return band;
    }
    return nullptr;
}

bool TRororAvuBands::GetHasBand(int index) const
{
    return GetBand(index) != nullptr;
}

TQRCustomBand* TRororAvuBands::GetBand(int index) const
{
    TQRBandType type;
    return switchType(index, &type) ? BandInList(type) : nullptr;
}

// An index without a type is ignored.
void TRororAvuBands::SetHasBand(int index, bool Value)
{
    TQRBandType type;
    if (switchType(index, &type))
        SetBand(type, Value);
}

// Does nothing when the state already matches, so switching on twice makes one band. Switching off
// deletes the first match, whose destructor takes it off the report's list; with two bands of the
// type, the switch still reads true afterwards.
void TRororAvuBands::SetBand(TQRBandType BandType, bool Value)
{
    TQRCustomBand* band = BandInList(BandType);
    if ((band != nullptr) == Value)
        return;
    if (Value)
        FOwner->CreateBand(BandType);
    else
        delete band;
}
