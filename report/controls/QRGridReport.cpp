/*
 * Turns an on-screen grid into report bands and controls, prints or previews the result and takes
 * it all away again. Both entries end in runReport, which picks the report, calls the virtual
 * CreateReportFromGrid to fill it, lets an event handler change or cancel it, and then restores
 * what was there before. The two grid classes supply that build step: one binds controls to a data
 * set, the other feeds string cells row by row through the report's need-data event. The link
 * between build and clean-up is ownership: what is built belongs to the report's naming owner, and
 * runReport finds the additions by comparing that owner's components before and after.
 */
#include "report/controls/QRGridReport.h"

#include "report/controls/DBGrids.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRPBands.h"
#include "report/controls/QRPCtrls.h"
#include "report/controls/QRPRotated.h"
#include "report/core/QRControllerBands.h"
#include "report/core/RororAvu.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Grids.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace {

// The gray of the grid lines and frames.
constexpr TColor GridLineColor = 0x808080;
// The height of a title band, in pixels.
constexpr int TitleHeight = 50;

// Where the controls of a panel are named and owned: its owner, or the panel itself when it has
// none.
TComponent* namingOwner(TComponent* Panel)
{
    return Panel->Owner() ? Panel->Owner() : Panel;
}

// Turns off what a report control would otherwise do with its width and text on its own.
void fixLabel(TQRCustomLabel* Control, int Width)
{
    Control->SetAutoSize(false);
    Control->SetWordWrap(false);
    Control->SetTransparent(true);
    // Callers pass a column width less a margin, which can drop below zero: a column 3 pixels wide
    // asks for 3 - 5 = -2 and gets 0.
    Control->SetWidth(std::max(0, Width));
}

// The band's frame in gray, one pixel wide; its left side drawn when asked.
void grayFrame(TQRCustomBand* Band, bool DrawLeft)
{
    Band->Frame()->SetColor(GridLineColor);
    Band->Frame()->SetWidth(1);
    // The left side is only ever switched on here; with false the band keeps the setting it had.
    if (DrawLeft)
        Band->Frame()->SetDrawLeft(true);
}

} // namespace

// -- TQRAbstractGridReport -----------------------------------------------------------------------

TQRAbstractGridReport::TQRAbstractGridReport(TComponent* owner) : TComponent(owner) {}

TQRAbstractGridReport::~TQRAbstractGridReport() = default;

void TQRAbstractGridReport::SetRororAvu(TRororAvu* Value)
{
    SetReference(FRororAvu, Value);
}

void TQRAbstractGridReport::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Drops the pointer when the report is freed elsewhere, so RororAvu() answers null instead of
    // a dead object. The build methods test for that null.
    if (operation == opRemove && component == FRororAvu)
        FRororAvu = nullptr;
}

TQRCustomBand* TQRAbstractGridReport::CreateBandClass(TComponent* owner)
{
    return new TQRPBand(owner);
}

TRororAvu* TQRAbstractGridReport::CreateReportClass(TComponent* owner)
{
    return new TRororAvu(owner);
}

TQRSysData* TQRAbstractGridReport::CreateSysDataClass(TComponent* owner)
{
    return new TQRSysData(owner);
}

TQRCustomLabel* TQRAbstractGridReport::CreateLabelClass(TComponent* owner)
{
    return new TQRPLabel(owner);
}

TQRDBText* TQRAbstractGridReport::CreateDBTextClass(TComponent* owner)
{
    return new TQRPDBText(owner);
}

TQRShape* TQRAbstractGridReport::CreateShapeClass(TComponent* owner)
{
    return new TQRPShape(owner);
}

TQRExpr* TQRAbstractGridReport::CreateExprClass(TComponent* owner)
{
    return new TQRPExpr(owner);
}

TQRGroup* TQRAbstractGridReport::CreateGroupClass(TComponent* owner)
{
    return new TQRGroup(owner);
}

TQRSubDetail* TQRAbstractGridReport::CreateSubdetailClass(TComponent* owner)
{
    return new TQRSubDetail(owner);
}

