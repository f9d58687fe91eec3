// Feeds arbitrary bytes to the report-file reader, text or binary form: a description it refuses
// must raise EFormError (or another class-library exception from a property it sets), never read
// out of range or recurse without bound; a description it takes is built into a form and freed.
#include "platform/graphics/FontSetup.h"
#include "platform/gui/FormBinary.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/Forms.h"
#include "report/tools/QRReportClasses.h"

#include <QApplication>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    static QApplication app(*argc, *argv);
    RegisterReportFormClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FormObject root;
    try {
        root = ParseFormData(bytes, QStringLiteral("fuzz.qr2"));
    } catch (const EFormError&) {
        return 0;
    }
    const auto form = std::make_unique<TForm>(nullptr);
    try {
        ReadFormObject(form.get(), root, QStringLiteral("fuzz.qr2"));
    } catch (const Exception&) {
    }
    return 0;
}
