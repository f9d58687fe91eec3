// The move-and-resize frame laid around a selected page object in format-edit mode.
#pragma once

#include "ResizeGrip.h"
#include "platform/gui/ExtCtrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// Offered every drag step. A handler that applies the step itself (to the whole selection)
// sets IsUserMove; otherwise the frame applies it to itself and its control.
using TResizeCtrlMoveEvent = std::function<void(TObject* Sender, bool& IsUserMove, int dx, int dy, int dw, int dh, bool CtrlMove)>;

// Grip numbers are the grips' Tags; the frame's body has this one.
constexpr int ResizeBodyTag = 8;

// The cursor of each grip: corners diagonal, edge midpoints straight.
inline constexpr std::array<std::int16_t, 8> GripCursors = {crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE,
                                                            crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE};

// How a drag of each grip (and of the body, row 8) turns the mouse's movement into changes of
// left, top, width and height.
inline constexpr std::array<std::array<std::int32_t, 4>, 9> GripDragFactors = {{
    {1, 1, -1, -1},  // top left
    {0, 1, 0, -1},   // top
    {0, 1, 1, -1},   // top right
    {0, 0, 1, 0},    // right
    {0, 0, 1, 1},    // bottom right
    {0, 0, 0, 1},    // bottom
    {1, 0, -1, 1},   // bottom left
    {1, 0, -1, 0},   // left
    {1, 1, 0, 0},    // body
}};

// Where each grip sits, in half steps across the rectangle the grips surround (0 start,
// 1 middle, 2 end), as x and y.
inline constexpr std::array<std::array<std::int32_t, 2>, 8> GripPositions = {{
    {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1},
}};

// An invisible windowless frame 7 pixels wider than its control on every side, with eight grips.
// Pressing the frame's body (also through the control, which the frame disables) moves the
// control; pressing a grip resizes it. Each mouse step is offered to OnResizeCtrlMove first.
class nsResizeCtrl : public TShape {
public:
    // A hidden, detached frame with its eight hidden grips.
    explicit nsResizeCtrl(TComponent* owner);
    // Fires OnHide, removes the grips and enables the control again.
    ~nsResizeCtrl() override;

    // The framed control, or nullptr.
    TControl* Control() const { return control_; }
    // Frames a control (disabling it when the frame was hidden), or detaches with nullptr.
    virtual void SetControl(TControl* control);
    // The frame's colour; it only sets the clear brush's colour, so nothing shows of it.
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // Moving the frame to another parent detaches it from its control.
    void SetParent(TWinControl* parent) override;

    // Moves and resizes the frame, and with CtrlMove the control, by the amounts given; moves
    // stop 4 pixels before the control would leave its parent, and sizes stay at least 1.
    void MoveBy(int dx, int dy, int dw, int dh, bool CtrlMove);
    // Hides a visible frame and its grips, enables the control (still attached), fires OnHide.
    void HideFrame();
    // Places the grips, puts them on the frame's parent and shows them.
    void ShowGrips();
    void HideGrips();
    // Puts the grips at the corners and edge midpoints of the frame.
    void PlaceGrips();
    // One drag step of the pressed grip or body (Sender) with the mouse at X, Y in its client
    // coordinates.
    void TrackDrag(TObject* Sender, int X, int Y);

    // The mouse input of the body and of every grip; Sender is the part that received it.
    virtual void GripMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void GripMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    virtual void GripMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // Grip k (0 top left, clockwise to 7 left), or nullptr once its parent freed it.
    TResizeGrip* Grip(int k) const { return grips_.at(size_t(k)); }
    // True while a left-button drag is under way.
    bool Tracking() const { return tracking_; }
    // The control's geometry as the frame keeps it.
    int CtrlLeft() const { return ctrlLeft_; }
    int CtrlTop() const { return ctrlTop_; }
    int CtrlWidth() const { return ctrlWidth_; }
    int CtrlHeight() const { return ctrlHeight_; }

    // Every press on the body or a grip, with the frame as sender, before any drag starts.
    TMouseEvent OnMouseDown;
    // Every mouse move over or captured by the body or a grip, with that part as sender.
    TMouseMoveEvent OnMouseMove;
    // The end of a left-button drag, with the frame as sender; the frame touches nothing after it.
    TMouseEvent OnMouseUp;
    // The frame was hidden by HideFrame, or is being destroyed.
    TNotifyEvent OnHide;
    // A drag ended (sender: the part that was dragged).
    TNotifyEvent OnEndEditing;
    // Offered every drag step (see TResizeCtrlMoveEvent).
    TResizeCtrlMoveEvent OnResizeCtrlMove;

    // Distance from the frame's edge to the rectangle the grips surround.
    static constexpr int GripInset = 7;
    // How far the frame reaches beyond the control on each side.
    static constexpr int FrameMargin = 7;
    // Width and height of a grip.
    static constexpr int GripSize = 7;

protected:
    void Paint() override {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // Forgets a grip that its parent window freed first.
    void Notification(TComponent* component, TOperation operation) override;

private:
    void placeAroundControl();

    std::array<std::array<std::int32_t, 4>, 9> dragFactors_ = GripDragFactors;
    TControl* control_ = nullptr;
    TColor color_ = clBtnFace;
    bool tracking_ = false;
    bool busy_ = true;
    // Expires when the frame is freed: a handler it calls may free it (a popup's command that
    // takes the object out of the selection), and the frame must then not touch itself again.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::array<TResizeGrip*, 8> grips_{};
    int dragStartX_ = 0;
    int dragStartY_ = 0;
    int ctrlLeft_ = 0;
    int ctrlTop_ = 0;
    int ctrlWidth_ = 0;
    int ctrlHeight_ = 0;
};
