// The page's picture box (stamps and logo): the picture at a zoom percentage or shrunk to fit,
// optionally centred (and then cut to the box on every side), with an optional frame drawn with
// its own pen.
#pragma once

#include "platform/graphics/Picture.h"
#include "platform/gui/WinControl.h"

class TImageControl : public TCustomControl {
public:
    explicit TImageControl(TComponent* owner);
    ~TImageControl() override;

    // Gives the box a copy of the source's image (nullptr removes it) and clears FileName.
    // Returns false, leaving the box without a picture, when the copy fails; never throws.
    bool AssignPicture(const TGraphic* source);
    bool AssignPicture(const TPicture* source);
    bool AssignPicture(std::nullptr_t) { return AssignPicture(static_cast<const TGraphic*>(nullptr)); }

    // The box's own picture, or nullptr before the first AssignPicture.
    TPicture* Picture() const { return picture_; }
    // Copies the picture's graphic into the box's picture (nullptr removes the graphic) and
    // invalidates; a box without a picture gets one first.
    void SetPicture(const TPicture* picture);
    // The box's picture, created empty when the box has none yet.
    TPicture* EnsurePicture();
    // The frame's pen (owned).
    TPen* Pen() const { return pen_; }
    void SetPen(const TPen* pen) { pen_->Assign(pen); }
    // Cleared by AssignPicture; nothing else writes it.
    UnicodeString FileName() const { return fileName_; }
    bool BorderDraw() const { return borderDraw_; }
    void SetBorderDraw(bool value);
    // At zoom 100, shrink a picture larger than the box to fit, keeping its proportions.
    bool Proportional() const { return proportional_; }
    void SetProportional(bool value);
    // Centre the picture on the box; one larger than the box is cut on every side, as on paper.
    bool Center() const { return center_; }
    void SetCenter(bool value);
    // Scale in percent; only 1 to 999 is taken, other values keep the previous one.
    int Zoom() const { return zoom_; }
    void SetZoom(int value);

protected:
    void Paint() override;

private:
    TPicture* picture_ = nullptr;
    TPen* pen_;
    UnicodeString fileName_;
    bool borderDraw_ = false;
    bool proportional_ = false;
    bool center_ = false;
    int zoom_ = 100;
};
