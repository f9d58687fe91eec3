// Feeds arbitrary bytes to the BMP reader: it must refuse bad files with EInvalidGraphic and
// never read out of range; a file it takes is written back byte for byte, and our own encoding
// of its pixels reads back as the same pixels.
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The sides of the part of a large picture whose pixels make the round trip.
constexpr int WindowSide = 256;

// The part of the picture whose pixels make the round trip: all of a small one. A few bytes of
// run-length data make a picture of millions of pixels, which the encoder and the decoder would
// take a thousand times as long over as the reader took; every row and every pixel goes their
// same way, so a corner of a large one reaches what all of it would. The corner lies where a
// bottom-up file's pixels begin, its width leaves the same padding at each row's end as the
// picture's, and it keeps the picture's format and, when the picture has a pixel that is not
// opaque, one such pixel, so that it is written with alpha as the picture would be.
QImage roundTripPart(const QImage& image)
{
    if (image.width() <= WindowSide && image.height() <= WindowSide)
        return image;
    const int width = image.width() <= WindowSide ? image.width() : WindowSide + image.width() % 4;
    const int height = std::min(image.height(), WindowSide);
    QImage part = image.copy(0, image.height() - height, width, height);
    if (!image.hasAlphaChannel())
        return part;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto seeThrough = std::find_if(line, line + image.width(), [](QRgb p) { return qAlpha(p) != 255; });
        if (seeThrough != line + image.width()) {
            part.setPixel(0, 0, *seeThrough);
            break;
        }
    }
    return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TBitmap bitmap;
    try {
        bitmap.LoadFromBytes(bytes);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (bitmap.SaveToBytes() != bytes)
        std::abort();
    if (bitmap.Empty())
        return 0;
    const QImage image = roundTripPart(bitmap.Image());
    const QImage back = DecodeBmp(EncodeBmp(image));
    if (back.size() != image.size())
        std::abort();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (back.pixel(x, y) != image.pixel(x, y))
                std::abort();
    return 0;
}
