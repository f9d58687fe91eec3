// Panels, shapes and images.
#pragma once

#include "WinControl.h"

#include "platform/graphics/Picture.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A bevelled panel with a caption; its Canvas is open to OnPaint handlers of subclasses.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);
    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& caption);
    // Horizontal placement of the caption (vertically it is centred).
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut bevel);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    // Space in the panel's colour between the outer and the inner bevel.
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);

protected:
    // The panel's face: bevels, then the caption.
    void Paint() override;

private:
    UnicodeString caption_;
    TAlignment alignment_ = taCenter;
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A windowless figure drawn with its own pen and brush.
class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* owner);
    ~TShape() override;
    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType shape);
    TPen* Pen() const { return pen_; }
    // Copies a pen's attributes into the shape's pen.
    void SetPen(const TPen* pen) { pen_->Assign(pen); }
    TBrush* Brush() const { return brush_; }
    // Copies a brush's attributes into the shape's brush.
    void SetBrush(const TBrush* brush) { brush_->Assign(brush); }

protected:
    void Paint() override;

private:
    TShapeType shape_ = stRectangle;
    TPen* pen_;
    TBrush* brush_;
};

// A windowless picture box.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    // The picture (owned); its changes repaint the image.
    TPicture* Picture() const { return picture_; }
    // Copies another picture's graphic.
    void SetPicture(const TPicture* picture) { picture_->Assign(picture); }
    // Scale the picture to the control's size.
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    // Centre the picture in the control.
    bool Center() const { return center_; }
    void SetCenter(bool center);
    // With Stretch, or when the picture is larger than the control, keep its proportions.
    bool Proportional() const { return proportional_; }
    void SetProportional(bool proportional);

protected:
    void Paint() override;

private:
    TPicture* picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
};
