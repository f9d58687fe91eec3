#include "Forms.h"

#include "Application.h"
#include "ControlWidget.h"
#include "FocusTracker.h"
#include "FormReader.h"
#include "PostedMessages.h"
#include "Screen.h"
#include "WindowBackingStore.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

// The window of a form: closing it from the title bar goes through the form's Close.
class FormWidget : public ForwardingWidget<QWidget> {
public:
    FormWidget() : ForwardingWidget<QWidget>(true, nullptr, Qt::Window) {}

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (auto* form = dynamic_cast<TForm*>(TWinControl::FromWidget(this)))
            GuardedCall([form] { form->closeFromWindow(); });
    }
    // The window system resized or moved the window: the form takes the bounds, so that
    // aligned controls follow and OnResize runs.
    void resizeEvent(QResizeEvent* e) override
    {
        ForwardingWidget<QWidget>::resizeEvent(e);
        windowMoved();
    }
    void moveEvent(QMoveEvent* e) override
    {
        ForwardingWidget<QWidget>::moveEvent(e);
        windowMoved();
    }
    void changeEvent(QEvent* e) override
    {
        ForwardingWidget<QWidget>::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange)
            if (auto* form = dynamic_cast<TForm*>(TWinControl::FromWidget(this)))
                GuardedCall([form] { form->windowStateFromWindow(); });
        // The screen lists forms most recently activated first.
        if (e->type() == QEvent::ActivationChange && isActiveWindow())
            if (auto* form = dynamic_cast<TForm*>(TWinControl::FromWidget(this))) {
                Screen()->FormActivated(form);
                if (form->OnActivate)
                    GuardedCall([form] { form->OnActivate(form); });
            }
    }

private:
    void windowMoved()
    {
        if (auto* form = dynamic_cast<TForm*>(TWinControl::FromWidget(this)))
            GuardedCall([form] { form->windowMoved(); });
    }
};

TForm::TForm(TComponent* owner) : TWinControl(owner, new FormWidget)
{
    visible_ = false;
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    Widget()->setFont(Font()->ToQFont());
    Screen()->AddForm(this);
}

TForm::~TForm()
{
    BeginDestruction();
    Screen()->RemoveForm(this);
    // The menu (often owned by the form, so freed after it) leaves while the form is whole.
    if (TMainMenu* menu = std::exchange(menu_, nullptr)) {
        RemoveFreeNotification(menu);
        menu->attach(nullptr);
    }
    if (Application && Application->MainForm() == this && !Application->Destroying())
        Application->Terminate();
}

void TForm::SetCaption(const UnicodeString& caption)
{
    caption_ = caption;
    Widget()->setWindowTitle(caption);
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    applyBorderStyle();
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    borderIcons_ = icons;
    applyBorderStyle();
}

void TForm::SetWindowState(TWindowState state)
{
    windowState_ = state;
    if (Visible())
        applyWindowState();
}

void TForm::windowStateFromWindow()
{
    const Qt::WindowStates state = Widget()->windowState();
    if (state & Qt::WindowMinimized)
        windowState_ = wsMinimized;
    else if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        windowState_ = wsMaximized;
    else
        windowState_ = wsNormal;
}

