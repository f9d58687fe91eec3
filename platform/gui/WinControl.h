// Windowed controls: each owns one Qt widget placed by absolute geometry, which forwards its
// paint, mouse, key, focus, wheel and drop events to the control's virtual methods.
#pragma once

#include "Control.h"

#include "platform/graphics/Canvas.h"

#include <memory>
#include <vector>

class QWidget;
class QMouseEvent;
class QKeyEvent;
class QInputMethodEvent;
class QWheelEvent;

// Asks a windowed control to make its window only when one is needed.
struct TWindowOnDemand {};

// A control with a window of its own; parent of other controls. A control made with
// TWindowOnDemand gets its window only when it is needed (asked for, or its parent's window
// shows), so a tree of controls that is never shown (a report's bands and controls, also on a
// hidden form) costs no windows.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // The control's widget, made now when the control has none yet (for the platform layer;
    // the program never names it).
    QWidget* Widget() const;
    // True when the control has its window.
    bool HandleAllocated() const { return widget_ != nullptr; }
    // Makes the window when the control has none yet.
    void HandleNeeded() const { (void)Widget(); }
    // The widget children's windows sit in and windowless children are painted on: the
    // control's widget, or the inner area of a control with a frame or scroll bars.
    QWidget* ClientWidget() const;

    // Lays the aligned children out again.
    void Realign() { AlignControls(nullptr); }
    // Holds alignment back while several children change; the last EnableAlign lays them out.
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();

    // Number of child controls.
    int ControlCount() const { return int(graphicChildren_.size() + winChildren_.size()); }
    // Child controls in stacking order, bottom first: windowless ones, then windowed ones.
    TControl* Controls(int index) const;
    // True when `control` is this control or lies inside it.
    bool ContainsControl(const TControl* control) const;
    // The first child in stacking order whose name is exactly `name` (case counts), or nullptr;
    // never a child for an empty name.
    TControl* ChildNamed(const UnicodeString& name) const;

    bool TabStop() const { return tabStop_; }
    virtual void SetTabStop(bool tabStop);
    // Whether Tab stops at the control now: its TabStop, unless it shares one stop with its
    // siblings (a group of radio buttons stops at one of them).
    virtual bool TabStopNow() const { return tabStop_; }
    // Position in the parent's tab sequence.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int tabOrder);
    // True when the control's window has the keyboard focus.
    bool Focused() const;
    // True when the control and its parents are visible and enabled.
    bool CanFocus() const;
    // Gives the control the keyboard focus.
    virtual void SetFocus();
    // Every windowed descendant in tab order: each child (by TabOrder) followed by its own.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // The control after (or before) `current` in GetTabOrderList that can take the focus,
    // wrapping at the ends; with checkTabStop only those Tab stops at now count, with
    // checkParent only direct children. nullptr when none can; `current` itself when it is the
    // only one.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
    // Gives the focus to FindNextControl(current, goForward, checkTabStop, !checkTabStop);
    // nothing happens when no control can take it.
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
    // Whether Tab belongs to the control (a grid that moves between its cells) rather than to
    // its form, which otherwise moves the focus along its tab order.
    virtual bool WantTabs() const { return false; }
    // The part of the control (client coordinates) that takes the keys: what a scroll box
    // brings into view when the control has the focus. The whole control; a grid its cell.
    virtual TRect FocusedPart() const { return ClientRect(); }
    // The brush that erases the background before painting; its colour follows Color.
    TBrush* Brush() const { return brush_; }
    // Registers (true) or unregisters the window as a target for files dropped from the desktop.
    void DragAcceptFiles(bool accept);
    // True while dropped files are accepted.
    bool AcceptsFiles() const { return acceptFiles_; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetEnabled(bool enabled) override;
    void Invalidate() override;
    void Repaint() override;
    void BringToFront() override;
    void SendToBack() override;

    // Window events, called by the widget.
    void WidgetPaint(QPainter* painter);
    void WidgetMouse(QMouseEvent* event);
    void WidgetWheel(QWheelEvent* event);
    // Runs the key through the form's preview and the control's KeyDown/KeyPress; returns the
    // event to hand to the widget's own handling (null when the keys were consumed).
    bool WidgetKey(QKeyEvent* event, int* qtKey, QString* text);
    // Filters committed input-method text through KeyPress, character by character.
    QString WidgetInputMethod(const QString& commit);
    void WidgetDropFiles(const class TStrings& files);
    // The mouse left the window: the control it was over is told.
    void WidgetLeave();
    UnicodeString WidgetHintAt(int x, int y) const;
    // Focus came into the control or a descendant from outside: runs DoEnter.
    void DispatchEnter() { DoEnter(); }
    // Focus left the control and all its descendants: runs DoExit.
    void DispatchExit() { DoExit(); }
    // True once the control's destruction has begun (focus changes then raise no notices).
    bool Dying() const { return dying_; }
    // The windowed control a widget belongs to (walking up the widget's parents), or nullptr.
    static TWinControl* FromWidget(const QWidget* widget);

protected:
    // For subclasses that wrap a particular Qt widget; takes ownership of it.
    TWinControl(TComponent* owner, QWidget* widget);
    // A control whose plain window is made only when needed.
    TWinControl(TComponent* owner, TWindowOnDemand);
    // Draws the window's face after the background was erased (TCustomControl calls Paint).
    virtual void PaintWindow(QPainter*) {}
    // Draws what lies outside the client widget (a frame, the corner between scroll bars).
    virtual void PaintNonClient(QPainter*) {}
    // Places the aligned children in AlignRect: top ones first, then bottom, left, right, and
    // client ones fill what is left. Children of one alignment keep the order of their
    // positions; `moved` (the child that asked) goes first among equals. Runs after any child
    // moved, resized, showed or hid, so that classes can follow their children's extent.
    virtual void AlignControls(TControl* moved);
    // The area aligned children share; a class with a caption or a frame makes it smaller.
    virtual TRect AlignRect() const { return ClientRect(); }
    // Hands children's windows and painting to another widget inside the control's own.
    void SetClientWidget(QWidget* client) { client_ = client; }
    // Aligns the children once the whole description is read.
    void Loaded() override;
    // Focus came into the control or a descendant; fires OnEnter.
    virtual void DoEnter();
    // Focus left the control and all its descendants; fires OnExit.
    virtual void DoExit();
    // A key went down: fires OnKeyDown; setting key to 0 stops the default handling.
    virtual void KeyDown(WORD& key, TShiftState shift);
    // A character was typed or committed by an input method: fires OnKeyPress; 0 drops it.
    virtual void KeyPress(char16_t& key);
    // Files were dropped on the window: existing files (not folders) in drop order.
    virtual void WMDropFiles(TStrings*) {}
    // Whether the background is erased in the brush colour before painting.
    bool eraseBackground_ = true;
    // Whether Return belongs to the control (a multi-line editor) rather than to the form's buttons.
    bool wantReturns_ = false;

    void VisibleChanged() override;
    void ColorChanged() override;
    void FontChanged() override;
    void CursorChanged() override;
    void HintChanged() override;
    // True when the window takes the control's font later: while the control or a windowed
    // parent is read. A window that lays its text out again for each font it gets (an edit) may
    // wait as well while its control is hidden: it takes the font when it shows.
    virtual bool windowFontWaits() const { return fontWaitsForRead(); }
    // True while the control or a windowed parent is being read.
    bool fontWaitsForRead() const;

private:
    friend class TControl;
    friend class TForm;
    TWinControl* winControl() override { return this; }
    void init();
    // Gives the keys back to the form's active control inside this one when its window has none.
    void takeBackFocus();
    void createWindow();
    void createShownChildWindows();
    void addChild(TControl* child);
    void removeChild(TControl* child);
    // Keep ChildNamed's index true as children come, go, change places or change names.
    void childNameAdded(const TControl* child);
    void childNameRemoved(const TControl* child);
    void childReordered();
    void childRenamed();
    void updateWidgetVisibility();
    // Gives the widget, and those of the children not being read themselves, the font that
    // waited for the end of reading.
    void applyPendingFonts();
    void applyTabOrder();
    TControl* controlAt(int x, int y) const;

    QWidget* widget_ = nullptr;
    QWidget* client_ = nullptr;
    TBrush* brush_;
    std::vector<TControl*> graphicChildren_;
    std::vector<TWinControl*> winChildren_;
    bool tabStop_ = false;
    int tabOrder_ = -1;
    bool acceptFiles_ = false;
    bool dying_ = false;
    bool aligning_ = false;
    bool finishingRead_ = false;  // laying the children out at the end of reading
    bool widgetFontPending_ = false;  // the font changed while the window's font waited
    int alignDisabled_ = 0;
    // ChildNamed's index, made at its first use: pages look their controls up by name over and
    // over, and a walk comparing every child's name each time grows with the square of the page.
    struct ChildNameIndex;
    mutable std::unique_ptr<ChildNameIndex> childNames_;
};