TQRShape* TQRAbstractGridReport::CreateShape(TWinControl* Panel, TQRShapeType ShapeType, int ALeft, int ATop,
                                             int AWidth, int AHeight, TColor Color)
{
    TComponent* owner = namingOwner(Panel);
    TQRShape* shape = CreateShapeClass(owner);
    shape->SetParent(Panel);
    shape->SetName(FindUniqueComponentName(owner, QStringLiteral("Shape"), false));
    shape->SetShape(ShapeType);
    shape->SetBounds(ALeft, ATop, AWidth, AHeight);
    shape->Pen()->SetColor(Color);
    // A rectangle serves as a block of shading, so pen and brush share one colour. Other shapes
    // get a clear brush, so that only their lines show and not a filled area.
    if (ShapeType == qrsRectangle) {
        shape->Brush()->SetStyle(bsSolid);
        shape->Brush()->SetColor(Color);
    } else {
        shape->Brush()->SetStyle(bsClear);
    }
    return shape;
}

TQRCustomLabel* TQRAbstractGridReport::CreateLabel(TWinControl* Panel, int ALeft, int ATop)
{
    TComponent* owner = namingOwner(Panel);
    TQRCustomLabel* label = CreateLabelClass(owner);
    label->SetParent(Panel);
    label->SetName(FindUniqueComponentName(owner, QStringLiteral("QRLabel"), false));
    // Passing the control's own width and height back moves it without resizing it. The other
    // Create methods for controls do the same, and the caller sets the width later.
    label->SetBounds(ALeft, ATop, label->Width(), label->Height());
    return label;
}

TQRExpr* TQRAbstractGridReport::CreateExpr(TWinControl* Panel, int ALeft, int ATop)
{
    TComponent* owner = namingOwner(Panel);
    TQRExpr* expr = CreateExprClass(owner);
    expr->SetParent(Panel);
    expr->SetName(FindUniqueComponentName(owner, QStringLiteral("QRExpr"), false));
    expr->SetBounds(ALeft, ATop, expr->Width(), expr->Height());
    return expr;
}

TQRDBText* TQRAbstractGridReport::CreateDBText(TWinControl* Panel, int ALeft, int ATop)
{
    TComponent* owner = namingOwner(Panel);
    TQRDBText* text = CreateDBTextClass(owner);
    text->SetParent(Panel);
    text->SetName(FindUniqueComponentName(owner, QStringLiteral("QRDBText"), false));
    text->SetBounds(ALeft, ATop, text->Width(), text->Height());
    return text;
}

TQRSysData* TQRAbstractGridReport::CreateSysdata(TWinControl* Panel, int ALeft, int ATop, TQRSysDataType Data)
{
    TComponent* owner = namingOwner(Panel);
    TQRSysData* data = CreateSysDataClass(owner);
    data->SetParent(Panel);
    data->SetName(FindUniqueComponentName(owner, QStringLiteral("QRSysData"), false));
    data->SetBounds(ALeft, ATop, data->Width(), data->Height());
    data->SetData(Data);
    return data;
}

TQRCustomBand* TQRAbstractGridReport::CreateBand(TRororAvu* Report, TQRBandType BandType, int Height)
{
    // The report is the band's parent, but the owner is the report's owner, or the report itself
    // when it has none. runReport looks for additions on that same owner, so a band given another
    // owner would stay behind after the run.
    TQRCustomBand* band = CreateBandClass(namingOwner(Report));
    band->SetParent(Report);
    band->SetBandType(BandType);
    band->SetHeight(Height);
    band->SetTransparentBand(true);
    return band;
}

TQRGroup* TQRAbstractGridReport::CreateGroup(TRororAvu* Report, int Height)
{
    // Unlike the other two band builders, this one leaves the group's transparency as the class
    // sets it.
    TQRGroup* group = CreateGroupClass(namingOwner(Report));
    group->SetParent(Report);
    group->SetHeight(Height);
    return group;
}

TQRSubDetail* TQRAbstractGridReport::CreateSubdetail(TRororAvu* Report, int Height)
{
    TQRSubDetail* band = CreateSubdetailClass(namingOwner(Report));
    band->SetParent(Report);
    band->SetHeight(Height);
    band->SetTransparentBand(true);
    return band;
}

TRororAvu* TQRAbstractGridReport::CreateReport(TForm* Form)
{
    // The temporary form owns its report, so the caller's form never holds it, even for a moment,
    // and a "Sheetloom" already there does not clash.
    TRororAvu* report = CreateReportClass(Form);
    report->SetParent(Form);
    report->SetName(QStringLiteral("Sheetloom"));
    return report;
}

