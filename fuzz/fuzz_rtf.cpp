// Feeds arbitrary bytes to the rich-text reader and lays the document it gives out page-range by
// page-range: reading must end with a document or a clear refusal, and the ranges must move
// forward until the whole document is placed, every character once.
//
// Input: byte 0 the rectangle's width in tenths of an inch (plus one), byte 1 its height; then
// the rich text.
#include "platform/graphics/FontSetup.h"
#include "platform/graphics/FormatRange.h"
#include "platform/graphics/RtfReader.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int widthTwips = (data[0] + 1) * 144;
    const int heightTwips = (data[1] + 1) * 144;
    const QByteArray rtf(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    QTextDocument doc;
    try {
        ReadRtf(rtf, &doc);
    } catch (const ERtfError&) {
        if (!doc.isEmpty())
            std::abort();
        return 0;
    }
    TFormatRange range(&doc);
    TCanvas canvas;  // no painter: drawing calls measure and do nothing
    TFormatRangeRequest request;
    request.hdc = &canvas;
    request.rc = TRect{0, 0, widthTwips, heightTwips};
    const int length = range.TextLength();
    bool placedNothing = false;
    while (request.cpMin <= length) {
        request.atLeastOneLine = placedNothing;
        const int next = range.Format(true, request);
        if (next < request.cpMin || next > length + 1 || (placedNothing && next == request.cpMin))
            std::abort();
        placedNothing = next == request.cpMin;
        request.cpMin = next;
    }
    return 0;
}
