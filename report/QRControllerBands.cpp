/*
 * A band owns its controller, hands itself to it on construction, forwards its master to it and
 * deletes it on destruction.
 */
#include "QRControllerBands.h"

TQRControllerBand::TQRControllerBand(TComponent* owner, TQRCustomController* controller)
    : TQRCustomBand(owner), FController(controller)
{
    FController->SetSelfCheck(this);
}

TQRControllerBand::~TQRControllerBand()
{
    delete FController;
}

void TQRControllerBand::SetMaster(TComponent* Value)
{
    if (Value == this)
        return;
    FMaster = Value;
    FController->SetMaster(Value);
}
