// Times the report model in the printing form's shape: a report at zoom 300 with one title band
// holding 500 framed controls placed in millimetres. Three steps: build and place, change the
// zoom, print the band onto one stored page. Target: under 5 ms for the three together. Then
// the building for 2,000 to 128,000 controls on one band, as an item grid of many rows and
// digit boxes asks for, and their freeing, with their form or by their band as the printing form
// frees them: the time per control of each stays flat when adding or freeing a control costs the
// same whatever the count.
#include "BenchSupport.h"

#include "platform/graphics/FontSetup.h"
#include "platform/gui/Forms.h"
#include "platform/print/FakePrinterBackend.h"
#include "report/controls/QRShape.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// The report's own page machinery is the run's; here the band goes straight onto one page.
class BenchReport : public TRororAvu {
public:
    using TRororAvu::TRororAvu;
    void Begin(TQRPrinter* device)
    {
        FQRPrinter = device;
        FAvailable = false;
        SetUnits(TQRUnit::Native);
        device->BeginDoc();
        device->NewPage();
        FPagecount = 1;
        FCurrentY = QRRound(Page()->TopMargin());
        FCurrentX = QRRound(Page()->LeftMargin());
        PrepareComponents();
    }
    void End()
    {
        UnprepareComponents();
        FQRPrinter->EndDoc();
        SetUnits(TQRUnit::MM);
        FAvailable = true;
        FQRPrinter = nullptr;
    }
    int AvailableSpace() override { return 100000; }
};

struct Timings {
    double build = 0, zoom = 0, print = 0;
};

Timings runOnce()
{
    Timings t;
    TForm form(nullptr);
    auto start = std::chrono::steady_clock::now();
    auto* report = new BenchReport(&form);
    report->SetParent(&form);
    report->SetUnits(TQRUnit::MM);
    report->SetZoom(300);
    report->Page()->SetPaperSize(TQRPaperSize::A4);
    TQRBand* title = report->CreateBand(rbTitle);
    title->Size()->SetValue(TQRBandValue::Length, 270);
    for (int i = 0; i < 500; ++i) {
        auto* shape = new TQRShape(&form);
        shape->SetParent(title);
        TQRPrintableSize* size = shape->Size();
        size->SetValue(TQRSizeValue::Left, 5 + (i % 20) * 9.5);
        size->SetValue(TQRSizeValue::Top, 5 + (i / 20) * 10.5);
        size->SetValue(TQRSizeValue::Width, 9);
        size->SetValue(TQRSizeValue::Height, 10);
        shape->Frame()->SetDrawTop(true);
        shape->Frame()->SetDrawBottom(true);
        shape->Frame()->SetDrawLeft(true);
        shape->Frame()->SetDrawRight(true);
    }
    t.build = msSince(start);
    start = std::chrono::steady_clock::now();
    report->SetZoom(100);
    report->SetZoom(300);
    t.zoom = msSince(start);
    start = std::chrono::steady_clock::now();
    TQRPrinter device(report);
    report->Begin(&device);
    report->PrintBand(title);
    report->End();
    t.print = msSince(start);
    return t;
}

struct ManyTimings {
    double build = 0, free = 0;
};

// Who owns the shapes of buildMany and frees them: the form, freed with them (a form read from
// its description), or the band, whose DestroyComponents frees them before the form goes (the
// printing form).
enum class ShapeOwner { Form, Band };

// Milliseconds to make `count` shapes on one band of a report on a hidden form, and to free them.
ManyTimings buildMany(int count, ShapeOwner owner)
{
    ManyTimings t;
    auto* form = new TForm(nullptr);
    auto* report = new BenchReport(form);
    report->SetParent(form);
    report->SetUnits(TQRUnit::MM);
    TQRBand* title = report->CreateBand(rbTitle);
    title->Size()->SetValue(TQRBandValue::Length, 270);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        auto* shape = new TQRShape(owner == ShapeOwner::Form ? static_cast<TComponent*>(form) : title);
        shape->SetParent(title);
        shape->Size()->SetValue(TQRSizeValue::Left, 5 + (i % 20) * 9.5);
        shape->Size()->SetValue(TQRSizeValue::Top, 5 + (i / 20) % 25 * 10.5);
    }
    t.build = msSince(start);
    start = std::chrono::steady_clock::now();
    if (owner == ShapeOwner::Band)
        title->DestroyComponents();
    delete form;
    t.free = msSince(start);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv, [] {
        SetPrinterBackendFactory([] { return std::make_unique<TFakePrinterBackend>(); });
    });
    runOnce();  // warm caches
    Timings best{1e9, 1e9, 1e9};
    double bestTotal = 1e9;
    for (int i = 0; i < 5; ++i) {
        const Timings t = runOnce();
        if (t.build + t.zoom + t.print < bestTotal) {
            bestTotal = t.build + t.zoom + t.print;
            best = t;
        }
    }
    std::printf("500 framed controls at zoom 300: build and place %.2f ms, zoom change %.2f ms, print the band %.2f ms; "
                "together %.2f ms (target under 5 ms: %s)\n",
                best.build, best.zoom, best.print, bestTotal, bestTotal < 5 ? "met" : "missed");
    for (const int count : {2000, 8000, 32000, 128000}) {
        const ManyTimings byForm = buildMany(count, ShapeOwner::Form);
        const ManyTimings byBand = buildMany(count, ShapeOwner::Band);
        std::printf("%d controls on one band: build %.0f ms, %.2f us a control; freed with their form %.0f ms, "
                    "%.2f us a control; freed by their band %.0f ms, %.2f us a control\n",
                    count, byForm.build, byForm.build * 1000 / count, byForm.free, byForm.free * 1000 / count,
                    byBand.free, byBand.free * 1000 / count);
    }
    return 0;
}
