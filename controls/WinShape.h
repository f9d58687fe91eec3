// A windowed line or rectangle of the page (the underlines), drawn with its own pen.
#pragma once

#include "platform/gui/WinControl.h"

#include <cstdint>

enum TWinShapeType : std::int32_t { wsRectangle = 0, wsHorLine = 1, wsVertLine = 2 };

class TWinShape : public TCustomControl {
public:
    explicit TWinShape(TComponent* owner);
    ~TWinShape() override;

    TWinShapeType Shape() const { return shape_; }
    // Stored without a range check; a value outside the enumeration draws nothing.
    void SetShape(TWinShapeType value);
    // The pen of the line or outline (owned).
    TPen* Pen() const { return pen_; }
    void SetPen(const TPen* pen) { pen_->Assign(pen); }

protected:
    void Paint() override;
    void ColorChanged() override;

private:
    void watchBrush();
    TPen* pen_;
    TWinShapeType shape_ = wsRectangle;
};
