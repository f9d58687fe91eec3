// What a field or a cell draws on its one line when its owner decides it: the characters kept
// and the size of their type. The owner decides once, in the paper's measure, for the page at
// every zoom and for paper alike; the control only draws the decision.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/rtl/System.h"

#include <functional>

struct TTextFit {
    // The characters drawn, whole: the display text, the part of it the room keeps, or a mark
    // that says the figure did not fit.
    UnicodeString Text;
    // The type size as a share of the control's font (1: the font's own size).
    double Scale = 1;
    // Set by an owner that decided: the text is drawn on one line as it stands, never broken or
    // cut (an item-grid cell otherwise breaks a wide text into lines).
    bool Fitted = false;
};

// Lets the owner decide what a field draws; arrives with the display text at the font's size.
using TTextFitEvent = std::function<void(TObject* Sender, TTextFit& Fit)>;

// Sets the canvas font to `font` at the fit's size, and a pixel smaller at a time while the
// screen's whole-pixel text is still wider than `room` pixels: the page's coarse pixels at some
// zooms make a text a little wider than the paper's measure that decided it.
void SetFittedFont(TCanvas* canvas, const TFont* font, const TTextFit& fit, int room);
