/*
 * Carries one drag at a time from a source control to the controls that listen for it. BeginDrag
 * opens the session at the last press noted, so NoteDragPress has to come first. Mouse moves then
 * go through step, which tells the controls under the pointer and sets the cursor. A button
 * release, Esc or EndDrag leads to finish, which closes the session and notifies the source.
 */
#include "DragSession.h"

#include "Control.h"
#include "Cursors.h"
#include "WinControl.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

namespace {

void finish(const QPoint& global, bool drop);

// While a drag runs, Esc ends it without a drop; other keys are left alone.
class DragKeyFilter : public QObject {
public:
    using QObject::QObject;
    // Puts the filter in front of the application's others (the newest filter sees keys first).
    void install()
    {
        qApp->removeEventFilter(this);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override;
};

struct Session {
    TControl* source = nullptr;
    QPoint start;
    // False until the pointer has travelled the start distance; until then no drag-over events are
    // sent and a release has no target.
    bool moving = false;
    // The control that counts as entered; ForgetDragControl clears it when that control is freed.
    TControl* over = nullptr;
    bool accepted = false;
    // True once an override cursor is set, so finish restores one only when there is one.
    bool cursorSet = false;
};

QPoint lastPress;
Session* session = nullptr;

bool DragKeyFilter::eventFilter(QObject*, QEvent* event)
{
    if (!session || event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    finish(lastPress, false);
    // Eating the key keeps the focused window from acting on Esc as well.
    return true;
}

// The control under a screen point that listens for drags: the window there, else the nearest
// parent with an OnDragOver handler; disabled controls let the drag through to their parent.
TControl* dragTargetAt(const QPoint& global)
{
    TControl* control = nullptr;
    // Climbs from the innermost widget until one belongs to a control.
    for (QWidget* w = QApplication::widgetAt(global); w && !control; w = w->parentWidget())
        control = TWinControl::FromWidget(w);
    while (control && (!control->Enabled() || !control->OnDragOver))
        control = control->Parent();
    return control;
}

TPoint localOf(TControl* control, const QPoint& global)
{
    return control->ScreenToClient({global.x(), global.y()});
}

void setCursor(Session& s, TCursor cursor)
{
    // Qt stacks override cursors, so later ones replace the first and the single restore in finish
    // removes them.
    if (s.cursorSet)
        QApplication::changeOverrideCursor(ToQCursor(cursor));
    else
        QApplication::setOverrideCursor(ToQCursor(cursor));
    s.cursorSet = true;
}

void step(Session& s, const QPoint& global)
{
    TControl* target = dragTargetAt(global);
    TDragState state = dsDragMove;
    // Going from one control to another sends dsDragLeave to the old one, then dsDragEnter to the
    // new one; further moves there send dsDragMove.
    if (target != s.over) {
        if (TControl* left = std::exchange(s.over, target); left && left->OnDragOver) {
            bool ignored = false;
            const TPoint p = localOf(left, global);
            const TDragOverEvent handler = left->OnDragOver;
            handler(left, s.source, p.X, p.Y, dsDragLeave, ignored);
        }
        state = dsDragEnter;
    }
    s.accepted = false;
    if (target) {
        // A handler that leaves this alone accepts the drag.
        bool accept = true;
        const TPoint p = localOf(target, global);
        const TDragOverEvent handler = target->OnDragOver;
        handler(target, s.source, p.X, p.Y, state, accept);
        s.accepted = accept;
    }
    if (session == &s && s.source)
        setCursor(s, s.accepted ? s.source->DragCursor() : crNoDrop);
}

// Ends the drag; with `drop` the accepting control under the point is the target.
void finish(const QPoint& global, bool drop)
{
    // Taking the session out first means that a call to EndDrag from the end handler finds no drag
    // and does nothing.
    std::unique_ptr<Session> s(std::exchange(session, nullptr));
    if (!s)
        return;
    if (s->cursorSet)
        QApplication::restoreOverrideCursor();
    // A drop needs a drag under way, an accepting control and that control still under the point.
    // Otherwise the source gets a null target and coordinates relative to itself.
    TControl* target = drop && s->moving && s->accepted && s->over == dragTargetAt(global) ? s->over : nullptr;
    if (!s->source || !s->source->OnEndDrag)
        return;
    const TPoint p = localOf(target ? target : s->source, global);
    const TEndDragEvent handler = s->source->OnEndDrag;
    handler(s->source, target, p.X, p.Y);
}

} // namespace

void NoteDragPress(const QPoint& global)
{
    lastPress = global;
}

bool DragSessionMouse(QMouseEvent* event)
{
    if (!session)
        return false;
    const QPoint global = event->globalPosition().toPoint();
    if (event->type() == QEvent::MouseMove) {
        if (!session->moving) {
            // With a start distance of 10, a move of 6 across and 3 down is swallowed, and 6
            // across and 4 down starts the drag.
            if ((global - session->start).manhattanLength() < QApplication::startDragDistance())
                return true;
            session->moving = true;
        }
        step(*session, global);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (event->buttons() == Qt::NoButton)
            SetCaptureControl(nullptr);
        finish(global, true);
        return true;
    }
    return false;
}

void ForgetDragControl(TControl* control)
{
    if (!session)
        return;
    if (session->source == control) {
        // With the source cleared, finish restores the cursor and returns before it touches the
        // control being freed.
        session->source = nullptr;
        finish(lastPress, false);
        return;
    }
    if (session->over == control)
        session->over = nullptr;
}

void TControl::BeginDrag(bool Immediate)
{
    // A drag still running is cancelled first, and its source hears of it through OnEndDrag.
    if (session)
        finish(lastPress, false);
    session = new Session;
    session->source = this;
    session->start = lastPress;
    static DragKeyFilter* keys = new DragKeyFilter(qApp);
    keys->install();
    if (Immediate) {
        // An immediate drag skips the start distance and sends its first event at the press point.
        session->moving = true;
        step(*session, lastPress);
    }
}

void TControl::EndDrag(bool Drop)
{
    // Only the source can end its drag this way; with no mouse event at hand, the pointer's
    // present position is used.
    if (Dragging())
        finish(QCursor::pos(), Drop);
}

bool TControl::Dragging() const
{
    return session && session->source == this;
}
