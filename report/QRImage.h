// The image controls: a picture held by the control, and one read from a data set's field.
#pragma once

#include "QRPrintable.h"

#include "platform/graphics/Picture.h"

class TQRImage : public TQRPrintable {
public:
    explicit TQRImage(TComponent* owner = nullptr);
    // The picture (owned).
    TPicture* Picture() { return &FPicture; }
    // Copies a picture into the control's.
    void SetPicture(const TPicture* Value) { FPicture.Assign(Value); }
    bool AutoSize = false;
    bool Center = false;
    bool Stretch = false;

private:
    TPicture FPicture;
};

// A picture read from a data set's field at each print; it stretches its band.
class TQRDBImage : public TQRPrintable {
public:
    explicit TQRDBImage(TComponent* owner);
    bool Center = true;
    bool Stretch = false;
};
