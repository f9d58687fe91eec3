/*
 * Sets up and tears down the engine's process-wide state and lends out one shared output device.
 * An atomic flag pairs the two: a start when already started, or a stop when not, returns false
 * and changes nothing. Start derives the default unit from the locale it has just read; stop frees
 * the shared device before the filter registry. The device is built on demand, whatever the flag
 * says.
 */
#include "report/core/QREngine.h"

#include "report/core/QRExportServices.h"
#include "report/core/QRUnits.h"
#include "report/core/RororAvu.h"
#include "report/device/QRExportFilter.h"
#include "report/device/QRPreviewInterface.h"

#include "platform/gui/Screen.h"

#include <atomic>
#include <memory>

TQRDesignPaint QRDesignPaint;
LCID QRSystemLocale = 0;
bool QRLocaleUsesInches = false;

namespace {

std::atomic<bool> started{false};

// The shared device and the report it was made for.
struct SharedDevice {
    // Declared before the device, which is built on this report, so that destruction in reverse
    // order ends the device first.
    std::unique_ptr<TRororAvu> report;
    std::unique_ptr<TQRPrinter> device;
};

SharedDevice& shared()
{
    static SharedDevice device;
    return device;
}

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

bool QRStartEngineCore()
{
    if (started.exchange(true))
        return false;
    // True colour answers -1, which counts as many colours.
    const int colors = Screen()->NumColors();
    // Exactly 256 colours still take the low set; 257 or -1 take the high one.
    if (colors > 256 || colors < 0)
        SetQRHiColor();
    else
        SetQRLoColor();
    QRSystemLocale = GetSystemDefaultLCID();
    QRLocaleUsesInches = SystemLocaleUsesInches();
    SetQRDefaultUnits(QRLocaleUsesInches ? TQRUnit::Inches : TQRUnit::MM);
    GlobalXMLPreviewInterface = QRExportServices().XMLStandardPreviewInterface;
    delete QRExportFilterLibrary;
    QRExportFilterLibrary = new TQRExportFilterLibrary;
    return true;
}

bool QRStopEngineCore()
{
    if (!started.exchange(false))
        return false;
    FreeSharedQRPrinter();
    delete QRExportFilterLibrary;
    QRExportFilterLibrary = nullptr;
    FreeHyperlinkSources();
    GlobalXMLPreviewInterface = TQRXMLPreviewInterfaceClass();
    return true;
}

bool QREngineStarted()
{
    return started;
}

TQRPrinter* MakeQRPrinter()
{
    SharedDevice& device = shared();
    // Once FreeSharedQRPrinter has emptied both pointers, the next call builds a fresh pair. The
    // caller must not delete the result, which stays owned here.
    if (!device.device) {
        device.report = std::make_unique<TRororAvu>();
        device.device = std::make_unique<TQRPrinter>(device.report.get());
    }
    return device.device.get();
}

void FreeSharedQRPrinter()
{
    SharedDevice& device = shared();
    device.device.reset();
    device.report.reset();
}
