// The printing form: a hidden form holding the report that pages are measured and printed with,
// its one band and the PDF collector its report events feed.
#pragma once

#include "pdf/ReportPdfCollector.h"
#include "platform/gui/Forms.h"

struct typPaperDef;
class TCustomRororAvu;
class TObject;
class TQRBand;
class TRororAvu;

// Holds the report `LedgrinRep` in millimetres at 85 %, A5 portrait without margins, with one
// title band taller than any paper, so every run of it is one page. Page building measures pages
// with a private instance; the printing command makes one per run and fills its band.
class TLedgrinPrintForm : public TForm {
public:
    // Builds the form, its report and band, then the empty collector.
    explicit TLedgrinPrintForm(TComponent* owner);
    // Frees the collector's pages, then the form with its report and controls; clears
    // LedgrinPrintForm when it points here.
    ~TLedgrinPrintForm() override;

    // The report (owned by the form).
    TRororAvu* LedgrinRep = nullptr;
    // The one band: parent and owner of every report control of a run.
    TQRBand* PrintBand = nullptr;
    // The page being printed: -1 from the start of a run until its first page, then 0, 1 ...
    int PdfPageIndex = 0;
    // Data records served on the current page (0 or 1).
    int RecordsOnPage = 0;
    // What the runs hand over for a PDF file.
    ReportPdfCollector PdfCollector;

    // -- Report events -------------------------------------------------------------------
    // Start of a run: paper, source size and zoom to the collector.
    void LedgrinRepBeforePrint(TCustomRororAvu* Sender, bool& PrintReport);
    // A page starts.
    void LedgrinRepStartPage(TCustomRororAvu* Sender);
    // The record loop asks for data: the second request hands the band's controls over.
    void LedgrinRepNeedData(TObject* Sender, bool& MoreData);
    // A page ends; a print cancelled in the progress window is stopped as a whole, so that no
    // page of it reaches the printer.
    void LedgrinRepEndPage(TCustomRororAvu* Sender);
};

// Sets the report's page to a paper row (code, orientation, and the millimetres of a custom
// size) and its zoom, as page building and printing both do.
void SetUpPrintPaper(TLedgrinPrintForm& form, const typPaperDef& paper, int zoom);

// A page's size in pixels at a zoom and its paper's size in millimetres, as the printing form's
// report gives them.
struct typPageMeasure {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    Extended PaperWidth = 0;
    Extended PaperLength = 0;
};

// Measures a paper row at a zoom on a report page of its own, as the printing form's report gives
// it, from the paper table alone (no printer is asked). Each paper and zoom is measured once and
// the measure kept: it depends on nothing else.
typPageMeasure MeasurePage(const typPaperDef& paper, int zoom);

// The printing form of the running print command, or nullptr: set by that command and cleared
// when the form goes. The program hands the form to whatever fills it and never reads this
// pointer; it is kept so that a run can be watched from outside (the tests see that no form
// outlives its run).
extern TLedgrinPrintForm* LedgrinPrintForm;
