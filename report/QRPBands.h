// The extended child band, which prints only while its expression holds.
#pragma once

#include "QRBands.h"

class TQRPChildBand : public TQRChildBand {
public:
    explicit TQRPChildBand(TComponent* owner) : TQRChildBand(owner) {}
};
