// The engine's start and stop, declared in report/core/QREngine.h where the program and the tests
// find them. They sit in the engine's top folder because the start reaches every folder: it
// starts the lower folders, then lends them the makers they use of the upper ones, makes the
// standard preview window the one in use and leaves the report classes to the class registry.
#include "report/core/QREngine.h"

#include "report/controls/QRImage.h"
#include "report/controls/QRShape.h"
#include "report/core/QRExportServices.h"
#include "report/device/QREngineServices.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRPrintDialogs.h"
#include "report/preview/QRProgress.h"
#include "report/preview/QRStandardPreview.h"
#include "report/tools/QRReportClasses.h"

#include "platform/gui/ClassRegistry.h"

namespace {

TQREngineServices lentServices()
{
    TQREngineServices services;
    services.CreateProgressForm = [](TQRPrinter* device) { return QRCreateProgressForm(device); };
    services.RunPrintDialog = [](TQRPrintDialogChoice& choice) { return QRRunPrintDialog(choice); };
    services.CreateShape = [](TComponent* owner) -> std::unique_ptr<TControl> {
        return std::make_unique<TQRShape>(owner);
    };
    services.CreatePicture = [](TGraphic* picture) -> std::unique_ptr<TControl> {
        auto image = std::make_unique<TQRImage>();
        image->SetBounds(image->Left(), image->Top(), picture->Width(), picture->Height());
        image->Picture()->Assign(picture);
        return image;
    };
    services.PDFDocumentFilter = [] { return QRExportServices().PDFDocumentFilter; };
    return services;
}

} // namespace

void QRStartEngine()
{
    if (!QRStartEngineCore())
        return;
    RegisterEngineServices(lentServices());
    RegisterStandardPreviewWindow();
    RegisterPreviewClass(StandardPreviewInterfaceClass());
    // Built when a form first names a report class: the main window's description names none.
    ClassRegistry::RegisterOnDemand(RegisterReportFormClasses);
}

void QRStopEngine()
{
    if (!QRStopEngineCore())
        return;
    RegisterPreviewClass(TQRPreviewInterfaceClass());
}
