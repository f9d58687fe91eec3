#include "WinControl.h"

#include "Application.h"
#include "ControlWidget.h"
#include "Cursors.h"
#include "DragSession.h"
#include "FocusTracker.h"
#include "Forms.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QHashFunctions>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace {

// Why the focus moves when a control is given it: the Tab walk says so, and a one-line edit
// reached by Tab then selects its whole text, as a dialog's edit does.
Qt::FocusReason focusReason = Qt::OtherFocusReason;

constexpr char controlProperty[] = "ledgrinControl";

// Widgets handling a forwarded event right now, innermost last.
std::vector<QWidget*> widgetsInEvent;

TShiftState shiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton)
{
    TShiftState s;
    if (mods & Qt::ShiftModifier)
        s << ssShift;
    if (mods & Qt::ControlModifier)
        s << ssCtrl;
    if (mods & Qt::AltModifier)
        s << ssAlt;
    if (buttons & Qt::LeftButton)
        s << ssLeft;
    if (buttons & Qt::RightButton)
        s << ssRight;
    if (buttons & Qt::MiddleButton)
        s << ssMiddle;
    return s;
}

bool buttonOf(Qt::MouseButton b, TMouseButton* out)
{
    switch (b) {
    case Qt::LeftButton: *out = mbLeft; return true;
    case Qt::RightButton: *out = mbRight; return true;
    case Qt::MiddleButton: *out = mbMiddle; return true;
    default: return false;
    }
}

} // namespace

struct TWinControl::ChildNameIndex {
    // Each name's first child in stacking order.
    std::unordered_map<UnicodeString, TControl*> first;
    // Some name belongs to more than one child: then a change of order can change an answer.
    bool namesRepeat = false;
};

TWinControl::TWinControl(TComponent* owner) : TWinControl(owner, new ForwardingWidget<QWidget>(true)) {}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner), widget_(widget), brush_(new TBrush)
{
    init();
}

TWinControl::TWinControl(TComponent* owner, TWindowOnDemand) : TControl(owner), brush_(new TBrush)
{
    brush_->SetColor(Color());
    brush_->OnChange = [this](TObject*) { Invalidate(); };
}

void TWinControl::init()
{
    FocusTracker::Ensure();
    widget_->setProperty(controlProperty, QVariant::fromValue(static_cast<void*>(this)));
    widget_->setAutoFillBackground(false);
    widget_->setFocusPolicy(Qt::NoFocus);
    widget_->hide();
    brush_->SetColor(Color());
    brush_->OnChange = [this](TObject*) { Invalidate(); };
}

QWidget* TWinControl::Widget() const
{
    if (!widget_)
        const_cast<TWinControl*>(this)->createWindow();
    return widget_;
}

// Makes the window of a control made without one and gives it the control's state: bounds,
// enabled state, font, cursor, tab stop, file drops, its place among its siblings' windows.
void TWinControl::createWindow()
{
    widget_ = new ForwardingWidget<QWidget>(true);
    init();
    widget_->setGeometry(Left(), Top(), Width(), Height());
    widget_->setEnabled(Enabled());
    widget_->setFont(Font()->ToQFont());
    widget_->setCursor(ToQCursor(Cursor()));
    if (tabStop_)
        widget_->setFocusPolicy(Qt::TabFocus);
    widget_->setAcceptDrops(acceptFiles_);
    if (TWinControl* parent = Parent()) {
        widget_->setParent(parent->ClientWidget());
        // Below the first later sibling that has a window already.
        auto self = std::find(parent->winChildren_.begin(), parent->winChildren_.end(), this);
        TWinControl* above = nullptr;
        for (auto it = self == parent->winChildren_.end() ? self : self + 1; it != parent->winChildren_.end() && !above; ++it) {
            if ((*it)->widget_)
                above = *it;
        }
        if (above)
            widget_->stackUnder(above->widget_);
        else
            widget_->raise();
        parent->applyTabOrder();
    }
    updateWidgetVisibility();
}

