// Face names of Japanese documents mapped to the IPA fonts, and the report engine's "Arial" and
// "Small Fonts" to Liberation Sans, so that pages look the same on every machine whatever fonts
// its desktop prefers.
#pragma once

#include "platform/rtl/System.h"

// Loads the program's font rules into fontconfig and Qt, and has Qt synthesise bold at every
// size. Call once before the application object is created (the program's main and the GUI test
// main do); later calls do nothing.
void InitPlatformFonts();

// Gives the application's own windows (Qt's dialogs, and a control's widget until its control
// gives it a font) the face a form takes by default. Call once the application object exists.
void UseFormFaceForTheApplication();

// The installed family that draws a face name after the program's rules, the name matched in any
// case ("ＭＳ 明朝" gives "IPAMincho"); the face itself when no rule names it.
UnicodeString MappedFontFamily(const UnicodeString& face);
