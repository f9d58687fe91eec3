// Timers: a component that raises OnTimer every Interval milliseconds while enabled.
#pragma once

#include "Component.h"

class TimerObject;

// Raises OnTimer on the GUI thread from the message loop, every Interval milliseconds while
// Enabled and Interval is above 0.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    // Switching on starts a full interval from now.
    void SetEnabled(bool enabled);
    // Milliseconds between two ticks (1000 by default); 0 stops the timer.
    unsigned Interval() const { return interval_; }
    void SetInterval(int interval);
    // Runs at each tick. The handler may switch the timer off or free it.
    TNotifyEvent OnTimer;

private:
    friend class TimerObject;
    // Starts or stops the platform timer to match the properties.
    void update();
    void tick();

    bool enabled_ = true;
    unsigned interval_ = 1000;
    TimerObject* timer_;
};