TWinControl::~TWinControl()
{
    dying_ = true;
    // Freeing the children and the window below may send leave events; none may reach this.
    ForgetMouseControl(this);
    // Children go first, each taking its own window with it.
    while (!winChildren_.empty())
        delete winChildren_.back();
    while (!graphicChildren_.empty())
        delete graphicChildren_.back();
    FocusTracker::ControlDestroyed(this);
    if (widget_)
        widget_->setProperty(controlProperty, QVariant());
    if (parent_) {
        parent_->removeChild(this);
        if (Align() != alNone && !parent_->dying_)
            parent_->AlignControls(nullptr);
        parent_ = nullptr;
    }
    // A handler may free its own control (a frame freed in its release); the widget still
    // finishes that event, so it goes once control returns to the event loop.
    if (!widget_) {
    } else if (std::find(widgetsInEvent.begin(), widgetsInEvent.end(), widget_) != widgetsInEvent.end()) {
        widget_->hide();
        widget_->deleteLater();
    } else {
        delete widget_;
    }
    brush_->OnChange = nullptr;
    delete brush_;
}

TWinControl* TWinControl::FromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(controlProperty);
        if (v.isValid())
            return static_cast<TWinControl*>(v.value<void*>());
    }
    return nullptr;
}

WidgetEventScope::WidgetEventScope(QWidget* widget)
{
    widgetsInEvent.push_back(widget);
}

WidgetEventScope::~WidgetEventScope()
{
    widgetsInEvent.pop_back();
}

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount())
        throw EComponentError(QStringLiteral("Control index %1 out of range").arg(index));
    if (index < int(graphicChildren_.size()))
        return graphicChildren_[size_t(index)];
    return winChildren_[size_t(index) - graphicChildren_.size()];
}

bool TWinControl::ContainsControl(const TControl* control) const
{
    for (const TControl* c = control; c; c = c->Parent()) {
        if (c == this)
            return true;
    }
    return false;
}

TControl* TWinControl::ChildNamed(const UnicodeString& name) const
{
    if (name.isEmpty())
        return nullptr;
    if (!childNames_) {
        childNames_ = std::make_unique<ChildNameIndex>();
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* child = Controls(i);
            if (!child->Name().isEmpty() && !childNames_->first.emplace(child->Name(), child).second)
                childNames_->namesRepeat = true;
        }
    }
    const auto found = childNames_->first.find(name);
    return found == childNames_->first.end() ? nullptr : found->second;
}

void TWinControl::childNameAdded(const TControl* child)
{
    if (!childNames_ || child->Name().isEmpty())
        return;
    // A windowless child comes before every windowed one, so a name already known may now be
    // answered by the new child: the index is made anew then.
    if (!childNames_->first.emplace(child->Name(), const_cast<TControl*>(child)).second)
        childNames_.reset();
}

void TWinControl::childNameRemoved(const TControl* child)
{
    if (!childNames_ || child->Name().isEmpty())
        return;
    if (childNames_->namesRepeat) {
        childNames_.reset();
        return;
    }
    const auto found = childNames_->first.find(child->Name());
    if (found != childNames_->first.end() && found->second == child)
        childNames_->first.erase(found);
}

void TWinControl::childRenamed()
{
    childNames_.reset();
}

void TWinControl::childReordered()
{
    if (childNames_ && childNames_->namesRepeat)
        childNames_.reset();
}

void TWinControl::addChild(TControl* child)
{
    childNameAdded(child);
    if (auto* win = dynamic_cast<TWinControl*>(child)) {
        winChildren_.push_back(win);
        if (win->tabOrder_ < 0)
            win->tabOrder_ = int(winChildren_.size()) - 1;
        // A child without a window stays without one until it is needed; a child with one
        // needs this control's window to sit in.
        if (win->widget_) {
            win->widget_->setParent(ClientWidget());
            win->widget_->setGeometry(win->Left(), win->Top(), win->Width(), win->Height());
            win->widget_->raise();
            applyTabOrder();
        }
        win->updateWidgetVisibility();
    } else {
        graphicChildren_.push_back(child);
        child->Invalidate();
    }
}

