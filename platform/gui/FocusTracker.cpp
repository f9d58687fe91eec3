#include "FocusTracker.h"

#include "Application.h"
#include "ScrollBox.h"
#include "WinControl.h"

#include <QApplication>
#include <QMenuBar>
#include <QWidget>
#include <unordered_map>
#include <vector>

namespace {

FocusTracker* tracker = nullptr;
// Per window (its root control): the control holding the focus inside it.
std::unordered_map<const TWinControl*, TWinControl*> focused;

// The window's root control, or nullptr while any control on the way is being freed.
TWinControl* rootOf(TWinControl* c)
{
    for (;;) {
        if (c->Dying())
            return nullptr;
        if (!c->Parent())
            return c;
        c = c->Parent();
    }
}

} // namespace

void FocusTracker::Ensure()
{
    if (tracker || !qApp)
        return;
    tracker = new FocusTracker;
    tracker->setParent(qApp);
    QObject::connect(qApp, &QApplication::focusChanged, tracker, &FocusTracker::focusChanged);
}

void FocusTracker::ControlDestroyed(TWinControl* control)
{
    focused.erase(control);
    for (auto& [root, c] : focused) {
        if (c && control->ContainsControl(c))
            c = nullptr;
    }
}

TWinControl* FocusTracker::FocusedIn(const TWinControl* root)
{
    auto it = focused.find(root);
    return it == focused.end() ? nullptr : it->second;
}

void FocusTracker::focusChanged(QWidget*, QWidget* now)
{
    // A menu bar opened by its access key holds the keys only while its menus are open, and
    // hands them back to the control that had them; that control stays entered meanwhile, as
    // with menus opened by the mouse, so a field keeps its editor for the keys to come back to.
    if (qobject_cast<QMenuBar*>(now))
        return;
    TWinControl* target = TWinControl::FromWidget(now);
    if (!target)
        return;
    TWinControl* root = rootOf(target);
    // A window being freed moves the focus among its children as they go; their handlers belong
    // to a form that is no longer whole.
    if (!root || root->Destroying())
        return;
    TWinControl* previous = FocusedIn(root);
    if (previous == target)
        return;
    focused[root] = target;
    std::vector<TWinControl*> exits;
    for (TWinControl* c = previous; c && c != root && !c->ContainsControl(target); c = c->Parent())
        exits.push_back(c);
    std::vector<TWinControl*> enters;
    for (TWinControl* c = target; c && c != root && !(previous && c->ContainsControl(previous)); c = c->Parent())
        enters.push_back(c);
    for (TWinControl* c : exits)
        GuardedCall([c] { c->DispatchExit(); });
    for (auto it = enters.rbegin(); it != enters.rend(); ++it)
        GuardedCall([c = *it] { c->DispatchEnter(); });
    // The keys go where the user can see them: to the control holding the focus now, which an
    // enter notice may have handed on (a field to its inner edit, once placed).
    if (TWinControl* now = FocusedIn(root); now && !now->Dying() && now->Widget()->hasFocus())
        GuardedCall([now] { ScrollFocusInView(now); });
}
