#include "CheckControls.h"

#include "ControlWidget.h"

#include <QCheckBox>
#include <QRadioButton>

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
                const QSignalBlocker blocker(button());
                button()->setChecked(true);
            }
            SetChecked(true);
        });
    });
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
