// The page in format-edit mode, driven with the mouse as the page's own widgets take it: a press
// goes to the widget under the mouse, moves and the release to the one that took the press. The
// application object is there, as in the program, for its key hook carries the format-edit
// keys; the object menu is answered by the test.
#pragma once

#include "MainWindowSupport.h"

#include "controls/PaintPanel.h"
#include "controls/ResizeCtrl.h"
#include "controls/WinLabel.h"
#include "platform/gui/Application.h"
#include "platform/gui/Menus.h"

#include <QPointer>
#include <QTest>

#include <algorithm>
#include <vector>

namespace apptest {

// What format editing adds to a main window (the window given is the one it drives).
class FormatEditing {
public:
    explicit FormatEditing(MainWindow& window) : window_(window) {}
    FormatEditing(const FormatEditing&) = delete;
    FormatEditing& operator=(const FormatEditing&) = delete;

    // The application object: its key hook carries the format-edit keys.
    TApplication application;
    // Every popup of the object menu: the component it was opened for, the items shown, the
    // screen point it opened at and the objects selected while it showed.
    struct Popup {
        TComponent* Component = nullptr;
        QStringList Shown;
        QStringList Ticked;
        QPoint At;
        QStringList Selected;
    };
    std::vector<Popup> popups;
    // The item of the object menu to choose at its next popup, or empty for none.
    QString choose;

    // Turns format-edit mode on or off with its tool bar button.
    void formatMode(bool on) const
    {
        if (window_.form->ResizeEnableBtn->Down() != on)
            window_.click(window_.form->ResizeEnableBtn);
    }
    // The names of the selected objects, in selection order.
    QStringList selected() const
    {
        QStringList names;
        for (nsResizeCtrl* frame : window_.form->SelectedFrames)
            names << (frame->Control() ? frame->Control()->Name() : QStringLiteral("?"));
        return names;
    }

    // The window a press at a page point reaches: the one there, or the nearest enabled parent
    // (a disabled window lets the press through, as the window system does).
    QWidget* receiverAt(const QPoint& p) const
    {
        QWidget* page = window_.page();
        QWidget* w = page->childAt(p);
        if (!w)
            w = page;
        while (w != page && !w->isEnabled())
            w = w->parentWidget();
        return w;
    }
    // Presses, moves and releases at page points go where the window system sends them: the
    // press to the window under the mouse, the rest to the window that took the press.
    void press(const QPoint& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        grabber_ = receiverAt(p);
        QTest::mousePress(grabber_, b, m, grabber_->mapFrom(window_.page(), p));
    }
    void move(const QPoint& p) const
    {
        QWidget* w = grabber_ ? grabber_.data() : window_.page();
        QTest::mouseMove(w, w->mapFrom(window_.page(), p));
    }
    void release(const QPoint& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QWidget* w = grabber_ ? grabber_.data() : window_.page();
        QTest::mouseRelease(w, b, m, w->mapFrom(window_.page(), p));
        grabber_ = nullptr;
    }
    void clickAt(const QPoint& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        press(p, b, m);
        release(p, b, m);
    }
    void clickObject(const char* name, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        clickAt(MainWindow::inside(window_.object(name)), b, m);
    }
    // Press, moves in steps of at most 4 pixels, release: a drag of the mouse on the page.
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers atPress = {}, Qt::KeyboardModifiers atRelease = {})
    {
        press(from, Qt::LeftButton, atPress);
        QPoint p = from;
        while (p != to) {
            const QPoint d = to - p;
            p += QPoint(std::clamp(d.x(), -4, 4), std::clamp(d.y(), -4, 4));
            move(p);
        }
        release(to, Qt::LeftButton, atRelease);
    }

private:
    MainWindow& window_;
    // The window that took the last press.
    QPointer<QWidget> grabber_;
    TScopedPopupMenuHandler popupHandler_{[this](TPopupMenu* menu, int x, int y) -> TMenuItem* {
        if (menu != window_.form->ModifyLabelPopupMenu)
            return nullptr;
        Popup p;
        p.Component = menu->PopupComponent();
        p.At = QPoint(x, y);
        p.Selected = selected();
        TMenuItem* chosen = nullptr;
        for (int i = 0; i < menu->Items()->Count(); ++i) {
            TMenuItem* item = menu->Items()->Items(i);
            if (!item->Visible())
                continue;
            p.Shown << item->Name();
            if (item->Checked())
                p.Ticked << item->Name();
            if (item->Name() == choose)
                chosen = item;
        }
        popups.push_back(p);
        choose.clear();
        return chosen;
    }};
};

// The main window with format editing: the format-edit tests' window.
struct EditWindow : MainWindow, FormatEditing {
    EditWindow() : FormatEditing(static_cast<MainWindow&>(*this)) {}
};

} // namespace apptest
