// The drawn table control: columns and rows of cells printed on a band.
#pragma once

#include "QRPrintable.h"

class TQRPGrid : public TQRPrintable {
public:
    explicit TQRPGrid(TComponent* owner) : TQRPrintable(owner) {}
};