void TWinControl::removeChild(TControl* child)
{
    // Searched from the end: children go last first, whether this control's destructor frees
    // them or their owner does, so a parent of thousands finds each at once.
    if (auto* win = dynamic_cast<TWinControl*>(child)) {
        const auto it = std::find(winChildren_.rbegin(), winChildren_.rend(), win);
        if (it == winChildren_.rend())
            return;
        winChildren_.erase(std::next(it).base());
        childNameRemoved(child);
        if (win->widget_ && (!win->Destroying() || win->widget_->parentWidget() == ClientWidget())) {
            win->widget_->hide();
            win->widget_->setParent(nullptr);
        }
    } else {
        const auto it = std::find(graphicChildren_.rbegin(), graphicChildren_.rend(), child);
        if (it == graphicChildren_.rend())
            return;
        if (widget_)
            ClientWidget()->update(child->Left(), child->Top(), child->Width(), child->Height());
        graphicChildren_.erase(std::next(it).base());
        childNameRemoved(child);
    }
}

void TWinControl::SetParent(TWinControl* parent)
{
    TControl::SetParent(parent);
    updateWidgetVisibility();
}

void TWinControl::updateWidgetVisibility()
{
    if (dynamic_cast<TForm*>(this))
        return;  // forms show through Show and ShowModal
    const bool shown = Visible() && Parent() != nullptr;
    if (!widget_) {
        // A control without a window gets one when it shows in a parent's window that shows.
        if (shown && Parent()->widget_ && Parent()->widget_->isVisible())
            createWindow();
        return;
    }
    if (shown && widgetFontPending_ && !fontWaitsForRead()) {
        // A hidden control's font that waited for the show.
        widgetFontPending_ = false;
        widget_->setFont(Font()->ToQFont());
    }
    widget_->setVisible(shown);
    if (widget_->isVisible())
        createShownChildWindows();
}

// Children without a window get theirs once this control's window shows.
void TWinControl::createShownChildWindows()
{
    for (TWinControl* child : winChildren_) {
        if (!child->widget_ && child->Visible())
            child->createWindow();
    }
}

void TWinControl::VisibleChanged()
{
    updateWidgetVisibility();
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    TControl::SetBounds(left, top, width, height);
}

QWidget* TWinControl::ClientWidget() const
{
    QWidget* own = Widget();
    return client_ ? client_ : own;
}

void TWinControl::EnableAlign()
{
    if (alignDisabled_ > 0 && --alignDisabled_ == 0)
        AlignControls(nullptr);
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    applyPendingFonts();
    finishingRead_ = true;
    try {
        AlignControls(nullptr);
    } catch (...) {
        finishingRead_ = false;
        throw;
    }
    finishingRead_ = false;
}

namespace {

// Where a child of one alignment lies along the parent's edges, for keeping their order:
// top and left ones count from the start, bottom and right ones from the far edge.
int alignKey(const TControl* c)
{
    switch (c->Align()) {
    case alTop: return c->Top();
    case alBottom: return -(c->Top() + c->Height());
    case alLeft: return c->Left();
    case alRight: return -(c->Left() + c->Width());
    default: return 0;
    }
}

} // namespace

void TWinControl::AlignControls(TControl* moved)
{
    if (aligning_ || dying_ || alignDisabled_ > 0 || Loading())
        return;
    // A child that is not aligned moves nothing the layout depends on: the layout stays as the
    // last change left it. Walking every sibling on each move made a band of hundreds of
    // controls slow to build, quadratically.
    if (moved && moved->Align() == alNone)
        return;
    std::vector<TControl*> aligned;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Align() != alNone && c->Visible())
            aligned.push_back(c);
    }
    if (aligned.empty())
        return;
    aligning_ = true;
    try {
        TRect r = AlignRect();
        for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
            std::vector<TControl*> docked;
            std::copy_if(aligned.begin(), aligned.end(), std::back_inserter(docked), [align](const TControl* c) { return c->Align() == align; });
            std::stable_sort(docked.begin(), docked.end(), [moved](const TControl* a, const TControl* b) {
                const int ka = alignKey(a), kb = alignKey(b);
                return ka != kb ? ka < kb : a == moved && b != moved;
            });
            for (TControl* c : docked) {
                const int w = std::max(0, r.Width()), h = std::max(0, r.Height());
                switch (align) {
                case alTop:
                    c->SetBounds(r.Left, r.Top, w, c->Height());
                    r.Top = std::min(r.Bottom, r.Top + c->Height());
                    break;
                case alBottom:
                    c->SetBounds(r.Left, r.Bottom - c->Height(), w, c->Height());
                    r.Bottom = std::max(r.Top, r.Bottom - c->Height());
                    break;
                case alLeft:
                    c->SetBounds(r.Left, r.Top, c->Width(), h);
                    r.Left = std::min(r.Right, r.Left + c->Width());
                    break;
                case alRight:
                    c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), h);
                    r.Right = std::max(r.Left, r.Right - c->Width());
                    break;
                default:
                    c->SetBounds(r.Left, r.Top, w, h);
                    break;
                }
            }
        }
    } catch (...) {
        aligning_ = false;
        throw;
    }
    aligning_ = false;
}

