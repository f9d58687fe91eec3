// The page keys both preview windows share: Page Up and Page Down move one page (with Ctrl as the
// only modifier, to the first or the last page), Home and End go to the first and the last page.
#pragma once

#include "platform/gui/Control.h"
#include "platform/rtl/WinTypes.h"

// Where a navigation key leads.
enum class TQRPageStep { None, First, Previous, Next, Last };

// The step a key asks for; None for a key that is not a page key.
TQRPageStep QRPageStepForKey(WORD key, TShiftState shift);

// Runs the window's own handler for the step (FirstPageClick .. LastPageClick); false for None.
template <class Window>
bool QRTakePageStep(Window& window, TQRPageStep step)
{
    switch (step) {
    case TQRPageStep::First:
        window.FirstPageClick(&window);
        return true;
    case TQRPageStep::Previous:
        window.PrevPageClick(&window);
        return true;
    case TQRPageStep::Next:
        window.NextPageClick(&window);
        return true;
    case TQRPageStep::Last:
        window.LastPageClick(&window);
        return true;
    case TQRPageStep::None:
        break;
    }
    return false;
}
