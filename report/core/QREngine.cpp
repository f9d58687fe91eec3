#include "report/core/QREngine.h"

#include "report/core/QRExportFilter.h"
#include "report/core/QRExportServices.h"
#include "report/core/QRFormClasses.h"
#include "report/core/QRUnits.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRPreviewInterface.h"
#include "report/preview/QRStandardPreview.h"

#include "platform/gui/ClassRegistry.h"
#include "platform/gui/Screen.h"

#include <atomic>

TQRDesignPaint QRDesignPaint;
LCID QRSystemLocale = 0;
bool QRLocaleUsesInches = false;

namespace {
std::atomic<bool> started{false};
}

namespace {

// The two paint sets: for screens with many colours, and for 256 colours or fewer.
const TQRDesignPaint hiColorPaint{psSolid, psSolid, 0xF9F9F9, 0xF0F0F0, QStringLiteral("Small Fonts"), 6, 0x707070,
                                  psDot,   0xFF8080, psDot,  0x606060};
const TQRDesignPaint loColorPaint{psDot,  psSolid, 0xC0C0C0, 0xC0C0C0, QStringLiteral("Small Fonts"), 6, 0xC0C0C0,
                                  psDash, 0x808080, psSolid, 0x808080};

} // namespace

void SetQRHiColor()
{
    QRDesignPaint = hiColorPaint;
}

void SetQRLoColor()
{
    QRDesignPaint = loColorPaint;
}

void QRStartEngine()
{
    if (started.exchange(true))
        return;
    // True colour answers -1, which counts as many colours.
    const int colors = Screen()->NumColors();
    if (colors > 256 || colors < 0)
        SetQRHiColor();
    else
        SetQRLoColor();
    QRSystemLocale = GetSystemDefaultLCID();
    QRLocaleUsesInches = SystemLocaleUsesInches();
    SetQRDefaultUnits(QRLocaleUsesInches ? TQRUnit::Inches : TQRUnit::MM);
    RegisterStandardPreviewWindow();
    RegisterPreviewClass(StandardPreviewInterfaceClass());
    GlobalXMLPreviewInterface = QRExportServices().XMLStandardPreviewInterface;
    delete QRExportFilterLibrary;
    QRExportFilterLibrary = new TQRExportFilterLibrary;
    // Built when a form first names a report class: the main window's description names none.
    ClassRegistry::RegisterOnDemand(RegisterReportFormClasses);
}

void QRStopEngine()
{
    if (!started.exchange(false))
        return;
    FreeSharedQRPrinter();
    delete QRExportFilterLibrary;
    QRExportFilterLibrary = nullptr;
    FreeHyperlinkSources();
    RegisterPreviewClass(TQRPreviewInterfaceClass());
    GlobalXMLPreviewInterface = TQRXMLPreviewInterfaceClass();
}

bool QREngineStarted()
{
    return started;
}
