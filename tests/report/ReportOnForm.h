// A report on a hidden form that owns it and its bands, as the printing form holds its report,
// in millimetres and without a printer; with helpers to add named bands and controls.
#pragma once

#include "FakePrinters.h"
#include "TestReport.h"

#include "platform/gui/Forms.h"

#include <algorithm>
#include <string>
#include <vector>

template <class R = TestReport>
struct ReportOnForm {
    // New pages in millimetres on A4, whatever the machine's locale says.
    struct Metric {
        Metric() { SetQRDefaultUnits(TQRUnit::MM); }
    } metric;
    ScopedFakePrinters none;
    TForm form{nullptr};
    R* report;

    ReportOnForm() : report(new R(&form))
    {
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
    }
    // A band of the type on the report, renamed when a name is given, and its height in
    // millimetres when one is given.
    TQRBand* addBand(TQRBandType type, const char* name = nullptr, Extended heightMM = -1)
    {
        TQRBand* b = report->CreateBand(type);
        if (name)
            b->SetName(QString::fromLatin1(name));
        if (heightMM >= 0)
            b->Size()->SetValue(TQRBandValue::Length, heightMM);
        return b;
    }
    // A component of the class owned by `owner` (the form by default), named and placed on
    // `parent` (the report by default).
    template <class T>
    T* make(const char* name, TComponent* owner = nullptr, TWinControl* parent = nullptr)
    {
        T* c = new T(owner ? owner : &form);
        if (name)
            c->SetName(QString::fromLatin1(name));
        c->SetParent(parent ? parent : report);
        return c;
    }
};

// The names of the report's bands in list order.
inline std::vector<std::string> BandNames(const TCustomRororAvu* report)
{
    std::vector<std::string> names;
    for (const TQRCustomBand* band : report->BandList())
        names.push_back(band->Name().toStdString());
    return names;
}

// True when the report lists the band.
inline bool ListsBand(const TCustomRororAvu* report, const TQRCustomBand* band)
{
    const auto& list = report->BandList();
    return std::find(list.begin(), list.end(), band) != list.end();
}
