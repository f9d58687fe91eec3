// Feeds arbitrary bytes to the run-length decoder, and as an XML report document through both
// conversions: the HTML page into memory with its pictures in a scratch folder, the PDF
// document into memory.
#include "report/export/xdoc/QRXDocument.h"

#include "platform/graphics/FontSetup.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>

namespace {
QTemporaryDir* pictures = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    static QGuiApplication app(*argc, *argv);
    // The pictures go to memory where the system has a memory file system: each is flushed to
    // disk when saved, which would cost more than the conversion.
    static QTemporaryDir scratch(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                     ? QStringLiteral("/dev/shm/fuzz_xmlconvert-XXXXXX")
                                     : QDir::temp().filePath(QStringLiteral("fuzz_xmlconvert-XXXXXX")));
    pictures = &scratch;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream input;
    input.WriteBuffer(data, static_cast<int>(size));
    TMemoryStream decoded;
    TQRXDocument::UnRLE(&input, &decoded);

    TQRXDocument doc(nullptr);
    if (!doc.LoadFromStream(&input))
        return 0;
    TMemoryStream html;
    doc.SaveAsHTMLStream(&html, pictures->path());
    TMemoryStream pdf;
    doc.SaveAsPDFStream(&pdf);
    return 0;
}
