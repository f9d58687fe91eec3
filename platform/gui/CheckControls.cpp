/*
 * Wraps Qt's check box and radio button, holding the checked state both in checked_ and in the
 * widget. User clicks arrive as Qt signals and program changes as direct calls; both meet in
 * SetChecked, which returns when nothing changes and otherwise brings the two copies in line with
 * the widget's signals blocked. Radio buttons do their own grouping by walking the parent's
 * controls.
 */
#include "CheckControls.h"

#include "ControlWidget.h"
#include "VirtualKeys.h"

#include <QCheckBox>
#include <QRadioButton>

#include <algorithm>

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner, new ForwardingWidget<QCheckBox>(false))
{
    eraseBackground_ = false;
    clickOnMouseUp_ = false;
    QObject::connect(button(), &QAbstractButton::toggled, button(), [this](bool on) { GuardedCall([this, on] { SetChecked(on); }); });
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
}

QAbstractButton* TCheckBox::button() const
{
    return static_cast<QAbstractButton*>(Widget());
}

void TCheckBox::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    button()->setText(caption);
}

void TCheckBox::SetChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    // After a user's click the widget already has the new state. A program's change still has to
    // be passed on, blocked so that toggled does not call back into SetChecked.
    if (button()->isChecked() != checked) {
        const QSignalBlocker blocker(button());
        button()->setChecked(checked);
    }
    Click();
}

void TCheckBox::SetTabStop(bool tabStop)
{
    TWinControl::SetTabStop(tabStop);
    button()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner, new ForwardingWidget<QRadioButton>(false))
{
    eraseBackground_ = false;
    clickOnMouseUp_ = false;
    // Siblings are found through the controls, whichever windows they have.
    button()->setAutoExclusive(false);
    QObject::connect(button(), &QAbstractButton::clicked, button(), [this] {
        GuardedCall([this] {
            // A click on the checked button leaves it checked.
            if (!button()->isChecked()) {
                // With auto-exclusion off, Qt lets a click untick the button. checked_ is still
                // true then, so SetChecked below would return early and leave the widget unticked.
                const QSignalBlocker blocker(button());
                button()->setChecked(true);
            }
            SetChecked(true);
        });
    });
    SetTabStop(true);
    SetBounds(0, 0, 113, 17);
}

QAbstractButton* TRadioButton::button() const
{
    return static_cast<QAbstractButton*>(Widget());
}

void TRadioButton::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    button()->setText(caption);
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    {
        const QSignalBlocker blocker(button());
        button()->setChecked(checked);
    }
    // Siblings are unchecked through this same method and leave here, so they neither walk the
    // group again nor call Click; only the newly checked button does.
    if (!checked)
        return;
    if (TWinControl* parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
            if (sibling && sibling != this)
                sibling->SetChecked(false);
        }
    }
    Click();
}

void TRadioButton::SetTabStop(bool tabStop)
{
    TWinControl::SetTabStop(tabStop);
    button()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

std::vector<TRadioButton*> TRadioButton::focusableGroup() const
{
    std::vector<TRadioButton*> group;
    if (TWinControl* parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
            if (sibling && sibling->CanFocus())
                group.push_back(sibling);
        }
    }
    // The stable sort keeps buttons of equal TabOrder in the parent's order.
    std::stable_sort(group.begin(), group.end(), [](auto* a, auto* b) { return a->TabOrder() < b->TabOrder(); });
    return group;
}

bool TRadioButton::TabStopNow() const
{
    if (!TabStop())
        return false;
    const TRadioButton* entry = nullptr;
    for (TRadioButton* b : focusableGroup()) {
        // Buttons that are no Tab stop are passed over even when checked. With A, B and C all
        // stops and B checked, only B answers true; if B is no stop, A does.
        if (!b->TabStop())
            continue;
        if (b->Checked())
            return b == this;
        if (!entry)
            entry = b;
    }
    return entry == this;
}

void TRadioButton::KeyDown(WORD& key, TShiftState shift)
{
    // The inherited handler runs first and takes key by reference, so the arrow test below sees
    // whatever it leaves there.
    TWinControl::KeyDown(key, shift);
    const bool forward = key == VK_RIGHT || key == VK_DOWN;
    if ((!forward && key != VK_LEFT && key != VK_UP) || shift.Contains(ssCtrl) || shift.Contains(ssAlt))
        return;
    // The arrow counts as used even when the group has no other button to move to.
    key = 0;
    const std::vector<TRadioButton*> group = focusableGroup();
    const auto at = std::find(group.begin(), group.end(), this);
    if (at == group.end() || group.size() < 2)
        return;
    const size_t count = group.size();
    const size_t here = size_t(at - group.begin());
    // Adding count before subtracting keeps the unsigned index from going below zero: among three
    // buttons, Left at 0 gives (0 + 3 - 1) % 3 = 2, and Right at 2 gives 3 % 3 = 0.
    TRadioButton* next = group[forward ? (here + 1) % count : (here + count - 1) % count];
    next->SetFocus();
    next->SetChecked(true);
}
