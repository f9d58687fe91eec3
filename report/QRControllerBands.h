// Controller bands: bands that own a controller and so repeat themselves (sub-detail, loop and
// strings bands), each with a master under whose rows it prints and a local variable in the
// report's expression environment.
#pragma once

#include "QRBands.h"
#include "QRController.h"

class TQRControllerBand : public TQRCustomBand {
public:
    ~TQRControllerBand() override;
    // The band's controller (owned).
    TQRCustomController* Controller() const { return FController; }
    // The report or controller band this band prints under.
    TComponent* Master() const { return FMaster; }
    virtual void SetMaster(TComponent* Value);

protected:
    // A band with the controller its kind makes (taken over).
    TQRControllerBand(TComponent* owner, TQRCustomController* controller);

    TQRCustomController* FController;
    TComponent* FMaster = nullptr;
};
