/*
 * Switches the report engine's process-wide state on and off: design view colours, locale, default
 * units, preview classes and the export filter library. An atomic flag pairs the two calls, so a
 * repeated start does nothing until a stop has come between, and a stop without a start does
 * nothing either. Starting picks the design palette by the screen's colour depth; stopping frees
 * the shared objects and registers different preview classes in place of the standard ones.
 */
#include "QREngine.h"

#include "QRExportFilter.h"
#include "QRExportServices.h"
#include "QRPreviewInterface.h"
#include "QRPrinter.h"
#include "QRUnits.h"

#include "platform/gui/Screen.h"

#include <atomic>

TQRDesignPaint QRDesignPaint;
LCID QRSystemLocale = 0;
bool QRLocaleUsesInches = false;

namespace {
std::atomic<bool> started{false};
}

void SetQRHiColor()
{
    QRDesignPaint.RulerMinorStyle = psSolid;
    QRDesignPaint.RulerMajorStyle = psSolid;
    QRDesignPaint.RulerMinorColor = 0xF9F9F9;
    QRDesignPaint.RulerMajorColor = 0xF0F0F0;
    QRDesignPaint.RulerFontName = QStringLiteral("Small Fonts");
    QRDesignPaint.RulerFontSize = 6;
    QRDesignPaint.RulerFontColor = 0x707070;
    QRDesignPaint.MarginStyle = psDot;
    QRDesignPaint.MarginColor = 0xFF8080;
    QRDesignPaint.BandOutlineStyle = psDot;
    QRDesignPaint.BandOutlineColor = 0x606060;
}

void SetQRLoColor()
{
    QRDesignPaint.RulerMinorStyle = psDot;
    QRDesignPaint.RulerMajorStyle = psSolid;
    QRDesignPaint.RulerMinorColor = 0xC0C0C0;
    QRDesignPaint.RulerMajorColor = 0xC0C0C0;
    QRDesignPaint.RulerFontName = QStringLiteral("Small Fonts");
    QRDesignPaint.RulerFontSize = 6;
    QRDesignPaint.RulerFontColor = 0xC0C0C0;
    QRDesignPaint.MarginStyle = psDash;
    QRDesignPaint.MarginColor = 0x808080;
    QRDesignPaint.BandOutlineStyle = psSolid;
    QRDesignPaint.BandOutlineColor = 0x808080;
}

void QRStartEngine()
{
    // exchange sets the flag and returns its old value in one step, so two callers can't both get
    // past this line.
    if (started.exchange(true))
        return;
    // True colour answers -1, which counts as many colours.
    const int colors = Screen()->NumColors();
    // Exactly 256 colours still take the low-colour set; 257 or more, and -1, take the high one.
    if (colors > 256 || colors < 0)
        SetQRHiColor();
    else
        SetQRLoColor();
    QRSystemLocale = GetSystemDefaultLCID();
    QRLocaleUsesInches = SystemLocaleUsesInches();
    SetQRDefaultUnits(QRLocaleUsesInches ? TQRUnit::Inches : TQRUnit::MM);
    RegisterPreviewClass(StandardPreviewInterfaceClass());
    GlobalXMLPreviewInterface = QRExportServices().XMLStandardPreviewInterface;
    delete QRExportFilterLibrary;
    QRExportFilterLibrary = new TQRExportFilterLibrary;
}

void QRStopEngine()
{
    if (!started.exchange(false))
        return;
    FreeSharedQRPrinter();
    delete QRExportFilterLibrary;
    // Without the null, the delete in the next QRStartEngine would free the same library a second
    // time.
    QRExportFilterLibrary = nullptr;
    FreeHyperlinkSources();
    RegisterPreviewClass(TQRPreviewInterfaceClass());
    GlobalXMLPreviewInterface = TQRXMLPreviewInterfaceClass();
}

bool QREngineStarted()
{
    return started;
}