void TQRAbstractGridReport::NameBand(TQRCustomBand* Band, const UnicodeString& Base)
{
    Band->SetName(FindUniqueComponentName(namingOwner(Band), Base, true));
}

void TQRAbstractGridReport::SetBandBeforePrint(TQRCustomBand* Band, const TQRBandBeforePrintEvent& Handler)
{
    // A TQRPBand takes the handler through its own setter, which lets it keep its expression step
    // and call the handler afterwards. Assigning BeforePrint directly would bypass that.
    if (auto* band = dynamic_cast<TQRPBand*>(Band))
        band->SetBeforePrint(Handler);
    else
        Band->BeforePrint = Handler;
}

void TQRAbstractGridReport::CreateTitle()
{
    if (FReportTitle.isEmpty() && !FReportTitleDate)
        return;
    TQRCustomBand* band = CreateBand(FRororAvu, rbTitle, TitleHeight);
    NameBand(band, QStringLiteral("Title"));
    if (!FReportTitle.isEmpty()) {
        TQRCustomLabel* label = CreateLabel(band, 0, 0);
        label->SetCaption(FReportTitle);
        label->Font()->SetSize(20);
    }
    // The date starts 80 pixels in from the right edge, so on a band 700 pixels wide it stands at
    // 620. With a date and no title text the band is still made, holding the date alone.
    if (FReportTitleDate)
        CreateSysdata(band, band->Width() - 80, 0, qrsDate);
}

bool TQRAbstractGridReport::CreateReportFromGrid()
{
    return true;
}

void TQRAbstractGridReport::PrintReport(TRororAvu* DefaultReport)
{
    runReport(DefaultReport, false);
}

void TQRAbstractGridReport::PreviewReport(TRororAvu* DefaultReport)
{
    // Goes through the virtual _PreviewReport, so a descendant that overrides that method changes
    // this entry as well.
    _PreviewReport(DefaultReport, false);
}

void TQRAbstractGridReport::_PreviewReport(TRororAvu* DefaultReport, bool Modal)
{
    (void)Modal;
    runReport(DefaultReport, true);
}

// Runs one build from start to finish. With a DefaultReport it works on the caller's report and
// undoes its changes one by one; without one it makes a report on a temporary form, and freeing
// that form undoes everything.
void TQRAbstractGridReport::runReport(TRororAvu* DefaultReport, bool Preview)
{
    std::unique_ptr<TForm> temporary;
    TRororAvu* report = DefaultReport;
    TComponent* holder = nullptr;
    std::unordered_set<TComponent*> kept;
    if (DefaultReport) {
        // Records what the owner holds before the build. Whatever is on it afterwards and not in
        // this set counts as added and is deleted, and that includes components an
        // AfterReportFormCreated handler puts there. A handler that wants to keep something must
        // give it another owner.
        holder = namingOwner(DefaultReport);
        for (int i = 0; i < holder->ComponentCount(); ++i)
            kept.insert(holder->Components(i));
    } else {
        temporary = std::make_unique<TForm>(Owner());
        report = CreateReport(temporary.get());
    }
    // This is null when the caller's report is owned by something other than a form, or has no
    // owner and is no form itself. An AfterReportFormCreated handler has to allow for that.
    TForm* form = temporary ? temporary.get() : dynamic_cast<TForm*>(holder);

    // What the build changes on the caller's report besides its components: put back afterwards,
    // so that a later run of that report does not call into this component or read this grid.
    TDataSet* const oldDataSet = report->DataSet();
    const TQROnNeedDataEvent oldNeedData = report->OnNeedData;
    // The bands go again as soon as the run returns, so it may not go on in the background.
    const bool oldBackground = report->CreateInBGThread;
    report->CreateInBGThread = false;
    TRororAvu* const oldReport = FRororAvu;
    // The build step takes no report argument and reads it through RororAvu(), so this must be set
    // before CreateReportFromGrid is called. The earlier value comes back in clearUp.
    SetRororAvu(report);

    // Shared by the normal and the failing way out. A null holder means the temporary form was
    // used, and then there is no caller's report to put back.
    const auto clearUp = [&] {
        if (holder) {
            // From the last component down; freeing a band takes its controls with it, so the
            // list is searched afresh each time.
            for (;;) {
                TComponent* added = nullptr;
                for (int i = holder->ComponentCount() - 1; i >= 0 && !added; --i)
                    if (!kept.count(holder->Components(i)))
                        added = holder->Components(i);
                if (!added)
                    break;
                delete added;
            }
            report->SetDataSet(oldDataSet);
            report->OnNeedData = oldNeedData;
            report->CreateInBGThread = oldBackground;
        }
        // Freeing the form frees its report, and Notification then clears FRororAvu. The old
        // report is put back after that, so it is the value that remains.
        temporary.reset();
        SetRororAvu(oldReport);
    };
    try {
        CreateReportFromGrid();
        bool cancel = false;
        if (AfterReportFormCreated)
            AfterReportFormCreated(form, report, cancel);
        // Cancelling skips only the run. The bands are already built by now, so control still goes
        // on to clearUp below.
        if (!cancel) {
            if (Preview)
                report->Preview();
            else
                report->Print();
        }
    } catch (...) {
        // An exception from the build, the handler or the run must not leave half a report on the
        // caller's form, so the clean-up comes first and the same exception then goes on to the
        // caller.
        clearUp();
        throw;
    }
    clearUp();
}

