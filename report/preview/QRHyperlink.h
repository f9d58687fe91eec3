// Following a link text of a preview: an external target opens in the desktop shell, anything
// else goes to the link sources registered with RegisterHyperlinkSource.
#pragma once

#include "report/device/QRPreviewInterface.h"

// Follows a link of the preview of device Sender (a TQRPrinter, or nullptr): "EXT:" (any case)
// opens the rest in the shell; "INT:" hands the rest to the first registered source whose
// signature begins it; any other link goes to the sources whole and, when none answers, to the
// shell.
void PerformHyperlink(TObject* Sender, const UnicodeString& Link);