// Marks a widget as handling a forwarded event for its lifetime; a control freed meanwhile
// leaves its widget to be freed once the event is over. Internal to the platform layer.
class WidgetEventScope {
public:
    explicit WidgetEventScope(QWidget* widget);
    ~WidgetEventScope();
    WidgetEventScope(const WidgetEventScope&) = delete;
    WidgetEventScope& operator=(const WidgetEventScope&) = delete;
};

// A windowed control that draws itself in Paint on its Canvas.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    // The canvas: bound to the window while Paint runs; measures text at any time.
    TCanvas* Canvas() const { return canvas_; }
    // Paints the control's face with a painter handed in (a picture of a control that has no
    // window, for instance).
    void PaintTo(QPainter* painter) { PaintWindow(painter); }

protected:
    // A custom control whose window is made only when needed.
    TCustomControl(TComponent* owner, TWindowOnDemand);
    // Draws the control's face on Canvas.
    virtual void Paint() {}
    void PaintWindow(QPainter* painter) override;

private:
    TCanvas* canvas_;
};

// A control without a window: its parent draws it and hands it the mouse.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    // The canvas: bound to the parent's window while Paint runs.
    TCanvas* Canvas() const { return canvas_; }
    void PaintWithPainter(QPainter* painter) override;

protected:
    virtual void Paint() {}

private:
    TCanvas* canvas_;
};
