/*
 * Scrolls by moving the child controls themselves, so a child's Left and Top are relative to the
 * visible area and already include the scroll position. AlignControls leads to updateScrollBars,
 * which works out the ranges, decides which bars show, pulls positions back into range and places
 * the viewport and bars. User input, wheel turns and reveal requests all go through SetPosition,
 * which moves the children and then updates the bar's widget. The flag scrolling_ keeps those
 * moves from starting a new layout.
 */
#include "ScrollBox.h"

#include "ControlWidget.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

TControlScrollBar::TControlScrollBar(TScrollBox* control, TScrollBarKind kind) : control_(control), kind_(kind) {}

int TControlScrollBar::maxPosition() const
{
    // A hidden bar allows no offset, so content scrolled earlier returns to its start when the bar
    // goes.
    if (!shown_)
        return 0;
    const int extent = kind_ == sbHorizontal ? control_->ClientWidth() : control_->ClientHeight();
    return std::max(0, range_ - extent);
}

void TControlScrollBar::SetPosition(int position)
{
    // With a range of 500 and a client extent of 200, positions run from 0 to 300.
    position = std::clamp(position, 0, maxPosition());
    if (position != position_) {
        // Old minus new, since content moves against the scroll: going from 0 to 50 shifts the
        // children by -50.
        const int delta = position_ - position;
        position_ = position;
        control_->scrollChildren(kind_ == sbHorizontal ? delta : 0, kind_ == sbVertical ? delta : 0);
    }
    // Done even when the position is unchanged, so a widget that asked for a value beyond the
    // limit is set back to the real one.
    syncWidget(kind_ == sbHorizontal ? control_->ClientWidth() : control_->ClientHeight());
}

void TControlScrollBar::SetRange(int range)
{
    // While AutoScroll is on, updateScrollBars replaces this with the children's extent, so a
    // range set here lasts only with AutoScroll off.
    range_ = std::max(0, range);
    control_->Realign();
}

void TControlScrollBar::SetIncrement(int increment)
{
    increment_ = std::max(1, increment);
    syncWidget(kind_ == sbHorizontal ? control_->ClientWidth() : control_->ClientHeight());
}

void TControlScrollBar::SetTracking(bool tracking)
{
    tracking_ = tracking;
    bar_->setTracking(tracking);
}

void TControlScrollBar::SetVisible(bool visible)
{
    // This permits the bar; whether it shows (shown_) also depends on the content being larger
    // than the view.
    visible_ = visible;
    control_->Realign();
}

void TControlScrollBar::syncWidget(int clientExtent)
{
    // Changing the range or value would otherwise emit valueChanged and call SetPosition again
    // from within its own update.
    const QSignalBlocker blocker(bar_);
    // Set before the value, because the slider clamps its value to the range it has at that
    // moment.
    bar_->setRange(0, maxPosition());
    bar_->setPageStep(std::max(1, clientExtent));
    bar_->setSingleStep(increment_);
    bar_->setValue(position_);
    bar_->setVisible(shown_);
}

TScrollBox::TScrollBox(TComponent* owner)
    : TWinControl(owner), horz_(new TControlScrollBar(this, sbHorizontal)), vert_(new TControlScrollBar(this, sbVertical))
{
    viewport_ = new ForwardingWidget<QWidget>(true, Widget());
    viewport_->setFocusPolicy(Qt::NoFocus);
    viewport_->show();
    SetClientWidget(viewport_);
    for (TControlScrollBar* sb : {horz_, vert_}) {
        sb->bar_ = new QScrollBar(sb->kind_ == sbHorizontal ? Qt::Horizontal : Qt::Vertical, Widget());
        sb->bar_->setFocusPolicy(Qt::NoFocus);
        sb->bar_->setTracking(sb->tracking_);
        sb->bar_->hide();
        // The bar is also the connection's context, so deleting the bar ends the connection.
        QObject::connect(sb->bar_, &QAbstractSlider::valueChanged, sb->bar_, [sb](int value) { GuardedCall([&] { sb->SetPosition(value); }); });
    }
    SetBounds(0, 0, 185, 41);
    updateScrollBars();
}

TScrollBox::~TScrollBox()
{
    // The bars' widgets go now, so that no signal reaches the objects freed here.
    delete horz_->bar_;
    delete vert_->bar_;
    delete horz_;
    delete vert_;
    // AlignControls, ClientWidth and ClientHeight test these for null.
    horz_ = vert_ = nullptr;
}

void TScrollBox::SetAutoScroll(bool autoScroll)
{
    autoScroll_ = autoScroll;
    Realign();
}

