// Drives documents of arbitrary page-object records (PageInput.h) through the PDF button's whole
// road: page building, the report built from the page, its run and the PDF writer. Measures may
// be infinities, numbers that are none or sizes of planets, and grid and digit-box counts far past
// what the program makes: the run must end, without a sanitizer report, in a written file or a
// message saying why none was written.
#include "PageInput.h"

#include "app/LedgrinPrintForm.h"
#include "platform/graphics/FontSetup.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/win/MessageBoxScript.h"
#include "report/core/QREngine.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <unistd.h>

namespace {

TMainForm* form = nullptr;
QString pdfPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    static QApplication app(*argc, *argv);
    QRStartEngine();
    form = new TMainForm(nullptr);
    const QString folder = QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm") : QStringLiteral("/tmp");
    pdfPath = QStringLiteral("%1/ledgrin-fuzz-print-%2.pdf").arg(folder).arg(::getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!pageinput::readDocument(form, data, size))
        return 0;
    form->RebuildPage();
    {
        TMessageBoxScript boxes;
        const TScopedFileDialogHandler answer([](TFileDialogRequest& request) {
            request.FileName = pdfPath;
            return true;
        });
        QFile::remove(pdfPath);
        form->PrintBtnClick(form->PDFBtn);
        if (boxes.Boxes().empty() && !QFileInfo::exists(pdfPath))
            std::abort();  // neither a file nor a word why
        if (LedgrinPrintForm)
            std::abort();  // the run's form outlived it
    }
    QFile::remove(pdfPath);
    Document.ClearCompos();
    Document.ResetAllData();
    return 0;
}
