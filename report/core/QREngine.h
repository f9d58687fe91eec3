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

// Starts the engine once (later calls do nothing): the program and the test mains call it after
// the application object exists; any first use of the engine calls it otherwise.
void QRStartEngine();
// Undoes the start: frees the shared device, the filter registry and the link sources.
void QRStopEngine();
// True between start and stop.
bool QREngineStarted();
