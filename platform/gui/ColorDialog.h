// The colour-choosing dialog, shown by a replaceable handler so that tests answer without a window.
#pragma once

#include "Component.h"

#include "platform/graphics/Colors.h"

#include <functional>

// Asks for a colour starting at `color`; true with `color` changed for OK, false (kept) for Cancel.
using TColorDialogHandler = std::function<bool(TColor& color)>;

// Replaces the handler (an empty one restores the platform's dialog) and returns the previous.
TColorDialogHandler SetColorDialogHandler(TColorDialogHandler handler);

// Answers colour dialogs through `handler` for its lifetime.
class TScopedColorDialogHandler {
public:
    explicit TScopedColorDialogHandler(TColorDialogHandler handler) : previous_(SetColorDialogHandler(std::move(handler))) {}
    ~TScopedColorDialogHandler() { SetColorDialogHandler(std::move(previous_)); }
    TScopedColorDialogHandler(const TScopedColorDialogHandler&) = delete;
    TScopedColorDialogHandler& operator=(const TScopedColorDialogHandler&) = delete;

private:
    TColorDialogHandler previous_;
};

// Lets the user choose a colour, over the platform's colour dialog.
class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* owner) : TComponent(owner) {}
    // The colour offered first, and the one chosen after OK.
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    // Shows the dialog modally; true when the user chose a colour.
    bool Execute();

private:
    TColor color_ = clBlack;
};
