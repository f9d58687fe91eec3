/*
 * Fills a combo box with font sizes, and turns a report definition file into a live report that
 * can later be freed. Loading registers the report classes first, then reads the bytes under a
 * size limit and builds a form from them. Only the form's first component is handed out, so the
 * form travels along as its owner and freeing goes back through that owner.
 */
#include "report/tools/QRExtra.h"

#include "report/core/RororAvu.h"
#include "report/tools/QRReportClasses.h"

#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FormBinary.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/BoundedFile.h"
#include "platform/win/MessageBox.h"


#include <memory>

namespace {

void showLoadError()
{
    ShowMessage(QStringLiteral("Error loading report"));
}

} // namespace

void PopulateFontSizeCombo(TComboBox* Combo)
{
    static constexpr int sizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    TStrings* items = Combo->Items();
    items->Clear();
    for (int size : sizes)
        items->Add(IntToStr(size));
}

TRororAvu* QRLoadReport(const UnicodeString& FileName)
{
    RegisterReportFormClasses();
    std::unique_ptr<TForm> form;
    try {
        QByteArray bytes;
        {
            TBoundedFile file(NativePath(FileName), MaxReportFileBytes);
            file.Require();
            if (!LooksLikeFormData(file.Part<QByteArray>(0, 64)))
                throw EFormError(QStringLiteral("%1: not a report definition").arg(FileName));
            if (file.TooLong())
                throw EFormError(QStringLiteral("%1: longer than a report definition may be").arg(FileName));
            bytes = file.Whole<QByteArray>();
        }
        form = std::make_unique<TForm>(Application);
        ReadFormData(form.get(), bytes, FileName);
    } catch (const Exception&) {
        // Whatever the reader made goes with the form.
        form.reset();
        showLoadError();
        return nullptr;
    }
    // An empty form and a first component of another class both end as null here.
    auto* report = form->ComponentCount() > 0 ? dynamic_cast<TRororAvu*>(form->Components(0)) : nullptr;
    if (!report) {
        // Nobody could reach a form without its report again: it goes rather than linger.
        return nullptr;
    }
    // The form must outlive this call, because the report is one of its components.
    form.release();
    return report;
}

void QRFreeReport(TRororAvu* Report)
{
    if (!Report)
        return;
    // Deleting the owning form takes the report with it. A report owned by the application, or by
    // nothing, is deleted alone.
    if (TComponent* owner = Report->Owner(); owner && owner != Application)
        delete owner;
    else
        delete Report;
}
