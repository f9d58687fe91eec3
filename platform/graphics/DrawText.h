// Formatted text in a rectangle with the flags of the system's text-drawing call.
#pragma once

#include "Canvas.h"

constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;

// Draws text into the rectangle on the canvas with its font, and returns the text's height.
// Without DT_SINGLELINE, CR LF, CR and LF start new lines and DT_VCENTER/DT_BOTTOM have no
// effect; "&" underlines the next character and "&&" draws "&" unless DT_NOPREFIX; tabs stop
// every eight average character widths with DT_EXPANDTABS; the text is clipped to the rectangle
// unless DT_NOCLIP; glyph cells are opaque in the brush colour when the brush is solid.
// DT_CALCRECT draws nothing and sets the rectangle's right and bottom to the text's extent.
int DrawText(TCanvas* canvas, const UnicodeString& text, TRect* rect, unsigned format);
// The same for text in the ANSI code page (length -1: up to the first zero byte).
int DrawTextA(TCanvas* canvas, const AnsiString& text, int length, TRect* rect, unsigned format);