void TWinControl::SetEnabled(bool enabled)
{
    TControl::SetEnabled(enabled);
    if (!widget_)
        return;
    widget_->setEnabled(enabled);
    if (enabled)
        takeBackFocus();
}

void TWinControl::takeBackFocus()
{
    // Disabling the control that held the keys left its window with no focus at all, while the
    // form still names the control as its active one and the control still looks it; enabled
    // again, it has the keys again, unless another control took them meanwhile.
    const TForm* form = ParentForm();
    TWinControl* active = form ? form->ActiveControl() : nullptr;
    if (!active || (active != this && !ContainsControl(active)) || !active->CanFocus())
        return;
    const QWidget* window = form->Widget();
    if (!window->isVisible() || window->focusWidget())
        return;
    active->Widget()->setFocus(Qt::OtherFocusReason);
}

void TWinControl::Invalidate()
{
    if (widget_)
        widget_->update();
}

void TWinControl::Repaint()
{
    if (widget_)
        widget_->repaint();
}

void TWinControl::BringToFront()
{
    if (TWinControl* p = Parent()) {
        auto& list = p->winChildren_;
        list.erase(std::find(list.begin(), list.end(), this));
        list.push_back(this);
        p->childReordered();
    }
    if (widget_)
        widget_->raise();
}

void TWinControl::SendToBack()
{
    if (TWinControl* p = Parent()) {
        auto& list = p->winChildren_;
        list.erase(std::find(list.begin(), list.end(), this));
        list.insert(list.begin(), this);
        p->childReordered();
    }
    if (widget_)
        widget_->lower();
}

void TWinControl::ColorChanged()
{
    brush_->OnChange = nullptr;
    brush_->SetColor(Color());
    brush_->OnChange = [this](TObject*) { Invalidate(); };
    Invalidate();
}

void TWinControl::applyPendingFonts()
{
    if (widgetFontPending_) {
        widgetFontPending_ = false;
        if (widget_)
            widget_->setFont(Font()->ToQFont());
    }
    // A child still being read gives its part its font when its own reading ends.
    for (TWinControl* child : winChildren_) {
        if (!child->Loading())
            child->applyPendingFonts();
    }
}

bool TWinControl::fontWaitsForRead() const
{
    for (const TWinControl* c = this; c; c = c->Parent()) {
        if (c->Loading())
            return true;
    }
    return false;
}

void TWinControl::FontChanged()
{
    // A description sets a font part by part (and the parent's first): the widget lays its text
    // out again for each font it gets, so while reading it gets only the last one. The parts a
    // control makes itself (a field's inner edit) follow each change of the control being read,
    // so they too wait until it is read.
    if (windowFontWaits())
        widgetFontPending_ = true;
    else if (widget_)
        widget_->setFont(Font()->ToQFont());
    Invalidate();
}

void TWinControl::CursorChanged()
{
    if (widget_)
        widget_->setCursor(ToQCursor(Cursor()));
}

void TWinControl::HintChanged()
{
    // Tooltips are answered on demand (WidgetHintAt), which also covers windowless children.
}

void TWinControl::SetTabStop(bool tabStop)
{
    tabStop_ = tabStop;
    if (widget_ && (widget_->focusPolicy() != Qt::NoFocus || tabStop))
        widget_->setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
}

