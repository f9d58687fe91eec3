// Check boxes and radio buttons.
#pragma once

#include "WinControl.h"

#include <vector>

class QAbstractButton;

// A box the user ticks on and off, over the platform's check box. OnClick runs whenever
// Checked changes, by the user or by the program.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);

    UnicodeString Caption() const { return caption_; }
    // The text beside the box; "&" marks the access key.
    void SetCaption(const UnicodeString& caption);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    void SetTabStop(bool tabStop) override;

private:
    QAbstractButton* button() const;
    UnicodeString caption_;
    bool checked_ = false;
};

// One choice among its sibling radio buttons (those of the same parent, its group): checking
// it unchecks them. OnClick runs when it becomes checked. As on the desktop, the group is one
// Tab stop, and the arrow keys move the check, and the keys with it, within the group.
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner);

    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& caption);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    void SetTabStop(bool tabStop) override;
    // Tab stops at the group's checked button, or at its first while none is checked.
    bool TabStopNow() const override;

protected:
    // Right and Down check the group's next button and give it the keys, Left and Up the one
    // before, round at the ends.
    void KeyDown(WORD& key, TShiftState shift) override;

private:
    QAbstractButton* button() const;
    // The buttons of the group that can take the keys, in tab order.
    std::vector<TRadioButton*> focusableGroup() const;
    UnicodeString caption_;
    bool checked_ = false;
};
