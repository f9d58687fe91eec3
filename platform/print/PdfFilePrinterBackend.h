// A print system with one printer that writes every job as a PDF file: Qt's PDF printer with the
// job's paper, orientation and resolution. Tests make it the default printer so that what the
// print road sends to a printer can be read back with PDF tools.
#pragma once

#include "PrinterBackend.h"

#include "platform/rtl/System.h"

class TPdfFilePrinterBackend : public TPrinterBackend {
public:
    // One printer named `printerName` whose jobs are written to `outputPath` (each job replaces
    // the file of the one before).
    explicit TPdfFilePrinterBackend(const UnicodeString& outputPath,
                                    const UnicodeString& printerName = QStringLiteral("PDF"));
    ~TPdfFilePrinterBackend() override;
    TPdfFilePrinterBackend(const TPdfFilePrinterBackend&) = delete;
    TPdfFilePrinterBackend& operator=(const TPdfFilePrinterBackend&) = delete;

    void Refresh() override {}
    QStringList PrinterNames() const override { return {name_}; }
    int DefaultIndex() const override { return 0; }
    bool Select(int index) override;
    int DpiX() const override;
    int DpiY() const override;
    QSize PhysicalSize() const override;
    QPoint PhysicalOffset() const override { return {}; }
    QSize PrintableSize() const override { return PhysicalSize(); }
    bool PaperCodes(std::vector<int>* codes) const override;
    TDeviceMode DeviceMode() const override;
    void SetDeviceMode(const TDeviceMode& mode) override;
    bool BeginDoc(const UnicodeString& title, UnicodeString* error) override;
    bool NewPage() override;
    void EndDoc() override;
    void Abort() override;
    QPainter* Painter() const override;

    // The file jobs are written to.
    UnicodeString OutputPath() const { return path_; }

private:
    struct State;
    State* d;
    UnicodeString path_;
    UnicodeString name_;
};