void TWinControl::SetTabOrder(int tabOrder)
{
    // The window chain already follows the orders: setting one again would only sort the
    // siblings to the same chain.
    if (tabOrder == tabOrder_)
        return;
    tabOrder_ = tabOrder;
    if (Parent())
        Parent()->applyTabOrder();
}

void TWinControl::applyTabOrder()
{
    std::vector<TWinControl*> order;
    for (TWinControl* child : winChildren_) {
        if (child->widget_)
            order.push_back(child);
    }
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tabOrder_ < b->tabOrder_; });
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->widget_, order[i]->widget_);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    std::vector<TWinControl*> children = winChildren_;
    std::stable_sort(children.begin(), children.end(), [](auto* a, auto* b) { return a->tabOrder_ < b->tabOrder_; });
    for (TWinControl* child : children) {
        list.push_back(child);
        child->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const auto found = std::find(list.begin(), list.end(), current);
    const size_t count = list.size();
    // A control outside the list starts the walk at an end, so the first step reaches the other.
    const size_t start = found != list.end() ? size_t(found - list.begin()) : goForward ? count - 1 : 0;
    size_t i = start;
    do {
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TWinControl* c = list[i];
        if (c->CanFocus() && (!checkTabStop || c->TabStopNow()) && (!checkParent || c->Parent() == this))
            return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop))
        next->SetFocus();
}

bool TWinControl::Focused() const
{
    return widget_ && widget_->hasFocus();
}

bool TWinControl::CanFocus() const
{
    for (const TControl* c = this; c; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled())
            return false;
    }
    return true;
}

void TWinControl::SetFocus()
{
    // A form being shown (its OnShow runs before the window appears) hands the focus over
    // when the window does.
    if (TForm* form = ParentForm(); form && form != this && !form->Widget()->isVisible() && !form->Visible())
        throw EInvalidOperation(QStringLiteral("Cannot focus a control on a hidden window"));
    Widget()->setFocus(focusReason);
}

void TWinControl::DragAcceptFiles(bool accept)
{
    acceptFiles_ = accept;
    if (widget_)
        widget_->setAcceptDrops(accept);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::KeyDown(WORD& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char16_t& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

TControl* TWinControl::controlAt(int x, int y) const
{
    for (auto it = graphicChildren_.rbegin(); it != graphicChildren_.rend(); ++it) {
        TControl* c = *it;
        if (c->Visible() && c->Enabled() && c->BoundsRect().Contains({x, y}))
            return c;
    }
    return nullptr;
}

void TWinControl::WidgetPaint(QPainter* painter)
{
    if (client_ && painter->device() != client_) {
        PaintNonClient(painter);
        return;
    }
    if (eraseBackground_ && brush_->Style() != bsClear)
        painter->fillRect(QRect(0, 0, Width(), Height()), ToQColor(brush_->Color()));
    PaintWindow(painter);
    for (TControl* child : graphicChildren_) {
        if (!child->Visible())
            continue;
        painter->save();
        painter->translate(child->Left(), child->Top());
        painter->setClipRect(QRect(0, 0, child->Width(), child->Height()), Qt::IntersectClip);
        child->PaintWithPainter(painter);
        painter->restore();
    }
}

void TWinControl::WidgetMouse(QMouseEvent* event)
{
    // A drag between controls takes the moves and the release until it ends.
    if (DragSessionMouse(event))
        return;
    const QPoint global = event->globalPosition().toPoint();
    // Events from the frame around a client widget are taken in client coordinates too.
    const QPoint pos = client_ ? client_->mapFromGlobal(global) : event->position().toPoint();
    TShiftState shift = shiftOf(event->modifiers(), event->buttons());
    TMouseButton button = mbLeft;
    auto local = [&](TControl* target) {
        return target == this ? TPoint{pos.x(), pos.y()} : target->ScreenToClient({global.x(), global.y()});
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!buttonOf(event->button(), &button))
            return;
        // A capture whose release went elsewhere (a popup menu took it) ends with the next
        // press of a lone button; only a press while another button is down keeps it.
        TControl* target = (event->buttons() & ~event->button()) != Qt::NoButton ? GetCaptureControl() : nullptr;
        if (!target) {
            target = controlAt(pos.x(), pos.y());
            if (!target)
                target = this;
        }
        SetCaptureControl(target);
        NoteDragPress(global);
        const TPoint p = local(target);
        target->DispatchMouseDown(button, shift, p.X, p.Y, event->type() == QEvent::MouseButtonDblClick);
        break;
    }
    case QEvent::MouseMove: {
        TControl* target = GetCaptureControl();
        if (!target) {
            target = controlAt(pos.x(), pos.y());
            widget_->setCursor(ToQCursor(target ? target->Cursor() : Cursor()));
            if (!target)
                target = this;
        }
        SetMouseControl(this, target);
        const TPoint p = local(target);
        target->DispatchMouseMove(shift, p.X, p.Y);
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!buttonOf(event->button(), &button))
            return;
        TControl* target = GetCaptureControl();
        if (!target)
            target = this;
        if (event->buttons() == Qt::NoButton)
            SetCaptureControl(nullptr);
        const TPoint p = local(target);
        target->DispatchMouseUp(button, shift, p.X, p.Y);
        break;
    }
    default:
        break;
    }
}