bool TForm::showsNormal() const
{
    return windowState_ == wsNormal && !(Widget()->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

TRect TForm::NormalBounds() const
{
    // The window system may resize a window before it says it maximised it, so the bounds are
    // kept as they were last set in the normal state rather than read back.
    if (showsNormal() || normalBounds_.Width() <= 0 || normalBounds_.Height() <= 0)
        return Bounds(Left(), Top(), Width(), Height());
    return normalBounds_;
}

void TForm::applyWindowState()
{
    switch (windowState_) {
    case wsMaximized: Widget()->showMaximized(); break;
    case wsMinimized: Widget()->showMinimized(); break;
    case wsNormal: Widget()->showNormal(); break;
    }
}

void TForm::SetFormStyle(TFormStyle style)
{
    formStyle_ = style;
    applyBorderStyle();
}

bool TForm::fixedSize() const
{
    return borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow;
}

void TForm::applyBorderStyle()
{
    Qt::WindowFlags flags = Qt::Window;
    switch (borderStyle_) {
    case bsNone: flags |= Qt::FramelessWindowHint; break;
    case bsDialog: flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool; break;
    default: break;
    }
    if (formStyle_ == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (borderStyle_ != bsDialog && borderStyle_ != bsNone && !(borderIcons_ == TBorderIcons{biSystemMenu, biMinimize, biMaximize})) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_.Contains(biSystemMenu)) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (borderIcons_.Contains(biMinimize))
                flags |= Qt::WindowMinimizeButtonHint;
            if (borderIcons_.Contains(biMaximize))
                flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    const bool shown = Widget()->isVisible();
    Widget()->setWindowFlags(flags);
    if (fixedSize())
        Widget()->setFixedSize(std::max(0, Width() - frame_.Left - frame_.Right), std::max(0, Height() - frame_.Top - frame_.Bottom));
    else
        Widget()->setMinimumSize(0, 0), Widget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (shown)
        Widget()->show();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    clientSized_ = false;
    const bool wasPlacing = std::exchange(placing_, true);
    try {
        // The window keeps to its fixed size, so that size moves first.
        if (fixedSize())
            Widget()->setFixedSize(std::max(width - frame_.Left - frame_.Right, 0), std::max(height - frame_.Top - frame_.Bottom, 0));
        TWinControl::SetBounds(left, top, width, height);
        if (showsNormal())
            normalBounds_ = Bounds(left, top, width, height);
        if (!followingWindow_)
            outerBoundsPending_ = frame_ == TRect{0, 0, 0, 0};
        placeWindow();
    } catch (...) {
        placing_ = wasPlacing;
        throw;
    }
    placing_ = wasPlacing;
}

int TForm::ClientWidth() const
{
    return std::max(0, Width() - frame_.Left - frame_.Right);
}

int TForm::ClientHeight() const
{
    return std::max(0, Height() - frame_.Top - frame_.Bottom - barHeight());
}

void TForm::SetClientWidth(int width)
{
    SetWidth(std::max(width, 0) + frame_.Left + frame_.Right);
    clientSized_ = true;
}

void TForm::SetClientHeight(int height)
{
    SetHeight(std::max(height, 0) + frame_.Top + frame_.Bottom + barHeight());
    clientSized_ = true;
}

int TForm::barHeight() const
{
    const QMenuBar* bar = menu_ ? menu_->Bar() : nullptr;
    if (!bar)
        return 0;
    const int width = std::max(1, Width() - frame_.Left - frame_.Right);
    const int h = bar->heightForWidth(width);
    return h > 0 ? h : bar->sizeHint().height();
}

void TForm::placeWindow()
{
    const bool wasPlacing = std::exchange(placing_, true);
    if (!followingWindow_) {
        // A desktop places a window by its frame. Given by its client area, a window whose frame
        // the window system has not told yet would get its title bar above the bounds, off the
        // screen for a window at the top; given by the frame's corner, the window system fits it.
        Widget()->resize(std::max(0, Width() - frame_.Left - frame_.Right), std::max(0, Height() - frame_.Top - frame_.Bottom));
        Widget()->move(Left(), Top());
    }
    const int innerWidth = std::max(0, Width() - frame_.Left - frame_.Right);
    const int innerHeight = std::max(0, Height() - frame_.Top - frame_.Bottom);
    const int bar = barHeight();
    if (QMenuBar* menuBar = menu_ ? menu_->Bar() : nullptr) {
        menuBar->setGeometry(0, 0, innerWidth, bar);
        menuBar->show();
    }
    if (QWidget* client = ClientWidget(); client != Widget())
        client->setGeometry(0, bar, innerWidth, std::max(0, innerHeight - bar));
    placedBarHeight_ = bar;
    placing_ = wasPlacing;
}

bool TForm::readFrame()
{
    const QWindow* window = Widget()->windowHandle();
    if (!window || !Widget()->isVisible())
        return false;
    const QMargins m = window->frameMargins();
    const TRect frame{m.left(), m.top(), m.right(), m.bottom()};
    if (frame == frame_)
        return false;
    frame_ = frame;
    return true;
}

void TForm::windowMoved()
{
    if (placing_)
        return;
    const bool client = clientSized_;
    const QRect inner = Widget()->geometry();
    if (readFrame() && std::exchange(outerBoundsPending_, false) && !client && showsNormal()) {
        // The program gave outer bounds before the frame was known: they hold, and the client
        // area inside them is smaller by the frame. A frame that changes later (a maximised
        // window loses its borders) is the window system's doing, and the bounds follow it.
        placeWindow();
        Realign();
        return;
    }
    const int left = inner.x() - frame_.Left, top = inner.y() - frame_.Top;
    const int width = inner.width() + frame_.Left + frame_.Right, height = inner.height() + frame_.Top + frame_.Bottom;
    if (left != Left() || top != Top() || width != Width() || height != Height()) {
        // The window is already where the window system put it: asking for that place again
        // would fight the desktop (a maximised window would take the asked size as its normal one).
        const bool wasFollowing = std::exchange(followingWindow_, true);
        try {
            SetBounds(left, top, width, height);
        } catch (...) {
            followingWindow_ = wasFollowing;
            throw;
        }
        followingWindow_ = wasFollowing;
        clientSized_ = client;
    }
}

void TForm::menuChanged()
{
    const int bar = barHeight();
    if (bar == placedBarHeight_)
        return;
    if (clientSized_) {
        // The client area keeps its size: the window grows or shrinks by the bar.
        SetBounds(Left(), Top(), Width(), Height() + bar - placedBarHeight_);
        clientSized_ = true;
    } else {
        placeWindow();
    }
    Realign();
}

void TForm::SetMenu(TMainMenu* menu)
{
    if (menu == menu_)
        return;
    if (menu_) {
        TMainMenu* old = std::exchange(menu_, nullptr);
        RemoveFreeNotification(old);
        if (old->form_ == this)
            old->attach(nullptr);
        menuChanged();
    }
    if (!menu)
        return;
    if (menu->form_)
        menu->form_->SetMenu(nullptr);
    menu_ = menu;
    FreeNotification(menu);
    if (ClientWidget() == Widget()) {
        // The controls move into a client widget below the bar.
        auto* client = new ForwardingWidget<QWidget>(true, Widget());
        client->setFocusPolicy(Qt::NoFocus);
        client->setGeometry(0, 0, ClientWidth(), ClientHeight());
        client->show();
        for (TWinControl* child : winChildren_) {
            if (!child->HandleAllocated())
                continue;
            QWidget* w = child->Widget();
            const bool shown = w->isVisibleTo(Widget());
            w->setParent(client);
            w->setGeometry(child->Left(), child->Top(), child->Width(), child->Height());
            w->setVisible(shown);
        }
        SetClientWidget(client);
    }
    menu->attach(this);
    menuChanged();
}

void TForm::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == menu_) {
        menu_ = nullptr;
        menuChanged();
    }
}

