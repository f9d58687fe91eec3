/*
 * Turns a key and its modifiers into a page step, which QRTakePageStep then runs on the window.
 */
#include "report/preview/QRPreviewNavigation.h"

#include "platform/gui/VirtualKeys.h"

TQRPageStep QRPageStepForKey(WORD key, TShiftState shift)
{
    // Ctrl with another modifier still moves a single page.
    const bool ctrlOnly = shift == TShiftState{ssCtrl};
    switch (key) {
    case VK_PRIOR:
        return ctrlOnly ? TQRPageStep::First : TQRPageStep::Previous;
    case VK_NEXT:
        return ctrlOnly ? TQRPageStep::Last : TQRPageStep::Next;
    // Home and End ignore the modifiers, so Ctrl+Home still gives First.
    case VK_HOME:
        return TQRPageStep::First;
    case VK_END:
        return TQRPageStep::Last;
    default:
        return TQRPageStep::None;
    }
}