// -- TQRGridReport -------------------------------------------------------------------------------

void TQRGridReport::SetDBGrid(TDBGrid* Value)
{
    SetReference(FDBGrid, Value);
}

void TQRGridReport::Notification(TComponent* component, TOperation operation)
{
    TQRAbstractGridReport::Notification(component, operation);
    if (operation == opRemove && component == FDBGrid)
        FDBGrid = nullptr;
}

void TQRGridReport::DetailBandBeforePrint(TQRCustomBand* Sender, bool& PrintBand)
{
    (void)Sender;
    // The question is asked for the data set's current row, so it is answered afresh for each
    // record as the report reaches it. If the grid has been freed meanwhile, no record prints.
    PrintBand = FDBGrid && FDBGrid->SelectedRows()->CurrentRowSelected();
}

// Places columns from left to right until the next one no longer fits, and answers the index of
// that one. On a band 300 pixels wide with columns of 120 each, the first two pass (120 + 120 + 4
// = 244) and the third does not (240 + 120 + 4 = 364), so a slice starting at column 0 answers 2.
// The caller starts the next slice there.
int TQRGridReport::buildSliceColumns(TQRCustomBand* Detail, int first)
{
    TDBGridColumns* columns = FDBGrid->Columns();
    const bool colLines = PrintGridLines() && FDBGrid->Options().Contains(dgColLines);
    int x = 0;
    int i = first;
    while (i < columns->Count()) {
        TColumn* column = columns->Items(i);
        int width = column->Width();
        if (x + width + 4 > Detail->Width()) {
            // A column wider than the band goes alone into its slice, cut to the band; left out,
            // it would start slice after empty slice without end.
            if (i > first || !FSpanPagesHorizontally)
                break;
            // On a band 300 pixels wide a column of 500 is cut to 296, which just passes the test
            // above. Only a spanning report comes here; otherwise a first column that is too wide
            // ends the loop with no controls placed.
            width = std::max(0, Detail->Width() - 4);
        }
        TQRCustomLabel* control;
        if (FUseExprForDatafields) {
            TQRExpr* expr = CreateExpr(Detail, x + 3, 3);
            expr->SetExpression(column->FieldName());
            control = expr;
        } else {
            TQRDBText* text = CreateDBText(Detail, x + 3, 3);
            text->SetDataSet(FDBGrid->DataSet());
            text->SetDataField(column->FieldName());
            control = text;
        }
        control->Font()->Assign(column->Font());
        // From here x is the column's right edge, where the vertical line goes. The control was
        // placed at the old x plus 3 and gets the width less 5, so a column of 100 starting at 0
        // has its control from 3 to 98 and its line at 100.
        x += width;
        control->SetAlignment(column->Alignment());
        control->SetColor(column->Color());
        control->SetAutoStretch(FAutoStretchMemos);
        fixLabel(control, width - 5);
        if (colLines)
            CreateShape(Detail, qrsVertLine, x, 0, 1, Detail->Height(), GridLineColor);
        ++i;
    }
    // Drawn after the loop because only now is x the full width of the slice. The extra pixel
    // covers the last column's vertical line.
    if (PrintGridLines() && FDBGrid->Options().Contains(dgRowLines))
        CreateShape(Detail, qrsHorLine, 0, Detail->Height() - 1, x + 1, 1, GridLineColor)->BringToFront();
    return i;
}