bool TForm::IsShortCut(TShortCut shortCut, TControl* focused)
{
    if (shortCut == scNone)
        return false;
    for (TControl* c = focused; c; c = c->Parent()) {
        if (TPopupMenu* popup = c->PopupMenu(); popup && popup->IsShortCut(shortCut))
            return true;
    }
    return menu_ && menu_->IsShortCut(shortCut);
}

bool TForm::DialogKey(WORD key, LPARAM modifiers)
{
    std::function<bool(const TWinControl*)> offer = [&](const TWinControl* parent) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            if (!c->Visible() || !c->Enabled())
                continue;
            if (c->Perform(CM_DIALOGKEY, key, modifiers) != 0)
                return true;
            if (auto* w = dynamic_cast<const TWinControl*>(c); w && offer(w))
                return true;
        }
        return false;
    };
    return offer(this);
}

TWinControl* TForm::ActiveControl() const
{
    return FocusTracker::FocusedIn(this);
}

bool TForm::Active() const
{
    return Widget()->isActiveWindow();
}

const std::any* TForm::FindHandler(const UnicodeString& name) const
{
    for (const auto& [key, handler] : handlers_) {
        // Names equal in any case are equally long; others are passed over without comparing.
        if (key.size() == name.size() && key.compare(name, Qt::CaseInsensitive) == 0)
            return &handler;
    }
    return nullptr;
}

