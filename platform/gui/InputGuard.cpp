#include "InputGuard.h"

#include "WinControl.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <vector>

namespace {

// Input events: what a user does to a window, as opposed to what the program does to it.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// The widget an event for `receiver` acts on: the widget itself, the widget a menu action or a
// shortcut belongs to.
QWidget* targetWidget(QObject* receiver)
{
    if (auto* w = qobject_cast<QWidget*>(receiver))
        return w;
    if (auto* shortcut = qobject_cast<QShortcut*>(receiver))
        return qobject_cast<QWidget*>(shortcut->parent());
    if (auto* action = qobject_cast<QAction*>(receiver)) {
        for (QObject* o : action->associatedObjects())
            if (auto* w = qobject_cast<QWidget*>(o))
                return w;
        return qobject_cast<QWidget*>(action->parent());
    }
    return nullptr;
}

// True when `w` is on `window`, or is a menu popped up from a control on it.
bool belongsTo(const QWidget* w, const QWidget* window)
{
    while (w) {
        const QWidget* top = w->window();
        if (top == window)
            return true;
        // A menu popup is a window of its own; it belongs where it was opened from.
        if (!qobject_cast<const QMenu*>(top))
            return false;
        w = top->parentWidget();
    }
    return false;
}

std::vector<QPointer<QWidget>>& guarded()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

} // namespace

class TInputGuard::Filter : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        return isInput(event->type()) && TInputGuard::Blocks(receiver);
    }
};

TInputGuard::TInputGuard(TWinControl* window)
{
    if (!window || !qApp)
        return;
    guarded().emplace_back(window->Widget()->window());
    filter_ = new Filter;
    qApp->installEventFilter(filter_);
}

TInputGuard::~TInputGuard()
{
    if (!filter_)
        return;
    qApp->removeEventFilter(filter_);
    delete filter_;
    auto& windows = guarded();
    // Guards end in the reverse order they began; the last entry is this one's.
    windows.pop_back();
}

bool TInputGuard::Blocks(QObject* receiver)
{
    const QWidget* w = targetWidget(receiver);
    if (!w)
        return false;
    for (const QPointer<QWidget>& window : guarded())
        if (window && belongsTo(w, window))
            return true;
    return false;
}
