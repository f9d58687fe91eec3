// A device-independent bitmap read from and written to Windows BMP files.
#pragma once

#include "Graphic.h"

#include "platform/rtl/SysUtils.h"

#include <QImage>

#include <cstdint>
#include <memory>

class TBitmapCanvas;

// A picture file's contents are not a picture of the expected kind.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A picture file states a picture of more pixels than its reader was allowed, or than any
// picture may have (PictureLimits.h); nothing of its pixels was read.
class EPictureTooLarge : public EInvalidGraphic {
public:
    EPictureTooLarge(const UnicodeString& message, std::int64_t width, std::int64_t height)
        : EInvalidGraphic(message), Width(width), Height(height)
    {
    }
    // The size the file states.
    std::int64_t Width;
    std::int64_t Height;
};

// A bitmap held as an image; an unchanged bitmap keeps the bytes it was read from, so that
// writing it back gives the same file byte for byte.
//
// The BMP codec is our own and needs no display: 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed, bit fields, RLE4 and RLE8, bottom-up and top-down rows, the 12-byte core header
// and the 40/52/56/108/124-byte info headers. A changed bitmap is written as 24-bit BI_RGB, or as
// 32-bit BI_RGB with the alpha in the fourth byte when any pixel is not opaque.
class TBitmap : public TGraphic {
public:
    // An empty bitmap.
    TBitmap();
    ~TBitmap() override;
    // A copy takes the picture (and its file bytes), not the canvas or the change handler.
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    bool Empty() const override { return image_.isNull(); }
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    // Reads a BMP file; a 0-byte file gives an empty bitmap. Its headers are looked at first,
    // and no more of it is read than they say the picture holds (BmpFileLength).
    void LoadFromFile(const UnicodeString& fileName) override;
    // The same, for a picture of at most `maxPixels` pixels: one its header states larger throws
    // EPictureTooLarge before its pixels are read.
    void LoadFromFile(const UnicodeString& fileName, std::int64_t maxPixels);
    // Writes a BMP file; an empty bitmap writes a 0-byte file.
    void SaveToFile(const UnicodeString& fileName) const override;
    void Assign(const TGraphic* source) override;
    QImage ImageForDrawing() const override { return image_; }
    // Reads BMP bytes; empty bytes give an empty bitmap. Throws EInvalidGraphic when invalid;
    // the bitmap is then unchanged.
    void LoadFromBytes(const QByteArray& bytes) override;
    // The BMP bytes of the bitmap (empty for an empty bitmap).
    QByteArray SaveToBytes() const;
    // Makes the bitmap empty.
    void Clear();
    // The image (Format_RGB32, or Format_ARGB32 when the file carried alpha).
    const QImage& Image() const { return image_; }
    // Replaces the image (the original file bytes are dropped).
    void SetImage(const QImage& image);
    // The image for drawing into it; the original file bytes are dropped, as the caller is
    // about to change the pixels.
    QImage& MutableImage();
    // Gives the bitmap a new size, filled white; 0 for either side makes it empty.
    void SetSize(int width, int height);
    // True while the bitmap still holds the exact bytes of the file it was read from.
    bool HoldsFileBytes() const { return !fileBytes_.isEmpty(); }
    // A canvas that draws into the image (made on first use, owned by the bitmap). Each drawing
    // call paints at once and raises OnChange; the pointer stays valid while the bitmap lives,
    // and an empty bitmap takes no drawing.
    TCanvas* Canvas();
    // Pixels per inch as the BMP file stated them; 96 for a new bitmap or a file stating none.
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int value) { pixelsPerInch_ = value > 0 ? value : 96; }

private:
    friend class TBitmapCanvas;
    QImage image_;
    QByteArray fileBytes_;  // bytes the bitmap was read from, while unchanged
    std::unique_ptr<TBitmapCanvas> canvas_;
    int pixelsPerInch_ = 96;  // the screen's
};

// Pixels per inch a BMP file's header states (96 when it states none or is no BMP).
int BmpPixelsPerInch(const QByteArray& bytes);

// Bytes of a BMP file's head that hold every header it may have: the file header, the longest
// info header and the colour masks after the shortest.
inline constexpr int BmpHeadBytes = 14 + 124 + 16;
// Furthest from the file's start its pixels may begin: room for the headers, the colour masks, a
// palette and a colour profile.
inline constexpr std::int64_t BmpMaxPixelOffset = std::int64_t(1) << 16;
// The size a BMP file's headers state and its length up to the end of its pixels, read from the
// file's head alone (its first BmpHeadBytes bytes, or all of a shorter file): uncompressed rows
// as the size and bit count make them, compressed ones at most as long as an encoder makes them
// (two bytes a pixel and a row) or as the header states, if shorter. Throws EInvalidGraphic for
// headers no sound BMP of at most MaxPicturePixels has; the palette and pixels are not checked.
struct BmpFileLength {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t bytes = 0;
};
BmpFileLength ReadBmpFileLength(const QByteArray& head);

// Decodes BMP bytes into an image; throws EInvalidGraphic for anything that is not a valid BMP.
// Never reads outside `bytes` and refuses sizes that would not fit in memory.
QImage DecodeBmp(const QByteArray& bytes);
// Encodes an image as BMP bytes: 24-bit BI_RGB, or 32-bit BI_RGB when it has non-opaque pixels.
QByteArray EncodeBmp(const QImage& image);
