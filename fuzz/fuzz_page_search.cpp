// Feeds arbitrary bytes to the output device as a page file, then does what the preview window
// does with every page of a file it takes: paints it at preview size and at thumbnail size, and
// searches it for a Latin and a Japanese word with and without case.
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontSetup.h"
#include "platform/graphics/Metafile.h"
#include "platform/print/FakePrinterBackend.h"
#include "report/device/QRPageList.h"
#include "report/device/QRPreviewInterface.h"
#include "report/device/QRPrinter.h"
#include "report/device/QRTextSearch.h"
#include "report/preview/QRPreviewImage.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    static QGuiApplication app(*argc, *argv);
    // The device asks the print system for its printers when it is made, which is a connection
    // to the print service for every input; painting and searching pages takes no printer, so
    // the device gets none, as on a machine without a print service.
    SetPrinterBackendFactory([] { return std::make_unique<TFakePrinterBackend>(); });
    return 0;
}

namespace {

void paintAt(const TMetafile& page, int width, int height, bool thumb)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas;
    canvas.Attach(&painter);
    ThumbDrawing = thumb;
    PaintPageToCanvas(&page, &canvas, Rect(0, 0, width, height), thumb);
    ThumbDrawing = false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<int>(size));
    TQRPrinter device;
    try {
        device.LoadFromStream(&stream);
    } catch (const EQRPageFileError&) {
        return 0;
    }
    for (int n = 1; n <= device.PageCount() && n <= 8; ++n) {
        try {
            const std::unique_ptr<TMetafile> page = device.GetPage(n);
            if (!page)
                __builtin_trap();
            paintAt(*page, 240, 340, false);
            paintAt(*page, 120, 170, true);
            for (bool matchCase : {false, true}) {
                StrInMetafile(QStringLiteral("Invoice"), *page, matchCase);
                StrInMetafile(QStringLiteral("請求書"), *page, matchCase);
            }
        } catch (const EInvalidGraphic&) {
        }
    }
    return 0;
}
