// The report's output device. For now it carries the printer and its settings: which printer is
// used, and the values handed through to the settings object.
#pragma once

#include "QRPrinterSettings.h"

#include <memory>

class TCanvas;
class TMetafile;
class TMetafileCanvas;
class TQRPageList;
class TQRStream;
class TStream;

// A call to the output device in the wrong state.
class EQRError : public Exception {
public:
    using Exception::Exception;
};

// Where a run stands on its device.
enum TQRPrinterStatus { mpReady, mpBusy, mpFinished };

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

    // A run into stored pages: one metafile per page, appended to the page list as it ends.
    // Opens the run; raises EQRError "QRPrinter not ready" unless the device is ready.
    void BeginDoc();
    // Ends the open page (storing it) and opens the next; raises EQRError outside a run.
    void NewPage();
    // Stores the open page and rewrites the page file header with the final count.
    void EndDoc();
    // Stops the run: the open page is stored and the header gets the true count all the same.
    void AbortDoc();
    // Drops the pages and returns to ready.
    void Cleanup();
    // The canvas of the open page (nullptr when none is open).
    TCanvas* GetCanvas() const;
    TQRPrinterStatus Status() const { return FStatus; }
    // Pages begun in the run (the open one included) or loaded.
    int PageCount() const { return FPageCount; }
    // A copy of stored page n while busy or finished, else nullptr.
    std::unique_ptr<TMetafile> GetPage(int n);
    bool GetCompression() const;
    void SetCompression(bool value);
    // The stored page list (owned).
    TQRPageList* PageList() const { return FPageList.get(); }
    // Writes the stored pages to a page file once the run is finished.
    void Save(const UnicodeString& fileName);
    // Reads a page file in place of the pages held; raises EQRPageFileError for a bad file.
    void Load(const UnicodeString& fileName);
    void LoadFromStream(TStream* stream);
    // Lengths in tenths of a millimetre as device pixels (96 per inch for stored pages).
    int XSize(Extended value) const;
    int YSize(Extended value) const;

private:
    void endPage();
    void loaded();
    void recognisePaper(const TMetafile& firstPage);
    std::unique_ptr<TQRPageList> FPageList;
    std::unique_ptr<TQRStream> aStream;
    std::unique_ptr<TMetafile> FMetafile;
    std::unique_ptr<TMetafileCanvas> FMetafileCanvas;
    TQRPrinterStatus FStatus = mpReady;
    int FPageCount = 0;
    int FPageNumber = 0;
    std::unique_ptr<TPrinter> ownPrinter_;
    std::unique_ptr<TPrinterSettings> ownSettings_;  // what aPrinterSettings points to
    TObject* FParentReport;
    bool FPrinterOK = false;
    UnicodeString FTitle;
};