void TQRGridReport::buildSliceHeader(TQRCustomBand* Header, int first, int last)
{
    TDBGridColumns* columns = FDBGrid->Columns();
    const bool colLines = PrintGridLines() && FDBGrid->Options().Contains(dgColLines);
    int x = 0;
    for (int i = first; i < last; ++i) {
        TColumn* column = columns->Items(i);
        // Applies the same cut as buildSliceColumns, so that a column wider than the band has a
        // heading that ends where its data does. This relies on header and detail bands being
        // equally wide.
        const int w = std::min(column->Width(), Header->Width() - 4);
        if (x + w + 4 > Header->Width())
            break;
        TQRCustomLabel* label = CreateLabel(Header, x + 3, 3);
        label->Font()->Assign(column->Title()->Font());
        label->SetCaption(column->TitleText());
        label->SetColor(column->Title()->Color());
        label->SetAlignment(column->Title()->Alignment());
        fixLabel(label, w);
        x += w;
        if (colLines)
            CreateShape(Header, qrsVertLine, x, 0, 1, Header->Height(), GridLineColor);
    }
    // The shading needs the final x, so it is made after the labels and has to be sent behind them
    // to keep the captions visible.
    CreateShape(Header, qrsRectangle, 0, 0, x + 1, Header->Height(), FDBGrid->FixedColor())->SendToBack();
    if (PrintGridLines()) {
        grayFrame(Header, FDBGrid->Options().Contains(dgColLines));
        if (FDBGrid->Options().Contains(dgRowLines)) {
            CreateShape(Header, qrsHorLine, 0, 0, x + 1, 1, GridLineColor);
            CreateShape(Header, qrsHorLine, 0, Header->Height() - 1, x + 1, 1, GridLineColor);
        }
    }
}

// Builds one detail band and heading per slice of columns; without spanning there is exactly one
// slice. The checks come before CreateTitle, so an answer of false leaves the report untouched.
bool TQRGridReport::CreateReportFromGrid()
{
    TRororAvu* report = RororAvu();
    if (!report || !FDBGrid || !FDBGrid->DataSource() || !FDBGrid->DataSet())
        return false;
    TDataSet* data = FDBGrid->DataSet();
    CreateTitle();
    // Must match the condition in CreateTitle. Later slices use it to leave a space as high as the
    // title band at the top of their first page.
    const bool hasTitle = !ReportTitle().isEmpty() || ReportTitleDate();
    int next = 0;
    int slice = 0;
    // Runs at least once, even for a grid without columns. With seven columns, three to a slice,
    // next goes 3, 6, 7 and the loop ends. It is sure to end because a spanning slice takes at
    // least one column.
    do {
        TQRCustomBand* detail;
        TQRSubDetail* subDetail = nullptr;
        if (FSpanPagesHorizontally) {
            // When spanning, each slice's sub-detail band goes through the records itself, so the
            // data set is given to those bands and the report has none of its own.
            report->SetDataSet(nullptr);
            subDetail = CreateSubdetail(report, FDBGrid->DefaultRowHeight());
            subDetail->SetDataSet(data);
            NameBand(subDetail, QStringLiteral("SubdetailBand"));
            if (slice > 0) {
                TQRCustomBand* newPage = CreateBand(report, rbGroupHeader, hasTitle ? TitleHeight : 0);
                NameBand(newPage, QStringLiteral("NewPageBand"));
                // A forced break of a group header waits for the report's second record, which a
                // report without data of its own never reaches; the band breaks the page itself.
                SetBandBeforePrint(newPage, [report](TQRCustomBand*, bool& PrintBand) {
                    report->ForceNewPage();
                    PrintBand = true;
                });
                subDetail->SetHeaderBand(newPage);
            }
            detail = subDetail;
        } else {
            report->SetDataSet(data);
            detail = CreateBand(report, rbDetail, FDBGrid->DefaultRowHeight());
            NameBand(detail, QStringLiteral("DetailBand"));
        }
        if (FSelectedRecordsOnly) {
            FDBGrid->SelectedRows()->Refresh();
            // The handler calls the virtual method, so a descendant can choose the rows
            // differently. It holds a plain pointer to this component, which must outlive the
            // band; runReport sees to that by deleting the bands before it returns.
            SetBandBeforePrint(detail, [this](TQRCustomBand* Sender, bool& PrintBand) {
                DetailBandBeforePrint(Sender, PrintBand);
            });
        }
        if (PrintGridLines())
            grayFrame(detail, FDBGrid->Options().Contains(dgColLines));
        const int first = next;
        next = buildSliceColumns(detail, first);
        if (FDBGrid->Options().Contains(dgTitles)) {
            // Row 0 of the grid is its title row only while dgTitles is set, which the test above
            // makes sure of.
            const int height = FDBGrid->RowHeights(0);
            TQRCustomBand* header;
            // Each slice shows different columns and needs its own heading, so the heading is a
            // group tied to that slice's sub-detail. A report of one slice can use the ordinary
            // column header band.
            if (subDetail) {
                TQRGroup* group = CreateGroup(report, height);
                group->SetMaster(subDetail);
                header = group;
            } else {
                header = CreateBand(report, rbColumnHeader, height);
            }
            NameBand(header, QStringLiteral("ColumnHeader"));
            buildSliceHeader(header, first, next);
        }
        ++slice;
    } while (FSpanPagesHorizontally && next < FDBGrid->Columns()->Count());
    return true;
}