void TScrollBox::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style == bsNone ? bsNone : bsSingle;
    Realign();
    Invalidate();
}

int TScrollBox::barExtent() const
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vert_->bar_);
}

int TScrollBox::ClientWidth() const
{
    // The vertical bar takes width and the horizontal one height. With a width of 200, a border of
    // 2 and a bar of 17, 200 - 4 - 17 leaves 179.
    return std::max(0, Width() - 2 * borderWidth() - (vert_ && vert_->shown_ ? barExtent() : 0));
}

int TScrollBox::ClientHeight() const
{
    return std::max(0, Height() - 2 * borderWidth() - (horz_ && horz_->shown_ ? barExtent() : 0));
}

void TScrollBox::Invalidate()
{
    TWinControl::Invalidate();
    viewport_->update();
}

void TScrollBox::AlignControls(TControl* moved)
{
    // During scrollChildren some children have moved and others have not, so a range worked out
    // then would mix old and new offsets.
    if (scrolling_ || Loading() || Dying() || !horz_)
        return;
    updateScrollBars();
    // Here a child that is not aligned can show or hide a bar and so change the area the aligned
    // ones share: they are laid out again as for a change of the box itself.
    TWinControl::AlignControls(moved && moved->Align() == alNone ? nullptr : moved);
}

void TScrollBox::updateScrollBars()
{
    if (autoScroll_) {
        int right = 0, bottom = 0;
        for (int i = 0; i < ControlCount(); ++i) {
            const TControl* c = Controls(i);
            // Aligned children take their size from the view, so counting them would tie the range
            // to the view itself.
            if (!c->Visible() || c->Align() != alNone)
                continue;
            // Adding the position undoes the scroll: a child at -50, 300 wide, with position 50
            // reaches 300 in the content.
            right = std::max(right, c->Left() + c->Width() + horz_->position_);
            bottom = std::max(bottom, c->Top() + c->Height() + vert_->position_);
        }
        // Assigned directly, because SetRange would ask for another Realign in the middle of this
        // one.
        horz_->range_ = right;
        vert_->range_ = bottom;
    }
    // A bar that shows narrows the other direction's client extent, which may call for the
    // other bar in turn.
    const int b = borderWidth(), s = barExtent();
    const int width = std::max(0, Width() - 2 * b), height = std::max(0, Height() - 2 * b);
    bool showVert = vert_->visible_ && vert_->range_ > height;
    const bool showHorz = horz_->visible_ && horz_->range_ > width - (showVert ? s : 0);
    // With a height of 100, a bar of 17 and a content height of 90, the vertical bar is not needed
    // until the horizontal one leaves only 83. No further pass is needed, as the horizontal bar
    // already shows.
    if (showHorz && !showVert)
        showVert = vert_->visible_ && vert_->range_ > height - s;
    horz_->shown_ = showHorz;
    vert_->shown_ = showVert;

    int dx = 0, dy = 0;
    // The shown_ flags have to be final here, since maxPosition reads them directly and through
    // the client size. If the limit falls from 300 to 250 at position 300, the children move right
    // by 50.
    if (horz_->position_ > horz_->maxPosition()) {
        dx = horz_->position_ - horz_->maxPosition();
        horz_->position_ = horz_->maxPosition();
    }
    if (vert_->position_ > vert_->maxPosition()) {
        dy = vert_->position_ - vert_->maxPosition();
        vert_->position_ = vert_->maxPosition();
    }
    if (dx != 0 || dy != 0)
        scrollChildren(dx, dy);

    viewport_->setGeometry(b, b, ClientWidth(), ClientHeight());
    horz_->bar_->setGeometry(b, b + ClientHeight(), ClientWidth(), s);
    vert_->bar_->setGeometry(b + ClientWidth(), b, s, ClientHeight());
    horz_->syncWidget(ClientWidth());
    vert_->syncWidget(ClientHeight());
    // Repaints the border and the corner between the bars, which lie outside the viewport.
    Widget()->update();
}

void TScrollBox::scrollChildren(int dx, int dy)
{
    // The destructor clears the flag even if a SetBounds call throws; left set, it would stop all
    // later alignment.
    struct Scrolling {
        bool& flag;
        explicit Scrolling(bool& f) : flag(f) { flag = true; }
        ~Scrolling() { flag = false; }
    } scrolling(scrolling_);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Aligned children stay in place while the rest scroll, matching their exclusion from the
        // range.
        if (c->Align() == alNone)
            c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    }
    viewport_->update();
}

