// The class library's printer object: the installed printers, the current one's capabilities
// and settings, and the print job. It talks to a print system through TPrinterBackend.
#pragma once

#include "DeviceMode.h"
#include "PrinterBackend.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <functional>
#include <memory>

class TCanvas;

// A print job could not be started or a call came in the wrong state.
class EPrinter : public Exception {
public:
    using Exception::Exception;
};

// What the user is told when printing finds no printer installed.
UnicodeString NoPrinterMessage();

// Orientation of the paper.
enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter : public TObject {
public:
    // A printer object over the print system in use (the Qt one unless a test chose another).
    TPrinter();
    // A printer object over the given print system.
    explicit TPrinter(std::unique_ptr<TPrinterBackend> backend);
    ~TPrinter() override;
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Names of the installed printers (empty when none is installed, a normal state).
    const TStringList& Printers() const { return printers_; }
    // Reads the installed printers again and returns to the default one.
    void Refresh();
    // Index of the current printer in Printers(), -1 when there is none.
    int PrinterIndex() const { return index_; }
    // Makes a printer current (-1 the default) with its driver's default settings.
    void SetPrinterIndex(int index);
    // True when at least one printer is installed.
    bool HasPrinters() const { return printers_.Count() > 0; }

    // Horizontal and vertical dots per inch.
    int LogPixelsX() const;
    int LogPixelsY() const;
    // Unprintable left and top margins, in device pixels.
    int PhysicalOffsetX() const;
    int PhysicalOffsetY() const;
    // Size of the whole sheet in device pixels.
    int PhysicalWidth() const;
    int PhysicalHeight() const;
    // Size of the printable area in device pixels.
    int PageWidth() const;
    int PageHeight() const;
    // Paper codes the printer offers; false when it does not say (or there is no printer).
    bool PaperCodes(std::vector<int>* codes) const;
    // The current printer's settings (dmFields 0 without a printer).
    TDeviceMode GetDeviceMode() const;
    // Takes settings for the next job.
    void SetDeviceMode(const TDeviceMode& mode);
    // Number of copies.
    int Copies() const;
    void SetCopies(int copies);
    // Paper orientation.
    TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation value);

    // Title of the next job, as the print queue shows it.
    UnicodeString Title;
    // Starts a job on the current printer; raises EPrinter (saying so) when no printer is
    // installed or the job cannot start.
    void BeginDoc();
    // Starts the next page.
    void NewPage();
    // Ends the job and sends it to the printer.
    void EndDoc();
    // Cancels the job.
    void Abort();
    // True while a job is open.
    bool Printing() const { return printing_; }
    // True when the last job was cancelled.
    bool Aborted() const { return aborted_; }
    // Number of the current page of the job (1 for the first).
    int PageNumber() const { return pageNumber_; }

    // The painter of the current page while printing, else nullptr.
    QPainter* Painter() const;
    // The canvas of the current page, its origin at the printable area, at the printer's pixels
    // per inch; nullptr when no job is open.
    TCanvas* Canvas();
    // The print system in use.
    TPrinterBackend* Backend() const { return backend_.get(); }

private:
    void checkPrinting(const char* what) const;

    std::unique_ptr<TPrinterBackend> backend_;
    TStringList printers_;
    int index_ = -1;
    bool printing_ = false;
    bool aborted_ = false;
    int pageNumber_ = 0;
    std::unique_ptr<TCanvas> canvas_;
};

// Makes the print system of printer objects made from now on with the default constructor
// (an empty function: the Qt/CUPS one). Tests put a fake in its place.
void SetPrinterBackendFactory(std::function<std::unique_ptr<TPrinterBackend>()> factory);

// The application's shared printer object, made on first use.
TPrinter* Printer();
// Replaces the shared printer object (the old one is freed); returns the new one.
TPrinter* SetPrinter(TPrinter* printer);
