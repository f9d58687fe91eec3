// Feeds arbitrary bytes to the output device as a page file: a file it refuses must raise
// EQRPageFileError; every page of a file it takes is played on an image canvas, and the first
// pages are printed to a fake printer, without reading out of range or running away.
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontSetup.h"
#include "platform/graphics/Metafile.h"
#include "platform/print/FakePrinterBackend.h"
#include "report/device/QRPageList.h"
#include "report/device/QRPrinter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    static QGuiApplication app(*argc, *argv);
    // A small, coarse printer keeps each printed page cheap.
    TFakePrinterBackend::Printer printer;
    printer.name = QStringLiteral("Fuzz");
    printer.dpiX = 72;
    printer.dpiY = 72;
    printer.offset = QPoint(10, 10);
    SetPrinterBackendFactory([printer] { return std::make_unique<TFakePrinterBackend>(std::vector{printer}, 0); });
    return 0;
}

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
    if (device.Status() != mpFinished)
        __builtin_trap();
    QImage image(200, 280, QImage::Format_RGB32);
    for (int n = 1; n <= device.PageCount(); ++n) {
        try {
            const std::unique_ptr<TMetafile> page = device.GetPage(n);
            if (!page)
                __builtin_trap();
            image.fill(Qt::white);
            QPainter painter(&image);
            TCanvas canvas;
            canvas.Attach(&painter);
            canvas.StretchDraw(Rect(0, 0, image.width(), image.height()), page.get());
        } catch (const EInvalidGraphic&) {
        }
    }
    // Printing replays the pages; a damaged picture ends the job unsent.
    device.SetReportLoaded(true);
    device.SetPageNumber(1);
    try {
        if (device.PageCount() <= 4)
            device.Print();
    } catch (const EInvalidGraphic&) {
    }
    if (device.aPrinter->Printing())
        __builtin_trap();
    return 0;
}
