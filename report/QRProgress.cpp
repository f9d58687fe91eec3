/*
 * Hands every device an empty pointer, so callers must check before showing.
 */
#include "QRProgress.h"

#include "platform/gui/Forms.h"

std::unique_ptr<TForm> QRCreateProgressForm(TQRPrinter*)
{
    return nullptr;
}
