// The input guard: a window under a long step takes no mouse, key, wheel, shortcut, drop or
// close input, other windows keep theirs, and the guard goes with its scope on every path.
#include "platform/gui/Forms.h"
#include "platform/gui/InputGuard.h"
#include "platform/gui/StdCtrls.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

// Counts the input events that reach a widget.
class InputCounter : public QObject {
public:
    // A type that never arrived has no entry here, so readers go through of(), which turns a
    // missing entry into 0.
    std::map<QEvent::Type, int> seen;
    // Installed as an event filter, this runs before the widget handles the event. Returning false
    // passes the event on, so counting does not change how the widget behaves; an event stopped
    // before the widget's filters is not counted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        ++seen[event->type()];
        return false;
    }
    int of(QEvent::Type type) const
    {
        const auto it = seen.find(type);
        return it == seen.end() ? 0 : it->second;
    }
};

// The counters are declared after the forms and so are destroyed first; Qt drops a destroyed
// filter object from the widgets it watched.
struct TwoWindows {
    TForm main{nullptr};
    TForm other{nullptr};
    TEdit* edit;
    TEdit* otherEdit;
    InputCounter onMain, onOther, onWindow;

    TwoWindows()
    {
        edit = new TEdit(&main);
        edit->SetParent(&main);
        otherEdit = new TEdit(&other);
        otherEdit->SetParent(&other);
        main.Show();
        other.Show();
        edit->Widget()->installEventFilter(&onMain);
        // The window has its own counter because a close event goes to the top-level widget and
        // not to the edit.
        main.Widget()->installEventFilter(&onWindow);
        otherEdit->Widget()->installEventFilter(&onOther);
    }
    // Mouse, key, wheel and drop input on a widget.
    static void poke(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        QTest::keyClick(w, Qt::Key_A);
        QWheelEvent wheel(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so the event and the mime data can live on the
        // stack.
        QApplication::sendEvent(w, &wheel);
        QMimeData mime;
        mime.setText(QStringLiteral("dropped"));
        // The drop is sent directly, with no drag-enter or drag-move before it.
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &drop);
    }
    static int inputs(const InputCounter& c)
    {
        // Counts presses only; the releases that mouseClick and keyClick also send are left out,
        // so one poke adds at most one per kind when each is delivered once.
        return c.of(QEvent::MouseButtonPress) + c.of(QEvent::KeyPress) + c.of(QEvent::Wheel) + c.of(QEvent::Drop);
    }
};

} // namespace

TEST(InputGuard, TheGuardedWindowTakesNoInputAndOtherWindowsDo)
{
    TwoWindows w;
    TwoWindows::poke(w.edit->Widget());
    const int unguarded = TwoWindows::inputs(w.onMain);
    // The baseline is measured rather than fixed. Without a lower bound, an edit that received
    // nothing at all would pass the comparisons below as 0 == 0.
    ASSERT_GE(unguarded, 3);
    {
        const TInputGuard guard(&w.main);
        TwoWindows::poke(w.edit->Widget());
        TwoWindows::poke(w.otherEdit->Widget());
        // Still the count from before the guard, so the second poke added nothing.
        EXPECT_EQ(TwoWindows::inputs(w.onMain), unguarded);
        // This edit has been poked once, under the guard on the other window, and must have got as
        // much as the first edit did unguarded.
        EXPECT_EQ(TwoWindows::inputs(w.onOther), unguarded) << "a progress window keeps its input";

        // Closing the window (the close box, Alt+F4) is refused too.
        EXPECT_FALSE(w.main.Widget()->close());
        EXPECT_TRUE(w.main.Widget()->isVisible());
        EXPECT_EQ(w.onWindow.of(QEvent::Close), 0);

        // A menu popped up from the window, and a shortcut of one of its actions.
        QMenu menu(w.main.Widget());
        QAction* action = menu.addAction(QStringLiteral("Save"));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        // The action sits on the window as well as in the menu, so that Ctrl+S pressed in the
        // window can find it.
        w.main.Widget()->addAction(action);
        int triggered = 0;
        QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
        InputCounter onMenu;
        menu.installEventFilter(&onMenu);
        QTest::mouseClick(&menu, Qt::LeftButton);
        EXPECT_EQ(onMenu.of(QEvent::MouseButtonPress), 0);
        // A window shortcut fires only in the active window, so without this a count of 0 would
        // prove nothing.
        w.main.Widget()->activateWindow();
        (void)QTest::qWaitForWindowActive(w.main.Widget());
        QTest::keyClick(w.main.Widget(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(triggered, 0);
        w.main.Widget()->removeAction(action);
    }
    // Lifted with its scope.
    TwoWindows::poke(w.edit->Widget());
    // Twice the baseline: the first poke and this one. With 4 events a poke that makes 8; a poke
    // leaking through the guard would make it more.
    EXPECT_EQ(TwoWindows::inputs(w.onMain), 2 * unguarded);
    EXPECT_FALSE(TInputGuard::Blocks(w.edit->Widget()));
}

TEST(InputGuard, ItIsLiftedWhenTheGuardedStepThrowsAndGuardsNest)
{
    TwoWindows w;
    try {
        const TInputGuard guard(&w.main);
        EXPECT_TRUE(TInputGuard::Blocks(w.edit->Widget()));
        // Unwinding destroys the guard before the catch block is entered, so the check after it
        // sees the window free again.
        throw std::runtime_error("the run failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(TInputGuard::Blocks(w.edit->Widget()));

    {
        const TInputGuard outer(&w.main);
        {
            // The two guards hold different windows. The end of the inner one must free only its
            // own window and leave the outer block standing.
            const TInputGuard inner(&w.other);
            EXPECT_TRUE(TInputGuard::Blocks(w.edit->Widget()));
            EXPECT_TRUE(TInputGuard::Blocks(w.otherEdit->Widget()));
        }
        EXPECT_TRUE(TInputGuard::Blocks(w.edit->Widget()));
        EXPECT_FALSE(TInputGuard::Blocks(w.otherEdit->Widget()));
    }
    EXPECT_FALSE(TInputGuard::Blocks(w.edit->Widget()));
    // A null window is accepted and blocks nothing.
    const TInputGuard none(nullptr);
    EXPECT_FALSE(TInputGuard::Blocks(w.edit->Widget()));
}
