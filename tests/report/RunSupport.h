// A real report on a form for run tests: bands that log when they print, the report's events
// logged in order, and a data set made of records in memory.
#pragma once

#include "FakePrinters.h"
#include "RecordingCanvas.h"

#include "platform/gui/Forms.h"
#include "report/core/QRController.h"
#include "report/core/RororAvu.h"
#include "report/expr/QRDataSet.h"

#include <string>
#include <vector>

// A control that logs, when its band prints it, the band's name with the page and the position
// (native units) it prints at.
class PositionLogger : public TQRPrintable {
public:
    PositionLogger(TComponent* owner, std::vector<std::string>* log, std::string name)
        : TQRPrintable(owner), log_(log), name_(std::move(name))
    {
    }
    void Print(int, int OfsY) override
    {
        TCustomRororAvu* r = ParentReport();
        log_->push_back(name_ + " p" + std::to_string(r->PageCount()) + " y" + std::to_string(OfsY) +
                        (r->Page()->Columns() > 1 ? " c" + std::to_string(r->CurrentColumn()) : ""));
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// A report on a hidden form whose bands and events write into one log.
struct LoggedReport {
    ScopedFakePrinters none;
    TForm form{nullptr};
    TRororAvu* report;
    std::vector<std::string> log;

    LoggedReport() : report(new TRororAvu(&form))
    {
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        report->ShowProgress = false;
        report->BeforePrint = [this](TCustomRororAvu*, bool&) { log.push_back("BeforePrint"); };
        report->OnStartPage = [this](TCustomRororAvu* r) { log.push_back("StartPage " + std::to_string(r->PageCount())); };
        report->OnEndPage = [this](TCustomRororAvu* r) { log.push_back("EndPage " + std::to_string(r->PageCount())); };
    }
    // A band of the type, named, of the height in millimetres, that logs its prints with the
    // page and the position (native units) it printed at.
    TQRCustomBand* band(TQRBandType type, const char* name, Extended heightMM)
    {
        TQRBand* b = report->CreateBand(type);
        return logged(b, name, heightMM);
    }
    TQRCustomBand* logged(TQRCustomBand* b, const char* name, Extended heightMM)
    {
        b->SetName(QString::fromLatin1(name));
        b->Size()->SetValue(TQRBandValue::Length, heightMM);
        auto* logger = new PositionLogger(&form, &log, name);
        logger->SetParent(b);
        return b;
    }
};

// Records in memory with one text column G and the record's number N.
inline std::unique_ptr<TQRMemDataSet> GroupData(const std::vector<const char*>& groups, const char* name = "DS")
{
    auto data = std::make_unique<TQRMemDataSet>(QString::fromLatin1(name));
    data->AddField(QStringLiteral("G"), fcWideString);
    data->AddField(QStringLiteral("N"), fcInteger);
    int n = 0;
    for (const char* g : groups)
        data->AppendRecord({QString::fromLatin1(g), ++n});
    return data;
}
