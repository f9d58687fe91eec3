// What a report's preview controller says of the window that shows its pages, the same for both
// preview windows: form style, state, place and size, title-bar icons and the common buttons.
#pragma once

#include "report/preview/QRPreviewToolButtons.h"

class TForm;
class TQRPreviewController;

// Form style, window state, and unless maximised place and size; a title-bar icon the controller
// turns off is removed.
void ApplyControllerWindow(TForm* window, const TQRPreviewController* c);

// Shows each button as its controller flag says; the fit, copy and zoom-menu buttons are left to
// the window, which reads those flags in its own way.
void ShowControllerButtons(const TQRPreviewToolButtons& buttons, const TQRPreviewController* c);
