// What the engine's lower folders use of the folders above them. The output device and the
// report's core sit below the report controls, the preview windows and the export filters, yet a
// run shows a progress window and hands filters shapes and pictures that are report controls, and
// the device writes stored pages through the PDF filter. The engine's start (QRStartEngine) lends
// the ways to make them here, as report/export lends its classes through
// report/core/QRExportServices.h; until then each is empty.
#pragma once

#include "report/device/QRExportFilter.h"

#include <functional>
#include <memory>

class TComponent;
class TControl;
class TForm;
class TGraphic;
class TQRPrinter;

// The makers the upper folders lend.
struct TQREngineServices {
    // Makes the progress window of a device's run, not yet shown (report/preview).
    std::function<std::unique_ptr<TForm>(TQRPrinter* device)> CreateProgressForm;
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
