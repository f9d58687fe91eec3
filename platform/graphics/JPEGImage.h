// JPEG pictures, read and written through libjpeg.
#pragma once

#include "Bitmap.h"

// A JPEG picture: keeps the bytes it was read from, and encodes when it was made from an image.
// A picture read from bytes keeps the size they state; one larger than MaxDecodedPicturePixels
// holds its pixels at a half, a quarter or an eighth of that size (see PictureLimits.h), which
// drawing stretches over the stated size.
class TJPEGImage : public TGraphic {
public:
    bool Empty() const override { return image_.isNull(); }
    int Width() const override { return image_.isNull() ? 0 : width_; }
    int Height() const override { return image_.isNull() ? 0 : height_; }
    // Reads a JPEG file; throws EInOutError or EInvalidGraphic when it cannot. The segments
    // before its frame header are read first, and a file stating no picture, or one too large or
    // of more components than a picture has, is refused there; the rest is read as the decoder
    // asks for it, no further than the picture that header states can take (PictureLimits.h),
    // and a run of bytes where the decoder looks for a marker and finds none ends the picture
    // after MaxJpegTableBytes. The picture keeps the bytes the decoder took.
    void LoadFromFile(const UnicodeString& fileName) override;
    // Writes the JPEG bytes; throws EInOutError when it cannot.
    void SaveToFile(const UnicodeString& fileName) const override;
    // Copies a JPEG picture, or takes a bitmap's image to be encoded; nullptr empties it.
    void Assign(const TGraphic* source) override;
    // The decoded pixels: the stated size, or fewer for a picture decoded at a reduced scale.
    QImage ImageForDrawing() const override { return image_; }
    // Decodes JPEG bytes; throws EInvalidGraphic when they are not a JPEG picture.
    void LoadFromBytes(const QByteArray& bytes) override;
    // The JPEG bytes (encoded at CompressionQuality when the picture came from an image).
    QByteArray SaveToBytes() const;
    // Quality of encoding, 1 to 100.
    int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int quality);

private:
    // Takes a decoded picture, the size it states and the bytes it was read from.
    void take(QImage image, int width, int height, const QByteArray& bytes);

    QImage image_;
    int width_ = 0;
    int height_ = 0;
    mutable QByteArray bytes_;
    int quality_ = 90;
};
