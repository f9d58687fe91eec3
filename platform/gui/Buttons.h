// Speed buttons: windowless buttons with a caption or a glyph, often flat, that can stay down.
#pragma once

#include "WinControl.h"

#include "platform/graphics/Bitmap.h"

// A button without a window of its own; it never takes the focus.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& caption);
    // The picture left of the caption (owned; empty for none).
    TBitmap* Glyph() const { return glyph_; }
    void SetGlyph(const TBitmap* glyph) { glyph_->Assign(glyph); }
    // A flat button shows a frame only while pressed or down.
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    // Buttons of one parent with the same non-zero GroupIndex are exclusive: one is down.
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index) { groupIndex_ = index; }
    // Whether the button shows pressed (only a button with a GroupIndex stays down).
    bool Down() const { return down_; }
    void SetDown(bool down);
    // Whether clicking the down button of a group raises it.
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allowAllUp) { allowAllUp_ = allowAllUp; }

    // A grouped button goes down first (raising the others), then OnClick runs.
    void Click() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    UnicodeString caption_;
    TBitmap* glyph_;
    bool flat_ = false;
    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool pressed_ = false;
};