void TWinControl::WidgetWheel(QWheelEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    const int delta = event->angleDelta().y();
    // The wheel goes to the control with the focus first, then up its parents, as messages do.
    for (TControl* c = this; c; c = c->Parent()) {
        if (c->Enabled() && c->DispatchMouseWheel(shiftOf(event->modifiers(), event->buttons()), delta, {global.x(), global.y()}))
            return;
    }
}

void TWinControl::WidgetLeave()
{
    MouseLeftWindow(this);
}

bool TWinControl::WidgetKey(QKeyEvent* event, int* qtKey, QString* text)
{
    const TShiftState shift = shiftOf(event->modifiers());
    TForm* form = ParentForm();
    const bool preview = form && form != this && form->KeyPreview();
    WORD key = VirtualKeyOf(event);
    const WORD original = key;
    // Menu shortcuts come before the control and the form's preview see the key.
    if (key != 0 && form && event->type() == QEvent::KeyPress &&
        form->IsShortCut(ShortCut(key, shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt)), this)) {
        *qtKey = Qt::Key_unknown;
        text->clear();
        return false;
    }
    // Return and Escape go to the form's buttons first (the focused or default one, the cancel one).
    if (((key == VK_RETURN && !wantReturns_) || key == VK_ESCAPE) && shift.Empty() && form && form->DialogKey(key)) {
        *qtKey = Qt::Key_unknown;
        text->clear();
        return false;
    }
    // Ctrl+Tab and Ctrl+Shift+Tab go to the form's controls first: a page control around the
    // focus turns its pages.
    const bool pageKey = (key == VK_TAB || key == VK_PRIOR || key == VK_NEXT) && shift.Contains(ssCtrl) &&
                         !shift.Contains(ssAlt) && form && event->type() == QEvent::KeyPress;
    const LPARAM pageKeyModifiers = DialogKeyCtrl | (shift.Contains(ssShift) ? DialogKeyShift : 0);
    if (pageKey && key == VK_TAB && form->DialogKey(key, pageKeyModifiers)) {
        *qtKey = Qt::Key_unknown;
        text->clear();
        return false;
    }
    // Tab and Shift+Tab move the focus along the form's tab order, unless the control keeps Tab;
    // with Ctrl or Alt held they are no dialog keys.
    if (key == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && form && !WantTabs()) {
        const Qt::FocusReason before = std::exchange(focusReason, shift.Contains(ssShift) ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        struct Restore {
            Qt::FocusReason reason;
            ~Restore() { focusReason = reason; }
        } restore{before};
        form->SelectNext(form->ActiveControl(), !shift.Contains(ssShift), true);
        *qtKey = Qt::Key_unknown;
        text->clear();
        return false;
    }
    // The form sees the key first, through its key preview or as the control itself.
    if (key != 0 && (preview || this == form))
        static_cast<TWinControl*>(form)->KeyDown(key, shift);
    // Ctrl+PgDn and Ctrl+PgUp the form left go to its controls before the focused one: a page
    // control around the focus turns its pages. A window whose own keys page (a preview's
    // Ctrl+PgDn to the last page) keeps them.
    if (pageKey && key != VK_TAB && key != 0 && form->DialogKey(key, pageKeyModifiers)) {
        *qtKey = Qt::Key_unknown;
        text->clear();
        return false;
    }
    if (key != 0 && this != form)
        KeyDown(key, shift);
    // The Menu key and Shift+F10 ask the control, and then its parents, for the context menu.
    const bool menuKey = (key == VK_APPS && shift.Empty()) || (key == VK_F10 && shift == TShiftState{ssShift});
    if (menuKey && event->type() == QEvent::KeyPress && DoContextPopup(KeyboardContextPopup.X, KeyboardContextPopup.Y)) {
        *qtKey = Qt::Key_unknown;
        text->clear();
        return false;
    }
    // Escape that no button and no control took closes a dialog, as its close box does.
    if (key == VK_ESCAPE && shift.Empty() && form && form->Modal() && event->type() == QEvent::KeyPress) {
        form->Close();
        *qtKey = Qt::Key_unknown;
        text->clear();
        return false;
    }
    QString chars;
    for (QChar qc : *text) {
        char16_t ch = qc.unicode();
        // With Ctrl held and no Alt a letter types its control character (Ctrl+V gives 0x16),
        // as the keyboard gives it, whichever way the event spelt it.
        if (shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && qc.isLetter() && ch < 0x80)
            ch = char16_t(qc.toUpper().unicode() - u'A' + 1);
        const char16_t given = ch;
        if (preview)
            static_cast<TWinControl*>(form)->KeyPress(ch);
        if (ch != 0)
            KeyPress(ch);
        // A character the handlers let pass goes on as the event spelt it, so the editor still
        // reads Ctrl+A as select-all rather than as a character it was given instead.
        if (ch != 0)
            chars += ch == given ? qc : QChar(ch);
    }
    if (key == 0 && original != 0)
        *qtKey = Qt::Key_unknown;
    *text = chars;
    return !(key == 0 && chars.isEmpty());
}

