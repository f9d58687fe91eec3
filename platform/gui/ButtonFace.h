// The face shared by tool buttons and speed buttons: a raised or sunken frame, then a glyph
// and a caption. Internal to the platform layer.
#pragma once

#include "platform/graphics/Canvas.h"

#include <QImage>

// The picture as a disabled command shows it: grey, lighter and half transparent.
QImage DisabledImage(const QImage& image);

// Fills the button's rectangle in the button colour and draws its frame: sunken while down,
// raised otherwise; a flat button shows a frame only while down.
void DrawButtonFrame(TCanvas* canvas, const TRect& r, bool down, bool flat);

// Centres the glyph above the caption (glyphAbove) or left of it; a down button shifts its
// content one pixel right and down; a disabled one greys it.
void DrawButtonContent(TCanvas* canvas, const TRect& r, const QImage& glyph, const UnicodeString& caption,
                       bool glyphAbove, bool down, bool enabled);
