/*
 * Keeps the range and position in its own fields and pushes them to a QProgressBar through apply()
 * after each change.
 */
#include "ComCtrls.h"

#include "ControlWidget.h"

#include <QProgressBar>

#include <algorithm>

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner, new ForwardingWidget<QProgressBar>(false))
{
    eraseBackground_ = false;
    // The class library's bar shows no percentage text; a form puts its own label beside it.
    bar()->setTextVisible(false);
    SetBounds(0, 0, 150, 16);
    apply();
}

QProgressBar* TProgressBar::bar() const
{
    return static_cast<QProgressBar*>(Widget());
}

void TProgressBar::SetMin(int value)
{
    min_ = value;
    // Raising Min to 120 over a Max of 100 moves Max to 120 as well, since std::clamp in apply()
    // needs min_ <= max_.
    max_ = std::max(max_, min_);
    apply();
}

void TProgressBar::SetMax(int value)
{
    max_ = value;
    min_ = std::min(min_, max_);
    apply();
}

void TProgressBar::SetPosition(int value)
{
    position_ = value;
    apply();
}

void TProgressBar::apply()
{
    position_ = std::clamp(position_, min_, max_);
    // The range goes first, because QProgressBar ignores a value outside its current range.
    bar()->setRange(min_, max_);
    bar()->setValue(position_);
}
