/*
 * Builds a new string list that pairs data set names with the data sets themselves, first from a
 * form's component tree and then, on request, from the screen's data modules.
 */
#include "report/expr/QRFormDataSets.h"

#include "report/expr/QRDataSet.h"

#include "platform/gui/DataModule.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Screen.h"

#include <memory>

namespace {

void addDataSetsOf(const TComponent* owner, TStringList* list)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* component = owner->Components(i);
        // A data set is taken without being searched, and components that are neither data sets
        // nor windowed controls are passed over with whatever they own.
        if (auto* dataSet = dynamic_cast<TDataSet*>(component))
            list->AddObject(dataSet->Name(), dataSet);
        else if (dynamic_cast<TWinControl*>(component))
            addDataSetsOf(component, list);
    }
}

} // namespace

TStringList* AllDataSets(TForm* Form, bool IncludeDataModules)
{
    // A null form adds nothing, yet the data modules are still searched.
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
