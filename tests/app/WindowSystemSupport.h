// The main window maximised offscreen and driven through its window, as the window system
// drives it: every press, move and release enters the top-level window at a point, so Qt hands
// enter and leave events to the widgets the mouse crosses, and menus pop up as real menus that
// the mouse picks from.
#pragma once

#include "FormatEditSupport.h"

#include "platform/gui/ScrollBox.h"
#include "platform/gui/StatusBar.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <memory>
#include <utility>

namespace apptest {

// Picks items from the menus that pop up, one caption after the other (a sub-menu's item after
// the item that opens it), with the mouse; a menu that shows no such item is closed, and the
// caption is left in `missing`.
class MenuPicker {
public:
    // With `rightButtonDown`, the right button that opened the menu is let go over it first, as
    // a user's click does once the menu has come up under the mouse.
    explicit MenuPicker(QStringList path, bool rightButtonDown = false) : path_(path.begin(), path.end()), rightDown_(rightButtonDown)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(20);
    }
    // True once every caption was picked.
    bool done() const { return path_.empty() && missing.isEmpty(); }
    // True once every caption was picked or a menu showed no such item.
    bool finished() const { return path_.empty(); }
    // True while the right button that opened the menu is still to be let go.
    bool rightButtonDown() const { return rightDown_; }
    // The caption no menu showed, or empty.
    QString missing;

private:
    void tick()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || path_.empty() || !menu->isVisible())
            return;
        if (menu == last_)
            return;  // the menu clicked last has not closed or opened its sub-menu yet
        if (std::exchange(rightDown_, false))
            QTest::mouseRelease(menu, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && action->text().section(u'\t', 0, 0).remove(u'&') == path_.front()) {
                path_.pop_front();
                last_ = menu;
                const QPoint at = menu->actionGeometry(action).center();
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
                if (path_.empty())
                    timer_.stop();
                return;
            }
        }
        missing = path_.front();
        path_.clear();
        timer_.stop();
        menu->close();
    }

    std::deque<QString> path_;
    bool rightDown_;
    QPointer<QMenu> last_;
    QTimer timer_;
};

// What driving through the window system adds to a main window (the window given is the one it
// drives): the window maximised, pop-up menus the platform's own.
class WindowSystem {
public:
    explicit WindowSystem(MainWindow& window) : window_(window)
    {
        window_.form->SetWindowState(wsMaximized);
        QApplication::processEvents();
    }
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    QWindow* window() const { return window_.form->Widget()->window()->windowHandle(); }
    // A point of a widget in the top-level window's coordinates.
    QPoint onWindow(const QWidget* w, const QPoint& local) const { return w->mapTo(window_.form->Widget()->window(), local); }
    // A page point (in page pixels) in the window's coordinates.
    QPoint onWindow(const QPoint& pagePoint) const { return onWindow(window_.page(), pagePoint); }
    // Inside a page object, in the window's coordinates.
    QPoint onObject(const char* name) const { return onWindow(MainWindow::inside(window_.object(name))); }
    // The middle of a tool bar button.
    QPoint onButton(const TControl* button) const
    {
        return onWindow(button->Parent()->Widget(), QPoint(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2));
    }
    // The bottom right of the status bar.
    QPoint onStatusBar() const
    {
        const QWidget* bar = window_.form->StatusBar->Widget();
        return onWindow(bar, QPoint(bar->width() - 20, bar->height() / 2));
    }
    // The grey area of the scroll box left of the page.
    QPoint leftOfPage() const
    {
        const QPoint pageLeft = onWindow(QPoint(0, 40));
        return QPoint(pageLeft.x() / 2, pageLeft.y());
    }
    // The top left grip of the object's frame, while it is selected.
    QPoint onGrip(const char* name) const
    {
        const nsResizeCtrl* frame = window_.form->FrameOf(window_.object(name));
        const TResizeGrip* grip = frame ? frame->Grip(0) : nullptr;
        return grip ? onWindow(QPoint(grip->Left() + 3, grip->Top() + 3)) : onObject(name);
    }

    void mouseTo(const QPoint& at) const
    {
        QTest::mouseMove(window(), at);
        QApplication::processEvents();
    }
    void clickOn(const QPoint& at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers m = {}) const
    {
        mouseTo(at);
        QTest::mouseClick(window(), button, m, at);
        QApplication::processEvents();
    }
    // Right-clicks at a point and picks the captions from the menu that pops up; false when the
    // menu did not show them all.
    bool popupPick(const QPoint& at, const QStringList& path) const
    {
        MenuPicker picker(path, true);
        mouseTo(at);
        QTest::mousePress(window(), Qt::RightButton, Qt::NoModifier, at);
        QApplication::processEvents();
        const bool ended = pickerEnds(picker);
        if (picker.rightButtonDown())
            QTest::mouseRelease(window(), Qt::RightButton, Qt::NoModifier, at);
        EXPECT_TRUE(picker.done()) << (ended ? "the menu showed no " + picker.missing : "no menu came up for " + path.value(0)).toStdString();
        return picker.done();
    }
    // Opens a menu of the menu bar with the mouse and picks the captions from it and its sub-menus.
    bool menuBarPick(const QString& title, const QStringList& path) const
    {
        QMenuBar* bar = window_.form->MainMenu->Bar();
        QAction* entry = nullptr;
        for (QAction* a : bar->actions())
            if (a->text().remove(u'&') == title)
                entry = a;
        if (!entry) {
            ADD_FAILURE() << "the menu bar has no " << title.toStdString();
            return false;
        }
        MenuPicker picker(path);
        clickOn(onWindow(bar, bar->actionGeometry(entry).center()));
        const bool ended = pickerEnds(picker);
        EXPECT_TRUE(picker.done()) << (ended ? "the menu showed no " + picker.missing : "the menu " + title + " did not come up").toStdString();
        return picker.done();
    }
    // A key as the keyboard gives it to the window.
    void pressKey(Qt::Key key) const
    {
        QTest::keyClick(window(), key);
        QApplication::processEvents();
    }

private:
    // Lets the picker work until it has picked every caption or found one missing; false when no
    // menu came up in all the test's patience.
    static bool pickerEnds(const MenuPicker& picker)
    {
        const QDeadlineTimer deadline(Patience);
        while (!picker.finished() && !deadline.hasExpired())
            QTest::qWait(20);
        return picker.finished();
    }

    MainWindow& window_;
    // Pop-up menus are the platform's own, picked from with the mouse.
    TScopedPopupMenuHandler platformMenus_{TPopupMenuHandler()};
};

// The main window in format-edit mode, driven through the window system: the window a user
// drives with the mouse and the keyboard on a desktop.
struct UserWindow : MainWindow, FormatEditing, WindowSystem {
    UserWindow() : FormatEditing(static_cast<MainWindow&>(*this)), WindowSystem(static_cast<MainWindow&>(*this)) {}
};

} // namespace apptest
