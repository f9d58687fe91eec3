#include "report/tools/QRExtra.h"

#include "report/core/QRDataSet.h"
#include "report/core/QRFormClasses.h"
#include "report/core/RororAvu.h"

#include "platform/gui/Application.h"
#include "platform/gui/DataModule.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/Streams.h"
#include "platform/win/MessageBox.h"


#include <memory>

namespace {

void addDataSetsOf(const TComponent* owner, TStringList* list)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* component = owner->Components(i);
        if (auto* dataSet = dynamic_cast<TDataSet*>(component))
            list->AddObject(dataSet->Name(), dataSet);
        else if (dynamic_cast<TWinControl*>(component))
            addDataSetsOf(component, list);
    }
}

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

TStringList* AllDataSets(TForm* Form, bool IncludeDataModules)
{
    auto list = std::make_unique<TStringList>();
    if (Form)
        addDataSetsOf(Form, list.get());
    if (IncludeDataModules) {
        for (int m = 0; m < Screen()->DataModuleCount(); ++m) {
            const TDataModule* module = Screen()->DataModules(m);
            for (int i = 0; i < module->ComponentCount(); ++i)
                if (auto* dataSet = dynamic_cast<TDataSet*>(module->Components(i)))
                    list->AddObject(dataSet->Name(), dataSet);
        }
    }
    return list.release();
}

TRororAvu* QRLoadReport(const UnicodeString& FileName)
{
    RegisterReportFormClasses();
    std::unique_ptr<TForm> form;
    try {
        QByteArray bytes;
        {
            TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
            TMemoryStream memory;
            memory.CopyFrom(&file, 0);
            bytes = memory.Bytes();
        }
        form = std::make_unique<TForm>(Application);
        ReadFormData(form.get(), bytes, FileName);
    } catch (const Exception&) {
        // Whatever the reader made goes with the form.
        form.reset();
        showLoadError();
        return nullptr;
    }
    auto* report = form->ComponentCount() > 0 ? dynamic_cast<TRororAvu*>(form->Components(0)) : nullptr;
    if (!report) {
        // Nobody could reach a form without its report again: it goes rather than linger.
        return nullptr;
    }
    form.release();
    return report;
}

void QRFreeReport(TRororAvu* Report)
{
    if (!Report)
        return;
    if (TComponent* owner = Report->Owner(); owner && owner != Application)
        delete owner;
    else
        delete Report;
}
