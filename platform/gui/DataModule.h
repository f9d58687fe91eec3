// Data modules: components without a window that hold the data sets and other non-visual
// components a program shares between its forms.
#pragma once

#include "Component.h"

class TDataModule : public TComponent {
public:
    // A data module the screen lists among its data modules while it exists.
    explicit TDataModule(TComponent* owner);
    ~TDataModule() override;
};

// Makes "TDataModule" known to form descriptions (the standard classes' registration calls it).
void RegisterDataModuleClass();