void TForm::applyPosition()
{
    if (positioned_)
        return;
    positioned_ = true;
    QRect area;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    const TForm* centreOn = nullptr;
    switch (position_) {
    case poMainFormCenter:
        centreOn = Application ? Application->MainForm() : nullptr;
        break;
    case poOwnerFormCenter:
        centreOn = dynamic_cast<const TForm*>(Owner());
        if (!centreOn && Application)
            centreOn = Application->MainForm();
        break;
    case poScreenCenter:
    case poDesktopCenter:
        break;
    default:
        return;
    }
    if (centreOn == this || (centreOn && !centreOn->Visible()))
        centreOn = nullptr;
    const QRect around = centreOn ? centreOn->Widget()->frameGeometry() : area;
    const bool client = clientSized_;
    SetBounds(around.x() + (around.width() - Width()) / 2, around.y() + (around.height() - Height()) / 2, Width(), Height());
    clientSized_ = client;
}

void TForm::VisibleChanged()
{
    if (Visible()) {
        if (OnShow)
            OnShow(this);
        applyPosition();
        if (windowState_ == wsNormal) {
            Widget()->show();
            if (readFrame()) {
                // Now the frame is known: keep the client size or the outer bounds, whichever the
                // program gave last.
                outerBoundsPending_ = false;
                if (clientSized_) {
                    windowMoved();
                } else {
                    placeWindow();
                    Realign();
                }
                // A window centred by a size that lacked the frame is centred again as a whole.
                if (position_ == poMainFormCenter || position_ == poOwnerFormCenter || position_ == poScreenCenter || position_ == poDesktopCenter) {
                    positioned_ = false;
                    applyPosition();
                }
            }
        } else {
            applyWindowState();
        }
        createShownChildWindows();
        MapWindowBackingStore(Widget());
        // Unless OnShow or an earlier showing gave the focus to a control, the first tab stop
        // takes it, so the keys reach a control that shows it has them.
        const QWidget* focus = Widget()->focusWidget();
        if (!focus || focus == Widget() || !focus->isVisible()) {
            if (TWinControl* first = FindNextControl(nullptr, true, true, false); first && first->CanFocus())
                first->SetFocus();
        }
        // The control with the keys shows them from the start as after a Tab (a button or a box
        // its focus frame), since it takes Return and Space before any Tab.
        Widget()->setAttribute(Qt::WA_KeyboardFocusChange);
        Widget()->raise();
        Widget()->activateWindow();
    } else {
        if (OnHide)
            OnHide(this);
        Widget()->hide();
    }
}

void TForm::BringToFront()
{
    TWinControl::BringToFront();
    if (!Parent() && Widget()->isVisible())
        Widget()->activateWindow();
}

int TForm::ShowModal()
{
    if (Visible() || modal_)
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    modalResult_ = mrNone;
    modal_ = true;
    Widget()->setWindowModality(Qt::ApplicationModal);
    try {
        Show();
        for (;;) {
            if (Application && Application->Terminated()) {
                modalResult_ = mrCancel;
                break;
            }
            if (modalResult_ != mrNone) {
                closeModal();
                if (modalResult_ != mrNone)
                    break;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        }
    } catch (...) {
        modal_ = false;
        Widget()->setWindowModality(Qt::NonModal);
        Hide();
        throw;
    }
    modal_ = false;
    Hide();
    Widget()->setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TForm::closeModal()
{
    try {
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            if (OnClose)
                OnClose(this, action);
        }
        if (action == caNone)
            modalResult_ = mrNone;
        else if (action == caFree)
            Release();
    } catch (...) {
        modalResult_ = mrNone;
        HandleCurrentException(this);
    }
}

void TForm::Release()
{
    if (released_)
        return;
    released_ = true;
    if (!PostMessage(this, CM_RELEASE, 0, 0))
        released_ = false;
}

void TForm::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_RELEASE) {
        delete this;
        return;
    }
    TWinControl::WndProc(Message);
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close()
{
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    if (Application && Application->MainForm() == this) {
        Hide();
        Application->Terminate();
    } else {
        Hide();  // caMinimize also hides here
        if (action == caFree)
            Release();
    }
}

void TForm::closeFromWindow()
{
    Close();
}

void TForm::LoadDescription(const UnicodeString& nameOrPath)
{
    const QString path = nameOrPath.contains(u'/') ? nameOrPath : QStringLiteral(":/forms/%1.form").arg(nameOrPath);
    ReadFormDescription(this, path);
    for (const FieldBinding& field : fields_) {
        TComponent* c = FindComponent(field.name);
        if (!c || !field.bind(c))
            throw EFormError(QStringLiteral("%1: the form has no component %2 of the expected class").arg(path, field.name));
    }
    if (OnCreate)
        OnCreate(this);
}
