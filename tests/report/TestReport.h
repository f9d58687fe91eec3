// A report for tests whose page machinery is a small script: it starts a run on a stored-page
// device in native units, answers AvailableSpace from the page (or a value the test sets),
// and records every band printed and every break asked of it.
#pragma once

#include "report/core/QRBands.h"
#include "report/core/QRController.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include <memory>
#include <string>
#include <vector>

class TestReport : public TRororAvu {
public:
    explicit TestReport(TComponent* owner = nullptr) : TRororAvu(owner) {}
    ~TestReport() override
    {
        if (!FAvailable)
            EndRun();
        FQRPrinter = nullptr;  // the test's device is its own
    }

    // What happened, in order: "band <name>", "column", "page", "page headers".
    std::vector<std::string> log;
    // When set (0 or more), AvailableSpace answers it instead of the page's room.
    int space = -1;

    // Starts a run as the report's run does up to the first band: native units, a device of
    // stored pages (or the one given) begun, no page open yet.
    void BeginRun(std::unique_ptr<TQRPrinter> device = nullptr)
    {
        savedUnits_ = Units();
        device_ = device ? std::move(device) : std::make_unique<TQRPrinter>(this);
        FQRPrinter = device_.get();
        FQRPrinter->SetPaperSize(Page()->GetPaperSize());
        FQRPrinter->SetOrientation(Page()->Orientation());
        FAvailable = false;
        FCancelled = false;
        SetUnits(TQRUnit::Native);
        FQRPrinter->BeginDoc();
        FCurrentY = -1;
        FPagecount = 0;
        FCurrentColumn = Page()->Columns();
        FCurrentX = QRRound(Page()->LeftMargin());
        for (TQRCustomBand* band : BandList())
            band->SetParentReport(this);
        PrepareComponents();
    }
    // Opens the first page, as the first band printed would.
    void OpenFirstPage() { NewColumn(); }
    // Ends the run: the device keeps its pages.
    void EndRun()
    {
        UnprepareComponents();
        if (FQRPrinter && FQRPrinter->Status() == mpBusy)
            FQRPrinter->EndDoc();
        SetUnits(savedUnits_);
        FAvailable = true;
        SetBandValues();
    }
    // Hands the run's output to a filter as an export does (final pass off).
    void ExportTo(TQRExportFilter* filter)
    {
        FExportFilter = filter;
        FExporting = filter != nullptr;
        FFinalPass = filter == nullptr;
    }
    // The device of the run.
    TQRPrinter* Device() const { return device_.get(); }
    // Marks the run cancelled.
    void SetCancelled(bool value) { FCancelled = value; }

    void PrintBand(TQRCustomBand* Band) override
    {
        if (!Band)
            return;
        log.push_back("band " + Band->Name().toStdString());
        TRororAvu::PrintBand(Band);
    }
    int AvailableSpace() override
    {
        if (space >= 0)
            return space;
        if (FCurrentY == -1)
            return 0;
        return QRRound(Page()->Length() - Page()->BottomMargin() - FPageFooterSize - FCurrentY);
    }
    void NewColumn() override
    {
        log.push_back("column");
        if (FCurrentColumn >= Page()->Columns()) {
            FCurrentColumn = 1;
            FCurrentX = QRRound(Page()->LeftMargin());
            NewPage(false);
            return;
        }
        const int columns = Page()->Columns();
        const int step = (QRRound(Page()->Width() - (Page()->LeftMargin() + Page()->RightMargin())) -
                          QRRound(Page()->ColumnSpace()) * (columns - 1)) /
                         columns;
        FCurrentX += QRRound(Page()->ColumnSpace()) + step;
        FCurrentY = FColumnTopPosition;
        ++FCurrentColumn;
    }
    void NewPage(bool PrintHeaders) override
    {
        log.push_back(PrintHeaders ? "page headers" : "page");
        openPage(PrintHeaders);
    }

private:
    void openPage(bool)
    {
        ++FPagecount;
        FQRPrinter->NewPage();
        FCurrentY = QRRound(Page()->TopMargin());
        FColumnTopPosition = FCurrentY;
        FCurrentColumn = 1;
    }

    std::unique_ptr<TQRPrinter> device_;
    TQRUnit savedUnits_ = TQRUnit::MM;
};