// -- TQRStringgridReport -------------------------------------------------------------------------

void TQRStringgridReport::SetStringGrid(TStringGrid* Value)
{
    SetReference(FStringGrid, Value);
}

void TQRStringgridReport::Notification(TComponent* component, TOperation operation)
{
    TQRAbstractGridReport::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == FStringGrid)
        FStringGrid = nullptr;
    // The entry is cleared, not erased, because a label's position in the vector is its column
    // number in NeedData.
    for (TQRCustomLabel*& label : FColumnLabels)
        if (label && static_cast<TComponent*>(label) == component)
            label = nullptr;
}

void TQRStringgridReport::DetailBandBeforePrint(TQRCustomBand* Sender, bool& PrintBand)
{
    (void)Sender;
    PrintBand = true;
}

namespace {

// Column 2 gives "Col2Label". The check for taken names, the build and the lookup in NeedData all
// call this, so the three cannot drift apart.
UnicodeString columnLabelName(int Col)
{
    return QStringLiteral("Col%1Label").arg(Col);
}

} // namespace

bool TQRStringgridReport::CreateReportFromGrid()
{
    TRororAvu* report = RororAvu();
    if (!report || !FStringGrid)
        return false;
    TStringGrid* grid = FStringGrid;
    // The detail labels are found again by these names for every row, so a name already taken
    // on the form would either fail half-way through the build or feed another component.
    TComponent* owner = namingOwner(report);
    for (int c = 0; c < grid->ColCount(); ++c)
        if (owner->FindComponent(columnLabelName(c)))
            return false;

    // Replaces the handler the report had; runReport saved it and puts it back after the run. A
    // caller that builds directly has to do so itself.
    report->OnNeedData = [this](TObject* Sender, bool& MoreData) { NeedData(Sender, MoreData); };
    CurrentRow = grid->FixedRows();
    const bool vertLines = PrintGridLines() && grid->Options().Contains(goVertLine);
    const bool horzLines = PrintGridLines() && grid->Options().Contains(goHorzLine);

    if (grid->FixedRows() > 0) {
        // Row 0 gives the heading its captions and its height, whatever the number of fixed rows.
        TQRCustomBand* header = CreateBand(report, rbColumnHeader, grid->RowHeights(0));
        NameBand(header, QStringLiteral("ColumnHeader"));
        int x = 0;
        for (int c = 0; c < grid->ColCount(); ++c) {
            TQRCustomLabel* label = CreateLabel(header, x + 3, 3);
            label->Font()->Assign(grid->Font());
            label->SetCaption(grid->Cells(c, 0));
            x += grid->ColWidths(c);
            fixLabel(label, grid->ColWidths(c) - 5);
            if (vertLines)
                CreateShape(header, qrsVertLine, x, 0, 1, header->Height(), GridLineColor);
        }
        CreateShape(header, qrsRectangle, 0, 0, x + 1, header->Height(), grid->FixedColor())->SendToBack();
        grayFrame(header, vertLines);
        if (horzLines) {
            CreateShape(header, qrsHorLine, 0, 0, x + 1, 1, GridLineColor);
            CreateShape(header, qrsHorLine, 0, header->Height() - 1, x + 1, 1, GridLineColor);
        }
    }

    // One band serves all data rows, so each starts from the grid's default row height and not
    // from a height set for a single row.
    TQRCustomBand* detail = CreateBand(report, rbDetail, grid->DefaultRowHeight());
    SetBandBeforePrint(detail, [this](TQRCustomBand* Sender, bool& PrintBand) { DetailBandBeforePrint(Sender, PrintBand); });
    NameBand(detail, QStringLiteral("DetailBand"));
    grayFrame(detail, vertLines);
    int total = 0;
    for (int c = 0; c < grid->ColCount(); ++c)
        total += grid->ColWidths(c);
    if (horzLines)
        CreateShape(detail, qrsHorLine, 0, detail->Height() - 1, total + 1, 1, GridLineColor)->BringToFront();

    int x = 0;
    for (int c = 0; c < grid->ColCount(); ++c) {
        // CreateLabel is not used here because it would give the next free name, while NeedData
        // has to find each label by its column.
        TQRCustomLabel* label = CreateLabelClass(owner);
        label->SetParent(detail);
        label->SetName(columnLabelName(c));
        label->SetBounds(x + 3, 3, label->Width(), label->Height());
        label->Font()->Assign(grid->Font());
        // Only a placeholder: NeedData overwrites it with the cell's text for each row.
        label->SetCaption(label->Name());
        // Keeps the column's start for the shading below, since x moves on to its right edge in
        // the next step. With widths 40 and 60, column 1 has left 40 and x 100.
        const int left = x;
        x += grid->ColWidths(c);
        label->SetColor(grid->Color());
        fixLabel(label, grid->ColWidths(c) - 5);
        // Each fixed column is shaded over its own width.
        if (c < grid->FixedCols())
            CreateShape(detail, qrsRectangle, left, 0, grid->ColWidths(c), detail->Height(), grid->FixedColor())
                ->SendToBack();
        if (vertLines)
            CreateShape(detail, qrsVertLine, x, 0, 1, detail->Height(), GridLineColor);
    }
    return true;
}

