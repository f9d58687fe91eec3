// The report engine's start and stop: the design-time paint set chosen by the screen's colours,
// the locale values the engine keeps, the preview interfaces, the export-filter registry and the
// shared output device.
#pragma once

#include "platform/graphics/Colors.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Locale.h"

// Pens, colours and ruler font of the design-time painting (rulers, margins, band outlines).
struct TQRDesignPaint {
    TPenStyle RulerMinorStyle = psSolid;
    TPenStyle RulerMajorStyle = psSolid;
    TColor RulerMinorColor = 0;
    TColor RulerMajorColor = 0;
    UnicodeString RulerFontName;
    int RulerFontSize = 0;
    TColor RulerFontColor = 0;
    TPenStyle MarginStyle = psSolid;
    TColor MarginColor = 0;
    TPenStyle BandOutlineStyle = psSolid;
    TColor BandOutlineColor = 0;
};

// The paint set in use.
extern TQRDesignPaint QRDesignPaint;
// Chooses the set for screens with more than 256 colours.
void SetQRHiColor();
// Chooses the set for screens with 256 colours or fewer.
void SetQRLoColor();

// The system's default locale as the engine read it at its start.
extern LCID QRSystemLocale;
// True when that locale measures in inches (new page setups then start in inches on Letter).
extern bool QRLocaleUsesInches;

class TQRPrinter;

// Starts the engine once (later calls do nothing): the program, the test mains, the benchmarks
// and the fuzz targets call it after the application object exists, before they use the engine.
// The engine's top folder defines it (report/tools/QREngineStart.cpp): it starts the folders up
// to this one (QRStartEngineCore), then lends them what they use of the folders above
// (RegisterEngineServices, report/device/QREngineServices.h), makes the standard preview window
// the one in use and leaves the report classes to the class registry.
void QRStartEngine();
// Undoes the start: frees the shared device, the filter registry and the link sources, and
// withdraws the preview window (defined with QRStartEngine).
void QRStopEngine();
// True between start and stop.
bool QREngineStarted();

// The start of the folders up to the report's core: the paint set, the locale, the unit new
// pages start in, the XML viewer's interface and the filter registry; false when the engine was
// started already.
bool QRStartEngineCore();
// Undoes it and frees the shared device and the link sources; false when the engine was not
// started.
bool QRStopEngineCore();

// The shared device, made on first use for a report of its own and kept until the engine stops.
TQRPrinter* MakeQRPrinter();
// Frees the shared device (the engine's stop).
void FreeSharedQRPrinter();
