// Bands of a report. For now: the panel with its size holder.
#pragma once

#include "QRBasePanel.h"
#include "QRUnits.h"

class TQRCustomBand : public TQRBasePanel {
public:
    TQRCustomBand() : FSize(this) {}
    // The band's height and width.
    TQRBandSize* Size() { return &FSize; }

private:
    TQRBandSize FSize;
};
