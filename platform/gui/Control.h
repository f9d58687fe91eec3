// Controls: anything with bounds on a parent, and the mouse and key events they raise.
#pragma once

#include "Component.h"
#include "Messages.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/WinTypes.h"

#include <functional>

class TWinControl;
class TForm;
class TPopupMenu;
class QPainter;

// An operation that the control's state does not allow (focusing a hidden control, and the like).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// Horizontal placement of text.
enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
// Vertical placement of text.
enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
// Where a control sits in its parent: docked to an edge, filling what the docked ones leave, or
// placed by its own bounds.
enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = SmallSet<TShiftStateFlag>;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char16_t& Key)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
// The context menu is asked for at MousePos (client coordinates), or from the keyboard (the
// Menu key, Shift+F10) with MousePos at KeyboardContextPopup; Handled keeps the PopupMenu back.
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
constexpr TPoint KeyboardContextPopup{-1, -1};
// Where the mouse is in a drag between controls, as the control under it sees it.
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// Asked at each move of a drag over the control; Accept (preset true) says whether a release
// there drops on it.
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
// The end of a drag the control started: Target is the accepting control under the release, or
// nullptr (released elsewhere, before the threshold, or cancelled with Esc).
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

// Mouse cursors by the class library's numbers.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crNo = -18;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// A control: bounds in its parent's client pixels, visibility, colour, font, cursor, hint, and
// the mouse events. Windowless controls (TGraphicControl) are drawn and fed by their parent.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // The windowed control it shows in, or nullptr.
    TWinControl* Parent() const { return parent_; }
    // Moves the control into another parent (nullptr takes it off screen).
    virtual void SetParent(TWinControl* parent);
    // Renames the control; its parent's lookup by name follows.
    void SetName(const UnicodeString& name) override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    virtual void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    // Moves and sizes in one step (negative sizes count as 0).
    virtual void SetBounds(int left, int top, int width, int height);
    // How the control docks in its parent; the parent lays its aligned children out again.
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    // The bounds in the parent's client coordinates.
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    // Size of the client area (the whole control unless a class says otherwise).
    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    // The client area from (0, 0).
    TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    // Screen coordinates of a client point, and back.
    TPoint ClientToScreen(const TPoint& p) const;
    TPoint ScreenToClient(const TPoint& p) const;
    // The part of the client area that shows inside every parent's client area (a control
    // scrolled partly out of its scroll box shows the rest), in client coordinates; empty when
    // none shows.
    TRect ShownClientRect() const;
    // `at` (client coordinates) while it shows, else the top left of the part that shows: where a
    // popup for the control opens, so that one for a control reaching past the visible page
    // comes up over the part the user sees.
    TPoint ShownClientPoint(TPoint at) const;

    bool Visible() const { return visible_; }
    // Runs VisibleChanging first, then shows or hides the control.
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // True when the control and all its parents are visible.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    TColor Color() const { return color_; }
    // Sets the colour; the control stops following its parent's colour.
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);
    // The control's font (owned); its changes repaint the control.
    TFont* Font() const { return font_; }
    // Copies a font's attributes into the control's font.
    void SetFont(const TFont* font) { font_->Assign(font); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);

    TCursor Cursor() const { return cursor_; }
    virtual void SetCursor(TCursor cursor);
    UnicodeString Hint() const { return hint_; }
    void SetHint(const UnicodeString& hint);
    // Whether the hint shows: the parent's choice while ParentShowHint is set.
    bool ShowHint() const;
    // Sets the control's own choice; ParentShowHint becomes false.
    void SetShowHint(bool showHint);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool parentShowHint) { parentShowHint_ = parentShowHint; }

    // Marks the control for repainting in the next paint cycle.
    virtual void Invalidate();
    // Repaints at once.
    virtual void Repaint();
    // The menu a right click on the control pops up (not owned), or nullptr.
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);

    // Puts the control above its siblings (windowless controls stay below windowed ones).
    virtual void BringToFront();
    // Puts the control below its siblings.
    virtual void SendToBack();
    // The form the control is on, or nullptr.
    TForm* ParentForm() const;
    // Starts dragging the control from the mouse press being handled; not Immediate: only once
    // the mouse has moved beyond the system's drag distance. The mouse capture carries the drag.
    void BeginDrag(bool Immediate);
    // Ends a drag this control started: with Drop on the accepting control under the mouse,
    // else as cancelled (OnEndDrag with no target).
    void EndDrag(bool Drop);
    // True while a drag started by this control runs (armed or moving).
    bool Dragging() const;
    // The cursor over a control that accepts the drag.
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor cursor) { dragCursor_ = cursor; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    // The mouse came onto the control, or left it.
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    // The control's size changed (not while it or its parent is read from a form description).
    TNotifyEvent OnResize;
    // The context menu is asked for on the control, by the right button or the keyboard.
    TContextPopupEvent OnContextPopup;
    // A drag between controls passes over this control, or one it started ends.
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDrag;

    // Mouse input as the window system delivers it (called by the parent or the window).
    void DispatchMouseDown(TMouseButton button, TShiftState shift, int x, int y, bool doubleClick);
    void DispatchMouseMove(TShiftState shift, int x, int y);
    void DispatchMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    bool DispatchMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    // Paints a windowless control with the parent's painter, already moved to its origin.
    virtual void PaintWithPainter(QPainter*) {}

    // Handles a message sent or posted to the control; classes dispatch on Message.Msg and
    // hand what they do not handle to the inherited WndProc (which does nothing).
    virtual void WndProc(TMessage& Message);
    // Runs WndProc at once with the message and returns its result.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    // A left press and release on the control.
    virtual void Click();
    virtual void DblClick();
    // The mouse came onto the control: fires OnMouseEnter.
    virtual void MouseEnter();
    // The mouse left the control: fires OnMouseLeave.
    virtual void MouseLeave();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // The wheel turned by wheelDelta (120 per notch); true when handled.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
    // Runs after the size changed, unless the control or a parent is being read; fires OnResize.
    virtual void Resize();
    // Asks the control and then its parents for the context menu at the client point (x, y),
    // or from the keyboard at KeyboardContextPopup: each one's OnContextPopup, then the PopupMenu
    // of the nearest that has one (from the keyboard at its top left corner). True when a
    // handler took it or a menu showed.
    virtual bool DoContextPopup(int x, int y);
    void Notification(TComponent* component, TOperation operation) override;
    // Runs just before Visible changes.
    virtual void VisibleChanging() {}
    // Runs after Visible, Enabled, Color, Font, Cursor or the hint changed.
    virtual void VisibleChanged();
    virtual void EnabledChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void CursorChanged();
    virtual void HintChanged() {}
    // Sets colour or font as inherited from the parent, keeping ParentColor/ParentFont.
    void InheritColor(TColor color);
    void InheritFont(const TFont* font);
    // Whether a left press and release inside the control runs Click; a push button reports its
    // clicks itself (also those made with the keyboard), so it turns this off.
    bool clickOnMouseUp_ = true;
    // Whether a second press in quick succession is a double click; buttons that the user
    // clicks repeatedly (tool buttons) turn it off so that every press counts as one.
    bool doubleClicks_ = true;

private:
    friend class TWinControl;
    friend class TForm;
    friend class MessageRegistry;
    friend void SetMouseControl(TWinControl* window, TControl* control);
    friend void MouseLeftWindow(TWinControl* window);
    TWinControl* parent_ = nullptr;
    // The control as a windowed one, or nullptr: a virtual call, cheaper than a cast on the
    // roads every move and every font change take.
    virtual TWinControl* winControl() { return nullptr; }
    const TWinControl* winControl() const { return const_cast<TControl*>(this)->winControl(); }
    void applyBounds(const TRect& old);
    void requestAlign();
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    bool settingBounds_ = false;  // the parent aligns the control inside its own SetBounds
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clWindow;
    bool parentColor_ = true;
    TFont* font_;
    bool parentFont_ = true;
    bool inheritingFont_ = false;
    TCursor cursor_ = crDefault;
    UnicodeString hint_;
    TCursor dragCursor_ = crDrag;
    TPopupMenu* popupMenu_ = nullptr;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    bool clicked_ = false;  // a left press began on the control
    std::uint64_t messageId_ = 0;  // set once a message was posted to the control
};

// The control under the mouse capture (the one pressed, until release), or nullptr.
TControl* GetCaptureControl();
// Captures the mouse for a control (nullptr releases it).
void SetCaptureControl(TControl* control);
// The control the mouse is over, or nullptr: one for the whole program, as there is one mouse.
// It may lie in another window than the one the mouse is in, while that one holds the capture.
TControl* GetMouseControl();
// The mouse moved within `window` onto `control`: the control it was over before hears
// MouseLeave and `control` MouseEnter when they differ.
void SetMouseControl(TWinControl* window, TControl* control);
// The mouse left `window`: the control its moves put the mouse over hears MouseLeave.
void MouseLeftWindow(TWinControl* window);
// Forgets a control that is being freed, wherever the mouse bookkeeping still names it, so
// that no later enter or leave reaches it.
void ForgetMouseControl(TControl* control);
