#include "AfterPaint.h"

#include "Application.h"
#include "WinControl.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Lives on the window's widget until the action ran (or the widget is freed).
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> action, int latest)
        : QObject(window), window_(window), action_(std::move(action))
    {
        // Every widget's events pass here: the window's own face may be all covered by its
        // controls and never painted, while a control in it is.
        qApp->installEventFilter(this);
        QTimer::singleShot(latest, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !queued_ && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            queued_ = true;
            qApp->removeEventFilter(this);
            // A queued call is handled after the events being handled now: the whole paint, and
            // the window's picture put on the screen at its end.
            QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void run()
    {
        if (done_)
            return;
        done_ = true;
        qApp->removeEventFilter(this);
        const std::function<void()> action = std::move(action_);
        deleteLater();
        GuardedCall(action);
    }

    QPointer<QWidget> window_;
    std::function<void()> action_;
    bool queued_ = false;
    bool done_ = false;
};

} // namespace

void RunAfterFirstPaint(TWinControl* control, std::function<void()> action, int latestMilliseconds)
{
    QWidget* widget = control ? control->Widget() : nullptr;
    if (!widget)
        return;
    new FirstPaintWatch(widget->window(), std::move(action), latestMilliseconds);
}
