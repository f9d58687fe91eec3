/*
 * Draws a design-time line over the printable's face, which must be painted first because an
 * opaque control's white fill would cover it.
 */
#include "report/core/QRFrameline.h"

void TQRFrameline::Print(int, int) {}

void TQRFrameline::Paint()
{
    TQRPrintable::Paint();
    Canvas()->MoveTo(Width() / 2, 0);
    Canvas()->LineTo(Width() / 2, Height());
}
