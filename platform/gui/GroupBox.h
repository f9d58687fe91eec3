// Group boxes: a captioned frame around related controls.
#pragma once

#include "WinControl.h"

// An etched frame with the caption set into its top edge; aligned children stay inside it.
class TGroupBox : public TCustomControl {
public:
    explicit TGroupBox(TComponent* owner);
    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& caption);

protected:
    void Paint() override;
    TRect AlignRect() const override;
    void FontChanged() override;

private:
    UnicodeString caption_;
};
