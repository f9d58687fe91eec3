/*
 * Shows the welcome dialog and, when it closes, stores through SaveFirstRunFlag whether it should
 * come again.
 */
#include "FirstMesForm.h"

#include "model/ProgramSettings.h"
#include "platform/win/RegistryFormat.h"

#include "platform/gui/CheckControls.h"
#include "platform/gui/StdCtrls.h"

TFirstMesForm* FirstMesForm = nullptr;

TFirstMesForm::TFirstMesForm(TComponent* AOwner) : TForm(AOwner)
{
    // Only the first form takes the global, and the destructor clears it only for that form, so a
    // second one made meanwhile leaves the pointer alone.
    if (!FirstMesForm)
        FirstMesForm = this;
    RegisterHandler("FormClose", &TFirstMesForm::FormClose);
    RegisterField("Label1", Label1);
    RegisterField("Label2", Label2);
    RegisterField("Label3", Label3);
    RegisterField("Label4", Label4);
    RegisterField("Label5", Label5);
    RegisterField("Label6", Label6);
    RegisterField("NextCheckBox", NextCheckBox);
    RegisterField("CloseBtn", CloseBtn);
    LoadDescription(QStringLiteral("FirstMesForm"));
}

TFirstMesForm::~TFirstMesForm()
{
    if (FirstMesForm == this)
        FirstMesForm = nullptr;
}

void TFirstMesForm::FormClose(TObject*, TCloseAction&)
{
    try {
        // The box asks the opposite of what is stored: ticked stores false, unticked true.
        SaveFirstRunFlag(!NextCheckBox->Checked());
    } catch (const ERegistryException&) {
        // The message simply comes again at the next start; the dialog reports nothing.
    }
}
