// Base of the printable report controls. For now: pixel bounds, the panel it sits on and its
// size holder.
#pragma once

#include "QRBasePanel.h"
#include "QRUnits.h"

class TQRPrintable : public TQRBasePanel {
public:
    explicit TQRPrintable(TComponent* owner = nullptr) : TQRBasePanel(owner), FSize(this) {}
    // The control's height, left, top and width.
    TQRPrintableSize* Size() { return &FSize; }
    // The band or report the control sits on (not owned).
    TQRBasePanel* ParentPanel = nullptr;

private:
    TQRPrintableSize FSize;
};
