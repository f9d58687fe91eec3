// The font-choosing dialog, shown by a replaceable handler so that tests answer without a window.
#pragma once

#include "Component.h"

#include <functional>

class TFont;

// Asks for a font starting at `font`; true with `font` changed for OK, false (kept) for Cancel.
using TFontDialogHandler = std::function<bool(TFont& font)>;

// Replaces the handler (an empty one restores the platform's dialog) and returns the previous.
TFontDialogHandler SetFontDialogHandler(TFontDialogHandler handler);

// Answers font dialogs through `handler` for its lifetime.
class TScopedFontDialogHandler {
public:
    explicit TScopedFontDialogHandler(TFontDialogHandler handler) : previous_(SetFontDialogHandler(std::move(handler))) {}
    ~TScopedFontDialogHandler() { SetFontDialogHandler(std::move(previous_)); }
    TScopedFontDialogHandler(const TScopedFontDialogHandler&) = delete;
    TScopedFontDialogHandler& operator=(const TScopedFontDialogHandler&) = delete;

private:
    TFontDialogHandler previous_;
};

// Lets the user choose a font, over the platform's font dialog.
class TFontDialog : public TComponent {
public:
    explicit TFontDialog(TComponent* owner);
    ~TFontDialog() override;
    TFontDialog(const TFontDialog&) = delete;
    TFontDialog& operator=(const TFontDialog&) = delete;
    // The font offered first, and the one chosen after OK (owned).
    TFont* Font() const { return font_; }
    // Shows the dialog modally; true when the user chose a font.
    bool Execute();

private:
    TFont* font_;
};
