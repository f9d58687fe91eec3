// Feeds arbitrary bytes to the BMP reader: it must refuse bad files with EInvalidGraphic and
// never read out of range; a file it takes is written back byte for byte, and our own encoding
// of its pixels reads back as the same pixels.
#include "platform/graphics/Bitmap.h"

#include <cstdint>
#include <cstdlib>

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
    const QImage image = bitmap.Image();
    const QImage back = DecodeBmp(EncodeBmp(image));
    if (back.size() != image.size())
        std::abort();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (back.pixel(x, y) != image.pixel(x, y))
                std::abort();
    return 0;
}