QString TWinControl::WidgetInputMethod(const QString& commit)
{
    TForm* form = ParentForm();
    const bool preview = form && form != this && form->KeyPreview();
    QString kept;
    for (QChar qc : commit) {
        char16_t ch = qc.unicode();
        if (preview)
            static_cast<TWinControl*>(form)->KeyPress(ch);
        if (ch != 0)
            KeyPress(ch);
        if (ch != 0)
            kept += QChar(ch);
    }
    return kept;
}

void TWinControl::WidgetDropFiles(const TStrings& files)
{
    TStringList list;
    list.Assign(files);
    WMDropFiles(&list);
}

UnicodeString TWinControl::WidgetHintAt(int x, int y) const
{
    const TControl* c = controlAt(x, y);
    if (!c)
        c = this;
    return c->ShowHint() ? c->Hint() : UnicodeString();
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(new TCanvas)
{
    Widget()->setAttribute(Qt::WA_InputMethodEnabled, true);
}

TCustomControl::TCustomControl(TComponent* owner, TWindowOnDemand onDemand)
    : TWinControl(owner, onDemand), canvas_(new TCanvas)
{
}

TCustomControl::~TCustomControl()
{
    delete canvas_;
}

namespace {

// Attaches a painter to a control's canvas for the duration of one paint.
class CanvasAttachment {
public:
    CanvasAttachment(TCanvas* canvas, QPainter* painter) : canvas_(canvas) { canvas_->Attach(painter); }
    ~CanvasAttachment() { canvas_->Attach(nullptr); }
    CanvasAttachment(const CanvasAttachment&) = delete;
    CanvasAttachment& operator=(const CanvasAttachment&) = delete;

private:
    TCanvas* canvas_;
};

} // namespace

void TCustomControl::PaintWindow(QPainter* painter)
{
    CanvasAttachment attached(canvas_, painter);
    Paint();
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(new TCanvas) {}

TGraphicControl::~TGraphicControl()
{
    delete canvas_;
}

void TGraphicControl::PaintWithPainter(QPainter* painter)
{
    CanvasAttachment attached(canvas_, painter);
    Paint();
}
