// Scroll boxes: a windowed control whose children scroll under a horizontal and a vertical bar.
#pragma once

#include "Forms.h"
#include "WinControl.h"

class QScrollBar;
class TScrollBox;

enum TScrollBarKind { sbHorizontal, sbVertical };

// One scroll bar of a scroll box: how far the children are scrolled, over what range.
class TControlScrollBar : public TObject {
public:
    TControlScrollBar(TScrollBox* control, TScrollBarKind kind);
    TControlScrollBar(const TControlScrollBar&) = delete;
    TControlScrollBar& operator=(const TControlScrollBar&) = delete;

    TScrollBarKind Kind() const { return kind_; }
    // How far the children are scrolled: 0 up to Range less the client extent (0 while the bar
    // is hidden). Setting it moves the children by the difference.
    int Position() const { return position_; }
    void SetPosition(int position);
    // The extent of the scrolled area; with the box's AutoScroll it follows the children.
    int Range() const { return range_; }
    void SetRange(int range);
    // The step of an arrow click; the wheel scrolls a few of these per notch.
    int Increment() const { return increment_; }
    void SetIncrement(int increment);
    // True: dragging the thumb scrolls at once; false: when the thumb is let go.
    bool Tracking() const { return tracking_; }
    void SetTracking(bool tracking);
    // Whether the bar may show at all; it shows while the range exceeds the client extent.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // True while the bar is on screen.
    bool IsScrollBarVisible() const { return shown_; }
    // Position while the bar shows, else 0.
    int ScrollPos() const { return shown_ ? position_ : 0; }

private:
    friend class TScrollBox;
    int maxPosition() const;
    // Copies range, steps and position into the bar's widget.
    void syncWidget(int clientExtent);

    TScrollBox* control_;
    TScrollBarKind kind_;
    int position_ = 0;
    int range_ = 0;
    int increment_ = 8;
    bool tracking_ = false;
    bool visible_ = true;
    bool shown_ = false;
    QScrollBar* bar_ = nullptr;
};

// A box whose unaligned children lie on an area larger than the box and scroll under its bars;
// aligned children share the visible client area. Position changes move the children, so their
// Left and Top are always client coordinates. The wheel scrolls (Shift: sideways) unless an
// OnMouseWheel handler took it.
class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* owner);
    ~TScrollBox() override;

    TControlScrollBar* HorzScrollBar() const { return horz_; }
    TControlScrollBar* VertScrollBar() const { return vert_; }
    // While true (the default) the ranges follow the children's extent.
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool autoScroll);
    // bsSingle (the default) draws a sunken frame two pixels wide; bsNone none.
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    // Scrolls as little as needed to bring a child wholly into view (its top-left corner when
    // it is larger than the client area).
    void ScrollInView(TControl* control);
    // Brings part of a child (a rectangle in the child's client coordinates) into view,
    // scrolling as little as needed; a part larger than the client area that already shows in
    // part stays where it is, so that a large control taking the focus does not jump.
    void ScrollPartInView(TControl* control, const TRect& part);

    int ClientWidth() const override;
    int ClientHeight() const override;
    void Invalidate() override;

protected:
    void AlignControls(TControl* moved) override;
    void PaintNonClient(QPainter* painter) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

private:
    friend class TControlScrollBar;
    int borderWidth() const { return borderStyle_ == bsSingle ? 2 : 0; }
    int barExtent() const;
    // Works out ranges, which bars show and the client area, and places the inner widgets.
    void updateScrollBars();
    // Moves the unaligned children by (dx, dy).
    void scrollChildren(int dx, int dy);
    // A part of a child (its client coordinates) in the box's client coordinates.
    TRect childArea(const TControl* control, const TRect& part) const;
    // Scrolls as little as needed to show the area; with keepLargeShowing an area larger than
    // the view that shows in part leaves that direction alone.
    void reveal(const TRect& area, bool keepLargeShowing);

    TControlScrollBar* horz_;
    TControlScrollBar* vert_;
    QWidget* viewport_;
    bool autoScroll_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    bool scrolling_ = false;
    int wheelRemainder_ = 0;
};

// Scrolls every scroll box around a control whose AutoScroll is on, innermost first, so that
// the part of the control that takes the keys (TWinControl::FocusedPart) shows, as the desktop
// does for the control with the focus.
void ScrollFocusInView(TWinControl* control);
