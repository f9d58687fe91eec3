// Splitters: a bar between aligned controls that the user drags to resize its neighbour.
#pragma once

#include "WinControl.h"

// A thin windowless bar docked beside an aligned control (the neighbour: the one it follows
// along its own edge); dragging it resizes that neighbour, and the aligned controls around
// follow. Neither the neighbour nor the space left on the far side goes below MinSize.
class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* owner);

    // The smallest size dragging leaves the neighbour and the far side.
    int MinSize() const { return minSize_; }
    void SetMinSize(int minSize);
    // Runs after a drag resized the neighbour.
    TNotifyEvent OnMoved;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool horizontal() const { return Align() == alLeft || Align() == alRight; }
    // The aligned sibling whose edge the splitter touches, or nullptr.
    TControl* findNeighbour() const;
    // Resizes the neighbour for the mouse at `position` (parent coordinates along the drag axis).
    void dragTo(int position);

    int minSize_ = 30;
    TControl* neighbour_ = nullptr;
    int downPosition_ = 0;  // where the drag started, in parent coordinates
    int startSize_ = 0;     // the neighbour's size then
    int maxSize_ = 0;
};
