// The main window in format-edit mode, driven with the mouse and keys as a user does.
#pragma once

#include "FileTestSupport.h"

#include "controls/PaintPanel.h"
#include "model/CatalogueLookup.h"
#include "controls/ResizeCtrl.h"
#include "controls/WinLabel.h"
#include "platform/gui/Application.h"
#include "platform/gui/Menus.h"

#include <QPointer>
#include <QTest>

#include <vector>

namespace formatedit {

struct EditWindow : filetest::FileWindow {
    // The application object: its key hook carries the format-edit keys.
    TApplication application;
    // Every popup of the object menu: the component it was opened for, the items shown.
    struct Popup {
        TComponent* Component = nullptr;
        QStringList Shown;
        QStringList Ticked;
    };
    std::vector<Popup> popups;
    // The window that took the last press.
    QPointer<QWidget> grabber;
    // The item of the object menu to choose at its next popup, or empty for none.
    QString choose;
    TScopedPopupMenuHandler popupHandler{[this](TPopupMenu* menu, int, int) -> TMenuItem* {
        if (menu != form->ModifyLabelPopupMenu)
            return nullptr;
        Popup p;
        p.Component = menu->PopupComponent();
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

    QWidget* page() const { return form->MainPanel->Widget(); }
    TControl* object(const char* name) const { return form->FindPageControl(QString::fromLatin1(name)); }
    // A point inside a page object, in page pixels (a little in from its top left corner).
    QPoint inside(TControl* c) const { return QPoint(c->Left() + std::min(4, c->Width() / 2), c->Top() + std::min(4, c->Height() / 2)); }

    void formatMode(bool on)
    {
        if (form->ResizeEnableBtn->Down() != on)
            click(form->ResizeEnableBtn);
    }
    // The window a press at a page point reaches: the one there, or the nearest enabled parent
    // (a disabled window lets the press through, as the window system does).
    QWidget* receiverAt(const QPoint& p) const
    {
        QWidget* w = page()->childAt(p);
        if (!w)
            w = page();
        while (w != page() && !w->isEnabled())
            w = w->parentWidget();
        return w;
    }
    // Presses, moves and releases go where the window system sends them: the press to the window
    // under the mouse, the rest to the window that took the press.
    void press(const QPoint& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        grabber = receiverAt(p);
        QTest::mousePress(grabber, b, m, grabber->mapFrom(page(), p));
    }
    void move(const QPoint& p) const
    {
        QWidget* w = grabber ? grabber.data() : page();
        QTest::mouseMove(w, w->mapFrom(page(), p));
    }
    void release(const QPoint& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QWidget* w = grabber ? grabber.data() : page();
        QTest::mouseRelease(w, b, m, w->mapFrom(page(), p));
        grabber = nullptr;
    }
    void clickAt(const QPoint& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        press(p, b, m);
        release(p, b, m);
    }
    void clickObject(const char* name, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) { clickAt(inside(object(name)), b, m); }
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
    // The names of the selected objects, in selection order.
    QStringList selected() const
    {
        QStringList names;
        for (nsResizeCtrl* frame : form->SelectedFrames)
            names << (frame->Control() ? frame->Control()->Name() : QStringLiteral("?"));
        return names;
    }
    static typDocCompo* record(const char* name) { return FindCompo(QString::fromLatin1(name)); }
    static void keyOnWindow(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(w, k, m); }
};

} // namespace formatedit
