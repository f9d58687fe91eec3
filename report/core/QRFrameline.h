// A vertical line placed on a band: it prints nothing itself; the band's frame draws it over the
// band's whole (stretched) height.
#pragma once

#include "report/core/QRPrintable.h"

class TQRFrameline : public TQRPrintable {
public:
    explicit TQRFrameline(TComponent* owner) : TQRPrintable(owner) {}
    // Nothing: the band's frame draws the line.
    void Print(int OfsX, int OfsY) override;

protected:
    // The printable's design face, then the line down the middle.
    void Paint() override;
};
