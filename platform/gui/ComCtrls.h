// Common controls: the progress bar.
#pragma once

#include "WinControl.h"

class QProgressBar;

// A bar that fills from Min to Max as Position grows, over the platform's progress bar.
class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);

    int Min() const { return min_; }
    // The position of an empty bar (Max moves up to it when lower); Position stays in range.
    void SetMin(int value);
    int Max() const { return max_; }
    // The position of a full bar (Min moves down to it when higher); Position stays in range.
    void SetMax(int value);
    int Position() const { return position_; }
    // Fills the bar up to `value`, kept within Min..Max.
    void SetPosition(int value);

private:
    QProgressBar* bar() const;
    void apply();
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};
