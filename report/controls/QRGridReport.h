// Grid reports: an on-screen grid turned into a report at run time and printed or previewed in
// one call. The bands and controls go into the caller's report (or a fresh one on a temporary
// form), laid out in screen pixels as the grid shows its columns, and are removed again after the
// run. The factories make the bands and controls; a descendant overrides them to change kinds.
#pragma once

#include "report/controls/QRDataText.h"
#include "report/controls/QRShape.h"
#include "report/core/QRBands.h"

#include "platform/gui/Component.h"

#include <functional>
#include <vector>

class TDBGrid;
class TForm;
class TQRCustomLabel;
class TQRDBText;
class TQRExpr;
class TQRGroup;
class TQRSubDetail;
class TRororAvu;
class TStringGrid;
class TWinControl;

// Called once the report is built and before it runs; setting DoCancel skips the run.
using TQRPAfterReportFormCreatedEvent = std::function<void(TForm* Form, TRororAvu* Report, bool& DoCancel)>;

// What the grid reports share: the title, grid lines, the factories and the print and preview
// entries.
class TQRAbstractGridReport : public TComponent {
public:
    explicit TQRAbstractGridReport(TComponent* owner);
    ~TQRAbstractGridReport() override;

    // Text of a title band (none when empty).
    UnicodeString ReportTitle() const { return FReportTitle; }
    void SetReportTitle(const UnicodeString& Value) { FReportTitle = Value; }
    // Prints the date on the title band.
    bool ReportTitleDate() const { return FReportTitleDate; }
    void SetReportTitleDate(bool Value) { FReportTitleDate = Value; }
    // Grid lines and frames as the grid's options show them.
    bool PrintGridLines() const { return FPrintGridLines; }
    void SetPrintGridLines(bool Value) { FPrintGridLines = Value; }
    // The report being built (set by the entries for their run; forgotten when freed).
    TRororAvu* RororAvu() const { return FRororAvu; }
    void SetRororAvu(TRororAvu* Value);
    // Called with the form and the built report before the run.
    TQRPAfterReportFormCreatedEvent AfterReportFormCreated;

    // Class factories: each makes one component owned by `owner`.
    virtual TQRCustomBand* CreateBandClass(TComponent* owner);
    virtual TRororAvu* CreateReportClass(TComponent* owner);
    virtual TQRSysData* CreateSysDataClass(TComponent* owner);
    virtual TQRCustomLabel* CreateLabelClass(TComponent* owner);
    virtual TQRDBText* CreateDBTextClass(TComponent* owner);
    virtual TQRShape* CreateShapeClass(TComponent* owner);
    virtual TQRExpr* CreateExprClass(TComponent* owner);
    virtual TQRGroup* CreateGroupClass(TComponent* owner);
    virtual TQRSubDetail* CreateSubdetailClass(TComponent* owner);

    // Builders; positions and sizes in screen pixels. Controls are named on the panel's owner
    // from their base with the smallest free number.
    virtual TQRShape* CreateShape(TWinControl* Panel, TQRShapeType ShapeType, int ALeft, int ATop, int AWidth,
                                  int AHeight, TColor Color);
    virtual TQRCustomLabel* CreateLabel(TWinControl* Panel, int ALeft, int ATop);
    virtual TQRExpr* CreateExpr(TWinControl* Panel, int ALeft, int ATop);
    virtual TQRDBText* CreateDBText(TWinControl* Panel, int ALeft, int ATop);
    TQRSysData* CreateSysdata(TWinControl* Panel, int ALeft, int ATop, TQRSysDataType Data);
    // A band of the type and height on the report, transparent, owned by the report's owner.
    virtual TQRCustomBand* CreateBand(TRororAvu* Report, TQRBandType BandType, int Height);
    // A group band on the report.
    virtual TQRGroup* CreateGroup(TRororAvu* Report, int Height);
    // A transparent sub-detail band on the report.
    virtual TQRSubDetail* CreateSubdetail(TRororAvu* Report, int Height);
    // A report on the form, named "Sheetloom".
    virtual TRororAvu* CreateReport(TForm* Form);
    // The title band, when there is a title text or a date.
    virtual void CreateTitle();
    // Builds the bands and controls into RororAvu; false when it built nothing. The base builds
    // nothing and answers true.
    virtual bool CreateReportFromGrid();

