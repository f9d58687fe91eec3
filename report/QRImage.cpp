/*
 * Gives both image controls a starting size of 105 by 105 pixels.
 */
#include "QRImage.h"

TQRImage::TQRImage(TComponent* owner) : TQRPrintable(owner)
{
    SetBounds(Left(), Top(), 105, 105);
}

TQRDBImage::TQRDBImage(TComponent* owner) : TQRPrintable(owner)
{
    SetBounds(Left(), Top(), 105, 105);
}
