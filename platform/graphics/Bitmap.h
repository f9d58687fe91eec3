// A device-independent bitmap read from and written to Windows BMP files.
#pragma once

#include "Graphic.h"
#include "SysUtils.h"

#include <QImage>

// A picture file's contents are not a picture of the expected kind.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A bitmap held as an image; an unchanged bitmap keeps the bytes it was read from.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    bool Empty() const override { return image_.isNull(); }
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    // Reads a BMP file; a 0-byte file gives an empty bitmap.
    void LoadFromFile(const UnicodeString& fileName) override;
    // Writes a BMP file; an empty bitmap writes a 0-byte file.
    void SaveToFile(const UnicodeString& fileName) const override;
    void Assign(const TGraphic* source) override;
    QImage ImageForDrawing() const override { return image_; }
    // Reads BMP bytes; empty bytes give an empty bitmap. Throws EInvalidGraphic when invalid.
    void LoadFromBytes(const QByteArray& bytes);
    // The BMP bytes of the bitmap (empty for an empty bitmap).
    QByteArray SaveToBytes() const;
    // Makes the bitmap empty.
    void Clear();
    // The image.
    const QImage& Image() const { return image_; }
    // Replaces the image (the original file bytes are dropped).
    void SetImage(const QImage& image);

private:
    QImage image_;
    QByteArray fileBytes_;  // bytes the bitmap was read from, while unchanged
};