    // Builds, runs and clears up: DefaultReport receives the bands for the run and is left as it
    // was; without one a report on a temporary form is used and freed.
    virtual void PrintReport(TRororAvu* DefaultReport);
    // As PrintReport, with the report's preview, returning when the preview closes.
    virtual void PreviewReport(TRororAvu* DefaultReport);

protected:
    virtual void _PreviewReport(TRororAvu* DefaultReport, bool Modal);
    void Notification(TComponent* component, TOperation operation) override;
    // A band named from the base, bare first, on the report's owner.
    static void NameBand(TQRCustomBand* Band, const UnicodeString& Base);
    // Makes the band's before-print step the handler (a band with an expression keeps its own
    // step and calls the handler after it).
    static void SetBandBeforePrint(TQRCustomBand* Band, const TQRBandBeforePrintEvent& Handler);

    bool FSelectedRecordsOnly = false;

private:
    void runReport(TRororAvu* DefaultReport, bool Preview);

    UnicodeString FReportTitle;
    bool FReportTitleDate = false;
    bool FPrintGridLines = true;
    TRororAvu* FRororAvu = nullptr;
};

// A report of a data grid's columns over its data set: the columns that fit across the band,
// or with SpanPagesHorizontally every column, the ones that do not fit continued on further pages.
class TQRGridReport : public TQRAbstractGridReport {
public:
    explicit TQRGridReport(TComponent* owner) : TQRAbstractGridReport(owner) {}

    // The grid printed (not owned; forgotten when freed).
    TDBGrid* DBGrid() const { return FDBGrid; }
    void SetDBGrid(TDBGrid* Value);
    // Expression controls (the field name as expression) in place of data-field controls.
    bool UseExprForDatafields() const { return FUseExprForDatafields; }
    void SetUseExprForDatafields(bool Value) { FUseExprForDatafields = Value; }
    // The field controls stretch with their text.
    bool AutoStretchMemos() const { return FAutoStretchMemos; }
    void SetAutoStretchMemos(bool Value) { FAutoStretchMemos = Value; }
    // Prints only the rows picked in the grid.
    bool SelectedRecordsOnly() const { return FSelectedRecordsOnly; }
    void SetSelectedRecordsOnly(bool Value) { FSelectedRecordsOnly = Value; }
    // Columns that do not fit the band continue on further pages, each slice under its own header.
    bool SpanPagesHorizontally() const { return FSpanPagesHorizontally; }
    void SetSpanPagesHorizontally(bool Value) { FSpanPagesHorizontally = Value; }

    // False without a report, a grid, a data source or a data set.
    bool CreateReportFromGrid() override;
    // Lets a record print only when it is one of the grid's picked rows.
    virtual void DetailBandBeforePrint(TQRCustomBand* Sender, bool& PrintBand);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // The detail controls of one slice, from column `first`; answers the column after the slice.
    int buildSliceColumns(TQRCustomBand* Detail, int first);
    void buildSliceHeader(TQRCustomBand* Header, int first, int last);

    TDBGrid* FDBGrid = nullptr;
    bool FUseExprForDatafields = false;
    bool FAutoStretchMemos = false;
    bool FSpanPagesHorizontally = false;
};

// A report of a string grid: its first row as column header when the grid has fixed rows, then a
// detail row per data row, fed through the report's need-data event.
class TQRStringgridReport : public TQRAbstractGridReport {
public:
    explicit TQRStringgridReport(TComponent* owner) : TQRAbstractGridReport(owner) {}
    ~TQRStringgridReport() override { forgetLabels(); }

    // The grid printed (not owned; forgotten when freed).
    TStringGrid* StringGrid() const { return FStringGrid; }
    void SetStringGrid(TStringGrid* Value);
    // The next grid row handed to the report; back at FixedRows after a run.
    int CurrentRow = 0;

    // False without a report or a grid, and when a detail label's name ("Col<c>Label") is already
    // taken on the report's form: then nothing is built.
    bool CreateReportFromGrid() override;
    // Every detail row prints.
    virtual void DetailBandBeforePrint(TQRCustomBand* Sender, bool& PrintBand);
    // Hands the row CurrentRow to the detail labels; after the last row, no more data.
    virtual void NeedData(TObject* Sender, bool& MoreData);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void forgetLabels();

    TStringGrid* FStringGrid = nullptr;
    // The detail labels of the run under way, by column (nullptr where none was found).
    std::vector<TQRCustomLabel*> FColumnLabels;
};
