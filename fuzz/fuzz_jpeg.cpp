// Feeds arbitrary bytes to the JPEG reader: it must refuse bad files, and sizes beyond the picture
// bound, with EInvalidGraphic, and never read out of range. A picture it takes keeps the bytes it
// was read from, and a small one encoded again reads back at the same size.
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/PictureLimits.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TJPEGImage jpeg;
    try {
        jpeg.LoadFromBytes(bytes);
    } catch (const EInvalidGraphic&) {
        if (!jpeg.Empty())
            std::abort();
        return 0;
    }
    if (!PictureSizeAllowed(jpeg.Width(), jpeg.Height()) || jpeg.SaveToBytes() != bytes)
        std::abort();
    // Encoding costs time by the pixel; small pictures are enough to exercise it.
    if (int64_t(jpeg.Width()) * jpeg.Height() > 4096)
        return 0;
    TBitmap bitmap;
    bitmap.SetImage(jpeg.ImageForDrawing());
    TJPEGImage again;
    again.Assign(&bitmap);
    TJPEGImage back;
    back.LoadFromBytes(again.SaveToBytes());
    if (back.Width() != jpeg.Width() || back.Height() != jpeg.Height())
        std::abort();
    return 0;
}
