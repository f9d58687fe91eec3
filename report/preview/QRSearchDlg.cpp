/*
 * Registers FormCreate before the form description is loaded, since the description binds its
 * handlers by name; FormCreate then puts its own captions on the controls the base form
 * registered.
 */
#include "report/preview/QRSearchDlg.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/StdCtrls.h"

TSearchDlg::TSearchDlg(TComponent* owner) : TQRSearchForm(owner)
{
    RegisterHandler("FormCreate", &TSearchDlg::FormCreate);
    LoadDescription("SearchDlg");
}

void TSearchDlg::FormCreate(TObject*)
{
    SetCaption(QStringLiteral("Search for Text"));
    Label1->SetCaption(QStringLiteral("Search Text"));
    CheckBox1->SetCaption(QStringLiteral("Match case"));
    SpeedButton2->SetCaption(QStringLiteral("Search"));
    SpeedButton1->SetCaption(QStringLiteral("ｷｬﾝｾﾙ"));
}
