#include "Timer.h"

#include "Application.h"

#include <QObject>
#include <QTimerEvent>

#include <algorithm>

// The Qt side of a timer: ticks of the event loop handed to the component.
class TimerObject : public QObject {
public:
    explicit TimerObject(TTimer* timer) : timer_(timer) {}
    TTimer* timer_;
    int id = 0;
    bool ticking = false;  // inside timerEvent

protected:
    void timerEvent(QTimerEvent* e) override
    {
        if (!timer_ || e->timerId() != id)
            return;
        ticking = true;
        timer_->tick();
        // The handler may have freed the component, which then leaves this object to go here.
        if (!timer_) {
            deleteLater();
            return;
        }
        ticking = false;
    }
};

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(new TimerObject(this)) {}

TTimer::~TTimer()
{
    if (timer_->id)
        timer_->killTimer(timer_->id);
    timer_->timer_ = nullptr;
    if (!timer_->ticking)
        delete timer_;
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    update();
}

void TTimer::SetInterval(int interval)
{
    const unsigned value = unsigned(std::max(interval, 0));
    if (value == interval_)
        return;
    interval_ = value;
    update();
}

void TTimer::update()
{
    if (timer_->id) {
        timer_->killTimer(timer_->id);
        timer_->id = 0;
    }
    // Without a handler the ticks pass unseen; a handler set later sees the next one.
    if (enabled_ && interval_ > 0)
        timer_->id = timer_->startTimer(int(interval_), Qt::PreciseTimer);
}

void TTimer::tick()
{
    if (!OnTimer)
        return;
    // The handler runs from a copy: freeing the timer inside it frees the original.
    const TNotifyEvent handler = OnTimer;
    GuardedCall([&] { handler(this); });
}
