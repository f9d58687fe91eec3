// Feeds arbitrary bytes to an XML report document as a stream, builds its text index and draws
// every page into a small bitmap, so that the object model, the item readers and the
// hexadecimal, LZW, BMP and vector decoders all see the input.
#include "report/export/xdoc/QRXDocument.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/FontSetup.h"

#include <QGuiApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<int>(size));
    TQRXDocument doc(nullptr);
    if (!doc.LoadFromStream(&stream))
        return 0;
    doc.MakeTextIndex();
    TStringList found;
    doc.FindText(QStringLiteral("e"), false, &found);
    const int pages = std::min(doc.GetPageCount(), 8);
    for (int page = 0; page < pages; ++page) {
        // A coarse bitmap keeps the pages small whatever size the header claims.
        TBitmap bitmap;
        bitmap.SetPixelsPerInch(12);
        doc.RenderPageToBM(&bitmap, page);
    }
    return 0;
}
