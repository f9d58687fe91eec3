#include "DataModule.h"

#include "ClassRegistry.h"
#include "Screen.h"

TDataModule::TDataModule(TComponent* owner) : TComponent(owner)
{
    Screen()->AddDataModule(this);
}

TDataModule::~TDataModule()
{
    // Off the list before the owned components go, so nobody finds a module half freed.
    Screen()->RemoveDataModule(this);
}

void RegisterDataModuleClass()
{
    // The designer's placement of the module's window is not kept.
    RegisterComponentClass<TDataModule>("TDataModule", "TComponent")
        .Ignored("OldCreateOrder")
        .Ignored("Left")
        .Ignored("Top")
        .Ignored("Height")
        .Ignored("Width")
        .Ignored("HorizontalOffset")
        .Ignored("VerticalOffset")
        .Ignored("PixelsPerInch")
        .Ignored("TextHeight");
}
