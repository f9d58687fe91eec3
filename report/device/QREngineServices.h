// What the engine's lower folders use of the folders above them. The output device and the
// report's core sit below the report controls, the preview windows and the export filters, yet a
// run shows a progress window, a report's printer set-up shows the print dialog, a run hands
// filters shapes and pictures that are report controls, and the device writes stored pages
// through the PDF filter. The engine's start (QRStartEngine) lends
// the ways to make them here, as report/export lends its classes through
// report/core/QRExportServices.h; until then each is empty.
#pragma once

#include "report/device/QRExportFilter.h"

#include "platform/print/DeviceMode.h"
#include "platform/print/PrintDialogs.h"

#include <functional>
#include <memory>

class TComponent;
class TControl;
class TForm;
class TGraphic;
class TQRPrinter;

// What a report's print dialog is offered and, once the user accepts it, what was chosen: a
// value record, so that the report's core needs no window. Orientation, bin, paper, duplex,
// quality and colour are the printer's DMORIENT_..., DMBIN_..., DMPAPER_..., DMDUP_..., DMRES_...
// and DMCOLOR_... codes.
struct TQRPrintDialogChoice {
    // The page range offered (MaxPage 0: none) and, with PrintRange prPageNums, chosen.
    int MinPage = 0;
    int MaxPage = 0;
    int FromPage = 0;
    int ToPage = 0;
    TPrintRange PrintRange = prAllPages;
    // Offered and chosen.
    short Orientation = DMORIENT_PORTRAIT;
    int Copies = 1;
    // Chosen.
    int Collate = 0;
    int OutputBin = 0;
    int DuplexCode = 0;
    bool Duplex = false;
    int PrintQuality = 0;
    int ColorOption = 0;
    int PaperSize = 0;
};

// The makers the upper folders lend.
struct TQREngineServices {
    // Makes the progress window of a device's run, not yet shown (report/preview).
    std::function<std::unique_ptr<TForm>(TQRPrinter* device)> CreateProgressForm;
    // Shows the print dialog with what `choice` offers; true, `choice` then holding the user's
    // choice and the chosen printer the application's, when the user accepts it (report/preview).
    std::function<bool(TQRPrintDialogChoice& choice)> RunPrintDialog;
    // Makes a shape control owned by `owner` (report/controls); it implements IQRShapeControl
    // (report/core/QRShapeControl.h).
    std::function<std::unique_ptr<TControl>(TComponent* owner)> CreateShape;
    // Makes a picture control holding a copy of the picture, at the picture's size
    // (report/controls).
    std::function<std::unique_ptr<TControl>(TGraphic* picture)> CreatePicture;
    // The PDF document filter class report/export registered (empty when it did not).
    std::function<TQRExportFilterClass()> PDFDocumentFilter;
};

// Lends the makers (the engine's start).
void RegisterEngineServices(const TQREngineServices& services);
// The makers lent so far.
const TQREngineServices& QREngineServices();
