// The texts of the program's string table that both preview windows show: the window caption,
// the side panel's captions, and the tool buttons' hints and the close button's caption.
#pragma once

#include "report/preview/QRPreviewToolButtons.h"

class TForm;
class TGroupBox;
class TTabSheet;

// Sets the shared texts; the zoom-menu button's hint differs between the windows and is left alone.
void SetPreviewTexts(TForm* window, const TQRPreviewToolButtons& buttons, TTabSheet* thumbsTab,
                     TTabSheet* searchResultTab, TGroupBox* searchTextGroup);
