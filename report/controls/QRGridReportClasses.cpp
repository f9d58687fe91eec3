/*
 * Registers three report classes with the class registry under their names, with a factory for the
 * two that can be created. Each entry names its parent class as a string and then has its
 * properties attached, mostly as pairs of lambdas that write and read through the class's own
 * accessors, so a value set by name takes the same path as one set in code. The data grid and
 * string grid reports both name the abstract report as parent, which is why the properties they
 * share are declared there once.
 */
#include "report/controls/DBGrids.h"
#include "report/controls/QRControlClasses.h"
#include "report/controls/QRGridReport.h"
#include "report/core/RororAvu.h"

#include "platform/gui/ClassRegistry.h"
#include "platform/gui/Grids.h"

void RegisterGridReportClasses()
{
    // The null factory makes this entry a parent for the two below: it offers no way to create an
    // object, where they pass a lambda that calls new.
    ClassInfo& abstractReport = ClassRegistry::Register("TQRAbstractGridReport", "TComponent", nullptr);
    PublishedProperties<TQRAbstractGridReport>(abstractReport)
        .Str("ReportTitle", [](TQRAbstractGridReport* g, const UnicodeString& v) { g->SetReportTitle(v); },
             [](TQRAbstractGridReport* g) { return g->ReportTitle(); })
        .Bool("ReportTitleDate", [](TQRAbstractGridReport* g, bool v) { g->SetReportTitleDate(v); },
              [](TQRAbstractGridReport* g) { return g->ReportTitleDate(); })
        .Bool("PrintGridLines", [](TQRAbstractGridReport* g, bool v) { g->SetPrintGridLines(v); },
              [](TQRAbstractGridReport* g) { return g->PrintGridLines(); })
        .Reference<TRororAvu>("RororAvu", [](TQRAbstractGridReport* g, TRororAvu* v) { g->SetRororAvu(v); },
                              [](TQRAbstractGridReport* g) { return g->RororAvu(); }, "a report")
        .HandlerField<TQRPAfterReportFormCreatedEvent>("AfterReportFormCreated", &TQRAbstractGridReport::AfterReportFormCreated);

    ClassInfo& grid = ClassRegistry::Register("TQRGridReport", "TQRAbstractGridReport",
                                              [](TComponent* owner) -> TComponent* { return new TQRGridReport(owner); });
    PublishedProperties<TQRGridReport>(grid)
        .Bool("UseExprForDatafields", [](TQRGridReport* g, bool v) { g->SetUseExprForDatafields(v); },
              [](TQRGridReport* g) { return g->UseExprForDatafields(); })
        .Bool("AutoStretchMemos", [](TQRGridReport* g, bool v) { g->SetAutoStretchMemos(v); },
              [](TQRGridReport* g) { return g->AutoStretchMemos(); })
        .Bool("SelectedRecordsOnly", [](TQRGridReport* g, bool v) { g->SetSelectedRecordsOnly(v); },
              [](TQRGridReport* g) { return g->SelectedRecordsOnly(); })
        .Bool("SpanPagesHorizontally", [](TQRGridReport* g, bool v) { g->SetSpanPagesHorizontally(v); },
              [](TQRGridReport* g) { return g->SpanPagesHorizontally(); });
    // Adds to the same ClassInfo as the chain above, so DBGrid joins the four switches under
    // TQRGridReport.
    PublishedProperties<TQRGridReport>(grid).Reference<TDBGrid>(
        "DBGrid", [](TQRGridReport* g, TDBGrid* v) { g->SetDBGrid(v); }, [](TQRGridReport* g) { return g->DBGrid(); }, "a data grid");

    // The factory passes the owner on to the constructor and returns the new object as its
    // TComponent base, the signature both factories share.
    ClassInfo& stringGrid = ClassRegistry::Register(
        "TQRStringgridReport", "TQRAbstractGridReport",
        [](TComponent* owner) -> TComponent* { return new TQRStringgridReport(owner); });
    PublishedProperties<TQRStringgridReport>(stringGrid)
        .Reference<TStringGrid>("StringGrid", [](TQRStringgridReport* g, TStringGrid* v) { g->SetStringGrid(v); },
                                [](TQRStringgridReport* g) { return g->StringGrid(); }, "a string grid");
}
