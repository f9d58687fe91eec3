// A web page report for the web-form tests: a millimetre report on a form, with no printer
// installed, whose one title band holds the controls a test places; and its web-form export.
#pragma once

#include "tests/report/FakePrinters.h"

#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "report/export/html/QRHTMLDocumentFilter.h"

#include "platform/gui/Forms.h"

namespace exporttest {

struct WebFormReport {
    ScopedFakePrinters none;
    TForm form{nullptr};
    TRororAvu* report = new TRororAvu(&form);
    TQRBand* band = nullptr;

    // The report with a title band `bandHeight` mm high.
    explicit WebFormReport(Extended bandHeight)
    {
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        report->ShowProgress = false;
        band = report->CreateBand(rbTitle);
        band->Size()->SetValue(TQRBandValue::Length, bandHeight);
    }
    // A control named `name` on `on` (the title band when null), its bounds in millimetres.
    template <class T>
    T* place(const char* name, Extended left, Extended top, Extended width, Extended height, TQRBand* on = nullptr)
    {
        auto* c = new T(&form);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(on ? on : band);
        c->Size()->SetValue(TQRSizeValue::Left, left);
        c->Size()->SetValue(TQRSizeValue::Top, top);
        c->Size()->SetValue(TQRSizeValue::Width, width);
        c->Size()->SetValue(TQRSizeValue::Height, height);
        return c;
    }
    // The report exported as a web form; the file is complete when this returns.
    void exportWeb(const QString& file)
    {
        TQRGHTMLDocumentFilter filter(file);
        report->ExportWebForm(&filter);
    }
};

} // namespace exporttest
