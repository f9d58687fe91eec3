// A print system with printers chosen by a test: resolution, unprintable offsets, paper list and
// settings; it records the jobs it is given and draws pages into pictures.
#pragma once

#include "PrinterBackend.h"

#include <QPicture>

#include <memory>

class TFakePrinterBackend : public TPrinterBackend {
public:
    // One printer.
    struct Printer {
        UnicodeString name;
        int dpiX = 600;
        int dpiY = 600;
        // Unprintable left and top margins, in device pixels.
        QPoint offset{100, 100};
        // Unprintable right and bottom margins, in device pixels.
        QPoint endMargin{100, 100};
        // Paper codes offered; `paperListKnown` false stands for a driver that does not say.
        std::vector<int> papers{DMPAPER_LETTER, DMPAPER_A3, DMPAPER_A4, DMPAPER_A5, DMPAPER_B4, DMPAPER_B5};
        bool paperListKnown = true;
        // The driver's defaults.
        TDeviceMode defaults;
        // Fields the driver supports (dmFields of its settings).
        DWORD fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                       DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_COLLATE;
    };
    // What happened to one job.
    struct Job {
        UnicodeString title;
        UnicodeString printer;
        TDeviceMode mode;
        int pages = 0;
        bool ended = false;
        bool aborted = false;
        std::vector<std::shared_ptr<QPicture>> pictures;
    };

    // A backend with the given printers; `defaultIndex` -1 for none.
    explicit TFakePrinterBackend(std::vector<Printer> printers = {}, int defaultIndex = 0);
    ~TFakePrinterBackend() override;

    void Refresh() override {}
    QStringList PrinterNames() const override;
    int DefaultIndex() const override { return printers_.empty() ? -1 : default_; }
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

    // The jobs begun so far.
    const std::vector<Job>& Jobs() const { return jobs_; }
    // Makes the next BeginDoc fail (a printer that is off line).
    bool FailNextJob = false;

private:
    void openPage();
    void closePage();

    std::vector<Printer> printers_;
    int default_;
    int current_ = -1;
    TDeviceMode mode_;
    std::vector<Job> jobs_;
    std::unique_ptr<QPainter> painter_;
};
