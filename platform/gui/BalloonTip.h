// The balloon a control shows to say why it refused what the user typed, and the desktop's
// warning beep that goes with it.
#pragma once

#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <optional>

class TWinControl;

// Shows a balloon with a title and a text under the control's caret (or its bottom left), with
// a stem pointing at it. It goes at the next key press, click or change of focus, or after ten
// seconds; a new balloon replaces one still showing.
void ShowBalloonTip(TWinControl* control, const UnicodeString& title, const UnicodeString& text);
// Takes away a balloon still showing.
void HideBalloonTip();
// What the balloon showing now says, and the screen point its stem touches.
struct TBalloonTipShown {
    TPoint Tip;
    UnicodeString Title;
    UnicodeString Text;
};
// The balloon showing now; none when no balloon shows.
std::optional<TBalloonTipShown> BalloonTipShown();

// Sounds the desktop's warning beep (the handler's instead while one is set).
void MessageBeep();
// What MessageBeep does instead of sounding the beep (tests count them); an empty handler
// sounds it again. Returns the handler set before.
using TBeepHandler = std::function<void()>;
TBeepHandler SetBeepHandler(TBeepHandler handler);

// Sets a beep handler for one scope.
class TScopedBeepHandler {
public:
    explicit TScopedBeepHandler(TBeepHandler handler) : previous_(SetBeepHandler(std::move(handler))) {}
    ~TScopedBeepHandler() { SetBeepHandler(std::move(previous_)); }
    TScopedBeepHandler(const TScopedBeepHandler&) = delete;
    TScopedBeepHandler& operator=(const TScopedBeepHandler&) = delete;

private:
    TBeepHandler previous_;
};
