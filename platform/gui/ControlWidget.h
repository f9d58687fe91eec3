// The Qt side of windowed controls: widgets that hand their events to the owning control.
// Internal to the platform layer.
#pragma once

#include "Application.h"
#include "Menus.h"
#include "WinControl.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include <utility>

// Wraps any Qt widget class; `selfDrawn` widgets are painted by the control alone, the others
// (line edits and the like) keep their own painting and input handling after the control's.
template <class Base>
class ForwardingWidget : public Base {
public:
    template <class... Args>
    explicit ForwardingWidget(bool selfDrawn, Args&&... args) : Base(std::forward<Args>(args)...), selfDrawn_(selfDrawn)
    {
        this->setMouseTracking(true);
    }

protected:
    TWinControl* control() const { return TWinControl::FromWidget(this); }

    void paintEvent(QPaintEvent* e) override
    {
        if (!selfDrawn_) {
            Base::paintEvent(e);
            return;
        }
        if (TWinControl* c = control()) {
            QPainter painter(this);
            GuardedCall([&] { c->WidgetPaint(&painter); });
        }
    }
    // A control whose own pop-up menu answers the right button (on its release), or whose
    // press handler already showed one, does not also get the widget's built-in menu, such as
    // a line edit's cut-and-paste menu: one right click opens one menu. The Menu key has been
    // through the control as a key already (TWinControl::WidgetKey), where a handler of the
    // context menu took it.
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        if (std::exchange(pressShowedMenu_, false) && e->reason() == QContextMenuEvent::Mouse) {
            e->accept();
            return;
        }
        for (const TControl* c = control(); c; c = c->Parent()) {
            const TPopupMenu* menu = c->PopupMenu();
            if ((menu && menu->AutoPopup()) || (c->OnContextPopup && e->reason() == QContextMenuEvent::Keyboard)) {
                e->accept();
                return;
            }
        }
        Base::contextMenuEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override { mouse(e, [&] { Base::mousePressEvent(e); }); }
    void mouseReleaseEvent(QMouseEvent* e) override { mouse(e, [&] { Base::mouseReleaseEvent(e); }); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mouse(e, [&] { Base::mouseDoubleClickEvent(e); }); }
    void mouseMoveEvent(QMouseEvent* e) override { mouse(e, [&] { Base::mouseMoveEvent(e); }); }
    void leaveEvent(QEvent* e) override
    {
        if (TWinControl* c = control())
            GuardedCall([&] { c->WidgetLeave(); });
        Base::leaveEvent(e);
    }
        void wheelEvent(QWheelEvent* e) override
    {
        if (TWinControl* c = control())
            GuardedCall([&] { c->WidgetWheel(e); });
        e->accept();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        TWinControl* c = control();
        if (!c) {
            Base::keyPressEvent(e);
            return;
        }
        int key = e->key();
        QString text = e->text();
        bool pass = false;
        {
            WidgetEventScope scope(this);
            GuardedCall([&] { pass = c->WidgetKey(e, &key, &text); });
        }
        if (pass && !selfDrawn_) {
            if (key == e->key() && text == e->text()) {
                Base::keyPressEvent(e);
            } else {
                QKeyEvent changed(e->type(), key, e->modifiers(), text, e->isAutoRepeat(), ushort(e->count()));
                Base::keyPressEvent(&changed);
            }
        }
        e->accept();  // keys never travel on to the parent window
    }
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        TWinControl* c = control();
        QString commit = e->commitString();
        if (c && !commit.isEmpty())
            GuardedCall([&] { commit = c->WidgetInputMethod(commit); });
        if (selfDrawn_) {
            e->accept();
            return;
        }
        if (commit == e->commitString()) {
            Base::inputMethodEvent(e);
        } else {
            QInputMethodEvent changed(e->preeditString(), e->attributes());
            changed.setCommitString(commit, e->replacementStart(), e->replacementLength());
            Base::inputMethodEvent(&changed);
        }
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        TWinControl* c = control();
        if (c && c->AcceptsFiles() && e->mimeData()->hasUrls())
            e->acceptProposedAction();
        else
            Base::dragEnterEvent(e);
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        TWinControl* c = control();
        if (c && c->AcceptsFiles() && e->mimeData()->hasUrls())
            e->acceptProposedAction();
        else
            Base::dragMoveEvent(e);
    }
    void dropEvent(QDropEvent* e) override
    {
        TWinControl* c = control();
        if (!c || !c->AcceptsFiles()) {
            Base::dropEvent(e);
            return;
        }
        TStringList files;
        for (const QUrl& url : e->mimeData()->urls()) {
            if (!url.isLocalFile())
                continue;
            const QFileInfo info(url.toLocalFile());
            if (info.exists() && !info.isDir())
                files.Add(url.toLocalFile());
        }
        e->acceptProposedAction();
        GuardedCall([&] { c->WidgetDropFiles(files); });
    }
    // Tab belongs to the control's form, which walks its own tab order (TWinControl::WidgetKey),
    // not to the widgets' focus chain: the key reaches keyPressEvent instead. Widgets inside the
    // control ask their parents, so they reach here too.
    bool focusNextPrevChild(bool next) override { return control() ? false : Base::focusNextPrevChild(next); }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            if (TWinControl* c = control()) {
                auto* help = static_cast<QHelpEvent*>(e);
                const QString hint = c->WidgetHintAt(help->pos().x(), help->pos().y());
                if (hint.isEmpty())
                    QToolTip::hideText();
                else
                    QToolTip::showText(help->globalPos(), hint, this);
                return true;
            }
        }
        return Base::event(e);
    }

private:
    template <class F>
    void mouse(QMouseEvent* e, F base)
    {
        const bool rightPress = e->type() == QEvent::MouseButtonPress && e->button() == Qt::RightButton;
        const unsigned menusBefore = PopupMenusShown();
        if (TWinControl* c = control()) {
            WidgetEventScope scope(this);
            GuardedCall([&] { c->WidgetMouse(e); });
        }
        // The window system asks for the context menu after the press (or its release) is
        // handled, and a menu the handler showed has already closed by then.
        if (rightPress)
            pressShowedMenu_ = PopupMenusShown() != menusBefore;
        if (!selfDrawn_)
            base();
        e->accept();
    }
    bool selfDrawn_;
    bool pressShowedMenu_ = false;
};
