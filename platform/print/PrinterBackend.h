// What the printer object needs of a print system: the installed printers, the capabilities and
// settings of the selected one, and the job. The Qt/CUPS backend serves the program; a fake with
// chosen printers serves tests.
#pragma once

#include "DeviceMode.h"

#include <QPoint>
#include <QSize>
#include <QStringList>

#include <vector>

class QPaintDevice;
class QPainter;

class TPrinterBackend {
public:
    virtual ~TPrinterBackend() = default;
    // Reads the list of installed printers again.
    virtual void Refresh() = 0;
    // Names of the installed printers.
    virtual QStringList PrinterNames() const = 0;
    // Index of the system's default printer, or -1 (no printer, or no default).
    virtual int DefaultIndex() const = 0;
    // Makes a printer current with its driver's default settings; false for a bad index.
    virtual bool Select(int index) = 0;

    // Capabilities of the current printer, in device pixels.
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
    // Size of the whole sheet.
    virtual QSize PhysicalSize() const = 0;
    // Corner of the printable area on the sheet.
    virtual QPoint PhysicalOffset() const = 0;
    // Size of the printable area.
    virtual QSize PrintableSize() const = 0;
    // Paper codes the printer offers; false when it does not say.
    virtual bool PaperCodes(std::vector<int>* codes) const = 0;
    // The current settings.
    virtual TDeviceMode DeviceMode() const = 0;
    // Takes the members of `mode` named by its dmFields as the settings of the next job.
    virtual void SetDeviceMode(const TDeviceMode& mode) = 0;

    // Starts a job and opens its first page; false with *error set when it cannot.
    virtual bool BeginDoc(const UnicodeString& title, UnicodeString* error) = 0;
    // Ends the current page and opens the next.
    virtual bool NewPage() = 0;
    // Ends the job, sending it to the printer.
    virtual void EndDoc() = 0;
    // Cancels the job.
    virtual void Abort() = 0;
    // The painter drawing the current page while a job runs, else nullptr.
    virtual QPainter* Painter() const = 0;
};

// The backend over Qt's print support (CUPS on Linux).
class TQtPrinterBackend : public TPrinterBackend {
public:
    TQtPrinterBackend();
    ~TQtPrinterBackend() override;
    void Refresh() override;
    QStringList PrinterNames() const override { return names_; }
    int DefaultIndex() const override { return default_; }
    bool Select(int index) override;
    int DpiX() const override;
    int DpiY() const override;
    QSize PhysicalSize() const override;
    QPoint PhysicalOffset() const override;
    QSize PrintableSize() const override;
    bool PaperCodes(std::vector<int>* codes) const override;
    TDeviceMode DeviceMode() const override;
    void SetDeviceMode(const TDeviceMode& mode) override;
    bool BeginDoc(const UnicodeString& title, UnicodeString* error) override;
    bool NewPage() override;
    void EndDoc() override;
    void Abort() override;
    QPainter* Painter() const override;

private:
    struct State;
    State* d;
    QStringList names_;
    int default_ = -1;
};

// CUPS job options for settings Qt has no property for ("media-source", "print-quality",
// "print-color-mode" ...), as name/value pairs.
QStringList CupsOptionsForDeviceMode(const TDeviceMode& mode);
