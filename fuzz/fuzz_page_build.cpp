// Builds the page from documents of arbitrary page-object records: any names, types, boxes
// (NaN, infinities, huge or negative), grid counts and font sizes. Building, storing the screen
// and storing the grid's box must end without a crash, read nothing out of range and keep every
// control within the page's pixel limit. The input's form is PageInput.h's.
#include "PageInput.h"

#include "app/PagePixels.h"
#include "controls/PaintPanel.h"
#include "controls/XnsGrid.h"
#include "platform/graphics/FontSetup.h"
#include "report/core/QREngine.h"

#include <QApplication>

#include <cstdlib>

namespace {

TMainForm* form = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitPlatformFonts();
    static QApplication app(*argc, *argv);
    QRStartEngine();
    form = new TMainForm(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!pageinput::readDocument(form, data, size))
        return 0;
    form->RebuildPage();
    form->StoreScreenToDocument();
    form->StoreControlToCompo(form->Grid);
    for (int i = 0; i < form->MainPanel->ControlCount(); ++i) {
        TControl* control = form->MainPanel->Controls(i);
        if (std::abs(control->Left()) > PagePixelLimit || std::abs(control->Top()) > PagePixelLimit || control->Width() < 0 ||
            control->Height() < 0)
            std::abort();
    }
    // The input's records and data go with it: what a run leaves allocated makes the fuzzer run
    // it a second time to look for a leak.
    Document.ClearCompos();
    Document.ResetAllData();
    return 0;
}