// Each call puts one grid row into the detail labels and moves CurrentRow on. With four rows, one
// of them fixed, the calls hand over rows 1, 2 and 3; the fourth answers that there is no more
// data and sets CurrentRow back to 1.
void TQRStringgridReport::NeedData(TObject* Sender, bool& MoreData)
{
    (void)Sender;
    TRororAvu* report = RororAvu();
    // MoreData comes in true only for a run's first request: a run starts at the first data row
    // even when the one before was cancelled half-way. The labels are looked up once per run.
    if (MoreData && FStringGrid && report) {
        CurrentRow = FStringGrid->FixedRows();
        // Clears what an earlier run left, or the new labels would be appended behind the old ones
        // and no longer stand at their column's position.
        forgetLabels();
        TComponent* owner = namingOwner(report);
        for (int c = 0; c < FStringGrid->ColCount(); ++c) {
            auto* label = dynamic_cast<TQRCustomLabel*>(owner->FindComponent(columnLabelName(c)));
            // Asks to be told when the label is freed, so that Notification can clear the entry.
            // runReport deletes the labels after the run while this vector still lists them.
            if (label)
                label->FreeNotification(this);
            // A null is stored as well when no label was found, so the later entries keep their
            // column positions.
            FColumnLabels.push_back(label);
        }
    }
    // A grid with fixed rows only ends here on the first request, without printing a detail row.
    if (!FStringGrid || !report || CurrentRow >= FStringGrid->RowCount()) {
        MoreData = false;
        CurrentRow = FStringGrid ? FStringGrid->FixedRows() : 0;
        return;
    }
    // Goes by the labels collected at the start of the run and not by the grid's present column
    // count. Entries whose label was missing or has been freed are passed over.
    for (int c = 0; c < int(FColumnLabels.size()); ++c)
        if (FColumnLabels[size_t(c)])
            FColumnLabels[size_t(c)]->SetCaption(FStringGrid->Cells(c, CurrentRow));
    MoreData = true;
    ++CurrentRow;
}

// Called at the start of each run and from the destructor, so no label goes on notifying a
// component that has gone. A null entry has nothing to withdraw; the other labels still exist,
// because Notification clears an entry when its label is freed.
void TQRStringgridReport::forgetLabels()
{
    for (TQRCustomLabel* label : FColumnLabels)
        if (label)
            RemoveFreeNotification(label);
    FColumnLabels.clear();
}
