// The image control: a picture printed in the control's bounds.
#pragma once

#include "QRPrintable.h"

#include "platform/graphics/Picture.h"

class TQRImage : public TQRPrintable {
public:
    explicit TQRImage(TComponent* owner = nullptr) : TQRPrintable(owner) {}
    // The picture (owned).
    TPicture* Picture() { return &FPicture; }

private:
    TPicture FPicture;
};