void TScrollBox::ScrollInView(TControl* control)
{
    if (control && control != this && ContainsControl(control))
        reveal(childArea(control, Rect(0, 0, control->Width(), control->Height())), false);
}

void TScrollBox::ScrollPartInView(TControl* control, const TRect& part)
{
    // The containment test also protects childArea, whose walk up the parents ends only on meeting
    // this box.
    if (control && control != this && ContainsControl(control))
        reveal(childArea(control, part), true);
}

TRect TScrollBox::childArea(const TControl* control, const TRect& part) const
{
    TRect r = Rect(control->Left() + part.Left, control->Top() + part.Top, control->Left() + part.Right, control->Top() + part.Bottom);
    // Adds each parent's offset up to this box: a part starting at 0 in a control at 10, inside a
    // panel at 100, starts at 110. A direct child needs no step.
    for (const TControl* c = control->Parent(); c != this; c = c->Parent())
        r = Rect(r.Left + c->Left(), r.Top + c->Top(), r.Right + c->Left(), r.Bottom + c->Top());
    return r;
}

void TScrollBox::reveal(const TRect& area, bool keepLargeShowing)
{
    auto along = [keepLargeShowing](TControlScrollBar* bar, int start, int end, int extent) {
        if (keepLargeShowing && end - start > extent && start < extent && end > 0)
            return;  // larger than the view and showing already
        // With an extent of 100, an area from 80 to 130 scrolls by 30. One from 80 to 250 scrolls
        // by 80, not 150, so its start stays in view.
        if (start < 0)
            bar->SetPosition(bar->Position() + start);
        else if (end > extent)
            bar->SetPosition(bar->Position() + std::min(end - extent, start));
    };
    along(horz_, area.Left, area.Right, ClientWidth());
    along(vert_, area.Top, area.Bottom, ClientHeight());
}

void ScrollFocusInView(TWinControl* control)
{
    if (!control)
        return;
    const TRect part = control->FocusedPart();
    // Inner boxes scroll first. Each outer box then works out the area from the control's new
    // place, while part stays relative to the control.
    for (TWinControl* c = control->Parent(); c; c = c->Parent())
        if (auto* box = dynamic_cast<TScrollBox*>(c); box && box->AutoScroll() && !box->Dying())
            box->ScrollPartInView(control, part);
}

void TScrollBox::PaintNonClient(QPainter* painter)
{
    const int b = borderWidth();
    // Neither bar covers the square where they meet, so it is filled here.
    if (horz_->shown_ && vert_->shown_)
        painter->fillRect(QRect(b + ClientWidth(), b + ClientHeight(), barExtent(), barExtent()), ToQColor(clBtnFace));
    if (b == 0)
        return;
    // A sunken edge: shadow above and left, highlight below and right, twice. Each line fills
    // its row or column of pixels whole: a pen would straddle two device pixels on a screen of
    // 2 device pixels a pixel, and the two edges would show as lines with a gap between.
    const int w = Width(), h = Height();
    auto edge = [&](int inset, TColor topLeft, TColor bottomRight) {
        const int span = w - 2 * inset, height = h - 2 * inset;
        // A box too small for this ring is skipped, which avoids rectangles of zero or negative
        // size.
        if (span <= 0 || height <= 0)
            return;
        painter->fillRect(QRect(inset, inset, span, 1), ToQColor(topLeft));
        painter->fillRect(QRect(inset, inset, 1, height), ToQColor(topLeft));
        painter->fillRect(QRect(inset, h - 1 - inset, span, 1), ToQColor(bottomRight));
        painter->fillRect(QRect(w - 1 - inset, inset, 1, height), ToQColor(bottomRight));
    };
    edge(0, clBtnShadow, clBtnHighlight);
    edge(1, cl3DDkShadow, cl3DLight);
}

bool TScrollBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TWinControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    TControlScrollBar* bar = shift.Contains(ssShift) || !vert_->shown_ ? horz_ : vert_;
    if (!bar->shown_)
        return false;
    // Fine-grained wheels send parts of a notch; they add up to whole notches.
    wheelRemainder_ += wheelDelta;
    // Three deltas of 40 give 0, 0 and 1 notch. Division truncates toward zero, so -150 gives -1
    // and keeps -30 for the next event.
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ %= 120;
    // A positive delta scrolls back: one notch at 3 lines and an increment of 8 lowers the
    // position by 24.
    bar->SetPosition(bar->Position() - notches * QApplication::wheelScrollLines() * bar->Increment());
    return true;
}
