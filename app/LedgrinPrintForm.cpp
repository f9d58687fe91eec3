#include "LedgrinPrintForm.h"

#include "model/Catalogue.h"
#include "report/core/QRBands.h"
#include "report/core/QRPrintable.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include <map>
#include <tuple>

TLedgrinPrintForm* LedgrinPrintForm = nullptr;

namespace {

// The band's height in millimetres: more than the longest paper (A3, 420 mm), so the band never
// breaks onto a second page.
constexpr double BandHeightMM = 420.532;
constexpr double BandWidthMM = 147.855;
// The report's zoom before a paper row sets its own.
constexpr int StartZoom = 85;

// The page as the form starts it: A5 portrait.
void startPage(TQRPage& page)
{
    page.SetPaperSize(TQRPaperSize::A5);
    page.SetOrientation(poPortrait);
}

// A paper row on a page: code and orientation, then the millimetres of a custom size.
void applyPaper(TQRPage& page, const typPaperDef& paper)
{
    page.SetPaperSize(static_cast<TQRPaperSize>(paper.PaperSize));
    page.SetOrientation(paper.Orientation == 1 ? poLandscape : poPortrait);
    if (page.GetPaperSize() == TQRPaperSize::Custom) {
        page.SetValue(TQRPageValue::Length, paper.Length);
        page.SetValue(TQRPageValue::Width, paper.Width);
    }
}

} // namespace

TLedgrinPrintForm::TLedgrinPrintForm(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("LedgrinPrintForm"));
    LedgrinRep = new TRororAvu(this);
    LedgrinRep->SetName(QStringLiteral("LedgrinRep"));
    LedgrinRep->SetParent(this);
    LedgrinRep->SetUnits(TQRUnit::MM);
    LedgrinRep->SetZoom(StartZoom);
    startPage(*LedgrinRep->Page());
    for (TQRPageValue margin : {TQRPageValue::BottomMargin, TQRPageValue::TopMargin,
                                TQRPageValue::LeftMargin, TQRPageValue::RightMargin})
        LedgrinRep->Page()->SetValue(margin, 0);
    LedgrinRep->Options = {FirstPageHeader};
    LedgrinRep->SetPrintIfEmpty(true);
    LedgrinRep->ReportTitle = QStringLiteral("Ledgrin プロ版");
    LedgrinRep->BeforePrint = [this](TCustomRororAvu* sender, bool& print) { LedgrinRepBeforePrint(sender, print); };
    LedgrinRep->OnStartPage = [this](TCustomRororAvu* sender) { LedgrinRepStartPage(sender); };
    LedgrinRep->OnNeedData = [this](TObject* sender, bool& more) { LedgrinRepNeedData(sender, more); };
    LedgrinRep->OnEndPage = [this](TCustomRororAvu* sender) { LedgrinRepEndPage(sender); };

    PrintBand = LedgrinRep->CreateBand(rbTitle);
    PrintBand->SetName(QStringLiteral("PrintBand"));
    PrintBand->Size()->SetValue(TQRBandValue::Length, BandHeightMM);
    PrintBand->Size()->SetValue(TQRBandValue::Width, BandWidthMM);
}

TLedgrinPrintForm::~TLedgrinPrintForm()
{
    if (LedgrinPrintForm == this)
        LedgrinPrintForm = nullptr;
    // The events capture this form: a run still unwinding must not reach a half-freed form.
    LedgrinRep->BeforePrint = nullptr;
    LedgrinRep->OnStartPage = nullptr;
    LedgrinRep->OnNeedData = nullptr;
    LedgrinRep->OnEndPage = nullptr;
    // The band's controls go one by one: no layout of the ones left each time, and none of them
    // is told of the others going, as all go.
    PrintBand->DisableAlign();
    PrintBand->DestroyComponents();
}

void TLedgrinPrintForm::LedgrinRepBeforePrint(TCustomRororAvu*, bool&)
{
    PdfPageIndex = -1;
    TQRPage* page = LedgrinRep->Page();
    PdfCollector.SetPaper(static_cast<std::uint8_t>(page->GetPaperSize()),
                          page->Orientation() == poLandscape ? 1 : 0, page->Width(), page->Length());
    PdfCollector.SetSourceSize(LedgrinRep->Width(), LedgrinRep->Height());
    PdfCollector.SetZoom(LedgrinRep->Zoom());
}

void TLedgrinPrintForm::LedgrinRepStartPage(TCustomRororAvu*)
{
    RecordsOnPage = 0;
    if (PdfPageIndex < 0)
        PdfPageIndex = 0;
}

void TLedgrinPrintForm::LedgrinRepNeedData(TObject*, bool& MoreData)
{
    if (RecordsOnPage > 0) {
        MoreData = false;
        return;
    }
    // The first request comes before page 1 exists: the run must go on for the band to print.
    if (PdfPageIndex < 0)
        return;
    for (int i = 0; i < PrintBand->ControlCount(); ++i)
        if (auto* printable = dynamic_cast<TQRPrintable*>(PrintBand->Controls(i)))
            PdfCollector.AddPrintable(PdfPageIndex, printable, PrintBand, RecordsOnPage, 0, 0);
    ++RecordsOnPage;
    MoreData = true;
}

void TLedgrinPrintForm::LedgrinRepEndPage(TCustomRororAvu*)
{
    RecordsOnPage = 0;
    ++PdfPageIndex;
    // The progress window's Cancel stops only the device, and the engine would still send the
    // page it closes: a print the user cancelled sends nothing.
    const TQRPrinter* device = LedgrinRep->QRPrinter();
    if (device && device->Cancelled() && device->Destination() == qrdPrinter)
        LedgrinRep->Cancel();
}

void SetUpPrintPaper(TLedgrinPrintForm& form, const typPaperDef& paper, int zoom)
{
    applyPaper(*form.LedgrinRep->Page(), paper);
    form.LedgrinRep->SetZoom(zoom);
}

typPageMeasure MeasurePage(const typPaperDef& paper, int zoom)
{
    using Key = std::tuple<std::uint8_t, std::uint8_t, double, double, int>;
    static std::map<Key, typPageMeasure> measured;
    const Key key{paper.PaperSize, paper.Orientation, paper.Width, paper.Length, zoom};
    if (const auto found = measured.find(key); found != measured.end())
        return found->second;
    // The page alone, without a report: its size is the paper table's, and a report would ask
    // the print system for the default printer's paper only to have it replaced at once.
    TQRPage page(nullptr);
    page.SetUnits(TQRUnit::MM);
    page.SetZoom(StartZoom);
    startPage(page);
    applyPaper(page, paper);
    // The report takes a zoom in its own range and keeps its zoom for any other.
    if (zoom >= 1 && zoom <= 300)
        page.SetZoom(zoom);
    page.SetPixels();
    // The report's bounds are the page's pixels, rounded as the page sets them.
    const std::int32_t width = QRRound(page.Width());
    const std::int32_t height = QRRound(page.Length());
    page.RestoreUnit();
    const typPageMeasure measure{width, height, page.Width(), page.Length()};
    measured.emplace(key, measure);
    return measure;
}
