// A report in millimetres with one title band, run on stored pages (96 per inch) or on a fake
// printer of other dots per inch without unprintable margins; once started, its first page is
// open and, when asked, the device's drawing calls go to `canvas`. Tests derive from it to size
// the band, add their own controls and turn on the canvas's details.
#pragma once

#include "FakePrinters.h"
#include "RecordingCanvas.h"
#include "TestReport.h"

#include "platform/gui/Forms.h"
#include "report/device/QRPrinter.h"

#include <memory>
#include <vector>

struct ReportOnDevice {
    // New pages in millimetres on A4, whatever the machine's locale says.
    struct Metric {
        Metric() { SetQRDefaultUnits(TQRUnit::MM); }
    } metric;
    ScopedFakePrinters printers;
    TForm form{nullptr};
    TestReport* report;
    TQRBand* band;
    RecordingCanvas canvas;
    int dpi;
    bool started = false;

    // No printer for stored pages; else the office printer at `dpi` with its margins taken away,
    // so that positions are the native units times dpi / 254.
    static std::vector<TFakePrinterBackend::Printer> printersFor(int dpi)
    {
        if (dpi == 96)
            return {};
        TFakePrinterBackend::Printer p = OfficePrinter(dpi);
        p.offset = QPoint(0, 0);
        return {p};
    }
    // The report at the zoom in percent, its title band at the height new bands get.
    explicit ReportOnDevice(int dpi = 96, int zoom = 100)
        : printers(printersFor(dpi)), report(new TestReport(&form)), dpi(dpi)
    {
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        report->SetZoom(zoom);
        band = report->CreateBand(rbTitle);
    }
    ~ReportOnDevice()
    {
        canvas.Release();
        if (started)
            report->EndRun();
    }

    // A control of class C owned by the form on the band, named when a name is given; not placed.
    template <class C>
    C* Make(const char* name = nullptr)
    {
        auto* c = new C(&form);
        if (name)
            c->SetName(QString::fromLatin1(name));
        c->SetParent(band);
        return c;
    }
    // Places the control at left, top, width and height in millimetres.
    template <class C>
    static C* Place(C* c, Extended left, Extended top, Extended width, Extended height)
    {
        c->Size()->SetValue(TQRSizeValue::Left, left);
        c->Size()->SetValue(TQRSizeValue::Top, top);
        c->Size()->SetValue(TQRSizeValue::Width, width);
        c->Size()->SetValue(TQRSizeValue::Height, height);
        return c;
    }
    // A control of class C on the band at left, top, width and height in millimetres.
    template <class C>
    C* Add(Extended left, Extended top, Extended width, Extended height)
    {
        return Place(Make<C>(), left, top, width, height);
    }
    // Begins the run on the device and opens the first page; `record` sends its drawing to `canvas`.
    void Start(bool record = true)
    {
        auto device = std::make_unique<TQRPrinter>(report);
        if (dpi != 96)
            device->SetDestination(qrdPrinter);
        report->BeginRun(std::move(device));
        started = true;
        report->OpenFirstPage();
        if (record)
            canvas.Watch(report->QRPrinter()->GetCanvas());
    }
};
