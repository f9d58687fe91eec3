// Base of the class library's pictures: bitmaps, JPEG images and the like.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/System.h"

#include <QByteArray>
#include <QImage>

class TCanvas;
struct TRect;

// A picture that can be loaded, saved, copied and measured.
class TGraphic : public TObject {
public:
    // True when the picture holds no image.
    virtual bool Empty() const = 0;
    // Width in pixels; 0 when empty.
    virtual int Width() const = 0;
    // Height in pixels; 0 when empty.
    virtual int Height() const = 0;
    // Reads the picture from a file; throws EInOutError or EInvalidGraphic when it cannot.
    virtual void LoadFromFile(const UnicodeString& fileName) = 0;
    // Reads the picture from a file's bytes held in memory; throws EInvalidGraphic when it cannot.
    virtual void LoadFromBytes(const QByteArray& bytes) = 0;
    // Writes the picture to a file; throws EInOutError when it cannot.
    virtual void SaveToFile(const UnicodeString& fileName) const = 0;
    // Copies another picture of a compatible kind (nullptr clears).
    virtual void Assign(const TGraphic* source) = 0;
    // The picture as an image for drawing on a canvas (a null image when it has none).
    virtual QImage ImageForDrawing() const { return QImage(); }
    // True for pictures made of drawing calls (metafiles), which a canvas replays through PlayOn.
    virtual bool PlaysThroughCanvas() const { return false; }
    // Replays the picture's drawing calls on the canvas, scaled into the rectangle.
    virtual void PlayOn(TCanvas& /*canvas*/, const TRect& /*r*/) const {}
    // Raised after the picture changed.
    TNotifyEvent OnChange;

protected:
    // Raises OnChange.
    void Changed()
    {
        if (OnChange)
            OnChange(this);
    }
};
