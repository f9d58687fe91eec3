// Fake printers for the report tests: every printer object made while one of these lives talks
// to a fake print system with the chosen printers, the shared one included.
#pragma once

#include "platform/print/FakePrinterBackend.h"
#include "platform/print/Printers.h"

class ScopedFakePrinters {
public:
    // No printer at all: the state of a machine without print queues.
    ScopedFakePrinters() : ScopedFakePrinters(std::vector<TFakePrinterBackend::Printer>{}) {}
    explicit ScopedFakePrinters(std::vector<TFakePrinterBackend::Printer> printers, int defaultIndex = 0)
    {
        SetPrinterBackendFactory([printers, defaultIndex] {
            return std::make_unique<TFakePrinterBackend>(printers, defaultIndex);
        });
        SetPrinter(nullptr);
    }
    ~ScopedFakePrinters()
    {
        SetPrinterBackendFactory(nullptr);
        SetPrinter(nullptr);
    }
    ScopedFakePrinters(const ScopedFakePrinters&) = delete;
    ScopedFakePrinters& operator=(const ScopedFakePrinters&) = delete;

    // The fake behind a printer object.
    static TFakePrinterBackend* Of(TPrinter* printer) { return dynamic_cast<TFakePrinterBackend*>(printer->Backend()); }
};

// An office printer at 600 dpi with 5 mm unprintable margins on A4.
inline TFakePrinterBackend::Printer OfficePrinter(int dpi = 600)
{
    TFakePrinterBackend::Printer p;
    p.name = QStringLiteral("Office");
    p.dpiX = dpi;
    p.dpiY = dpi;
    p.offset = QPoint(118 * dpi / 600, 118 * dpi / 600);
    p.defaults.dmPaperSize = DMPAPER_A4;
    return p;
}
