// Feeds any text to the expression compiler and evaluator as the expression builder's Validate
// runs them: the global environment and a local one prepared, an in-memory data set to name
// fields of, and the message built from the result. Compiling and evaluating must end without
// a crash or an out-of-range read whatever the text (unbalanced brackets and quotes, deep
// nesting, unknown names, aggregates, line breaks), and must leave the environments unprepared.
//
// Input: the expression as UTF-8 (invalid sequences become U+FFFD).
#include "platform/graphics/FontSetup.h"
#include "report/core/QREngine.h"
#include "report/expr/QREnvironment.h"
#include "report/tools/QRExpBld.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>

namespace {

struct Fixture {
    TQRMemDataSet customers{"Customers"};
    TQREvEnvironment local;
    TQRDataSetList dataSets{&customers};
    Fixture()
    {
        customers.AddField("Name", fcWideString);
        customers.AddField("Total", fcInteger);
        customers.AddField("Rate", fcFloat);
        customers.AppendRecord({QStringLiteral("Sato"), 1200, 0.1});
        customers.First();
        local.AddFunction("TAXED", "Customers.Total * (1 + Customers.Rate)");
        local.AddFunction("SELF", "SELF + 1");
    }
};

Fixture* fixture = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    static QApplication app(*argc, *argv);
    QRStartEngine();
    fixture = new Fixture;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const UnicodeString expression = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 4096)));
    const UnicodeString message = ValidationMessage(expression, &fixture->dataSets, &fixture->local);
    if (!message.startsWith(QStringLiteral("ERROR: ")) && !message.startsWith(QStringLiteral("There are no errors. The result is : ")))
        std::abort();
    if (fixture->local.Prepared())
        std::abort();
    return 0;
}
