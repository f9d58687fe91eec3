// Check boxes and radio buttons.
#pragma once

#include "WinControl.h"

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

// One choice among its sibling radio buttons (those of the same parent): checking it
// unchecks them. OnClick runs when it becomes checked.
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner);

    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& caption);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    void SetTabStop(bool tabStop) override;

private:
    QAbstractButton* button() const;
    UnicodeString caption_;
    bool checked_ = false;
};
