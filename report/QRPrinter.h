// The report's output device. For now it carries the printer and its settings: which printer is
// used, and the values handed through to the settings object.
#pragma once

#include "QRPrinterSettings.h"

#include <memory>

class TQRPrinter : public TObject {
public:
    // A device for a report; `printer` is used when given (not owned), else an own printer object
    // over the system's print queues.
    explicit TQRPrinter(TObject* parentReport = nullptr, TPrinter* printer = nullptr);
    ~TQRPrinter() override;
    TQRPrinter(const TQRPrinter&) = delete;
    TQRPrinter& operator=(const TQRPrinter&) = delete;

    // The printer object.
    TPrinter* aPrinter = nullptr;
    // The device's settings (owned).
    TPrinterSettings* aPrinterSettings = nullptr;

    // True when at least one printer is installed.
    bool PrinterOK() const { return FPrinterOK; }
    // The installed printers' names.
    const TStringList& GetPrinters() const { return aPrinter->Printers(); }
    int GetPrinterIndex() const { return aPrinter->PrinterIndex(); }
    // Selects another printer, with its driver's defaults, and reads its settings again.
    void SetPrinterIndex(int value);

    TQRBin GetBin() const { return aPrinterSettings->GetOutputBin(); }
    void SetBin(TQRBin value) { aPrinterSettings->SetOutputBin(value); }
    int GetCopies() const { return aPrinterSettings->GetCopies(); }
    void SetCopies(int value) { aPrinterSettings->SetCopies(value); }
    bool GetDuplex() const { return aPrinterSettings->GetDuplex(); }
    void SetDuplex(bool value) { aPrinterSettings->SetDuplex(value); }
    TPrinterOrientation GetOrientation() const { return aPrinterSettings->GetOrientation(); }
    void SetOrientation(TPrinterOrientation value) { aPrinterSettings->SetOrientation(value); }
    TQRPaperSize GetPaperSize() const { return aPrinterSettings->GetPaperSize(); }
    void SetPaperSize(TQRPaperSize value) { aPrinterSettings->SetPaperSize(value); }
    int GetPaperWidth() const { return aPrinterSettings->GetPaperWidth(); }
    void SetPaperWidth(int value) { aPrinterSettings->SetPaperWidth(value); }
    int GetPaperLength() const { return aPrinterSettings->GetPaperLength(); }
    void SetPaperLength(int value) { aPrinterSettings->SetPaperLength(value); }
    // Job title.
    UnicodeString Title() const { return FTitle; }
    void SetTitle(const UnicodeString& value) { FTitle = value; }

private:
    std::unique_ptr<TPrinter> ownPrinter_;
    TObject* FParentReport;
    bool FPrinterOK = false;
    UnicodeString FTitle;
};
