// The shape control as the report's frames, bands and run use it: they hand export filters
// temporary shapes for fills and lines, and a band draws its tagged vertical line shapes over its
// whole height. The control is a report control (TQRShape, report/controls/QRShape.h), which
// implements IQRShapeControl; the engine's start lends the way to make one (QREngineServices).
#pragma once

#include <memory>

class TBrush;
class TComponent;
class TControl;
class TPen;

// Kinds of shape.
enum TQRShapeType {
    qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft, qrsRoundRect,
    qrsLeftDiagonal, qrsRightDiagonal
};

// What the report's core sets and reads on a shape control.
class IQRShapeControl {
public:
    virtual ~IQRShapeControl() = default;
    // The kind of shape.
    virtual TQRShapeType Shape() const = 0;
    virtual void SetShape(TQRShapeType Value) = 0;
    // The pen and brush the shape is drawn with (owned by the control).
    virtual TPen* Pen() const = 0;
    virtual TBrush* Brush() const = 0;
};

// A shape control made for one hand-over to an export filter, freed with this object.
class TQRTemporaryShape {
public:
    // Makes the control through the engine's services; raises EQRError when the engine was not
    // started, which lends them.
    explicit TQRTemporaryShape(TComponent* owner);
    ~TQRTemporaryShape();
    TQRTemporaryShape(const TQRTemporaryShape&) = delete;
    TQRTemporaryShape& operator=(const TQRTemporaryShape&) = delete;

    // The control, as a filter takes it.
    TControl* Control() const { return control_.get(); }
    // The control as a shape.
    IQRShapeControl* operator->() const { return shape_; }

private:
    std::unique_ptr<TControl> control_;
    IQRShapeControl* shape_ = nullptr;
};
