// A drop-down list whose rows show a picture of an image list beside their text.
#pragma once

#include "ListControls.h"

class TImageList;

// Row i shows image i of Images.
class TComboBoxEx : public TComboBox {
public:
    explicit TComboBoxEx(TComponent* owner);
    ~TComboBoxEx() override;

    TImageList* Images() const { return images_; }
    // Sets the pictures (not owned) and shows them beside the rows there are.
    void SetImages(TImageList* images);
    // Shows the pictures again after rows were added.
    void UpdateImages();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TImageList* images_ = nullptr;
};
