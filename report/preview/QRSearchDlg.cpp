#include "report/preview/QRSearchDlg.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/StdCtrls.h"

TSearchDlg::TSearchDlg(TComponent* owner) : TForm(owner)
{
    RegisterHandler("FormCreate", &TSearchDlg::FormCreate);
    RegisterHandler("SpeedButton1Click", &TSearchDlg::SpeedButton1Click);
    RegisterHandler("SpeedButton2Click", &TSearchDlg::SpeedButton2Click);
    RegisterField("Label1", Label1);
    RegisterField("Edit1", Edit1);
    RegisterField("CheckBox1", CheckBox1);
    RegisterField("SpeedButton1", SpeedButton1);
    RegisterField("SpeedButton2", SpeedButton2);
    LoadDescription("SearchDlg");
}

UnicodeString TSearchDlg::GetText() const
{
    return Edit1->Text();
}

bool TSearchDlg::GetCase() const
{
    return CheckBox1->Checked();
}

void TSearchDlg::FormCreate(TObject*)
{
    SetCaption(QStringLiteral("Search for Text"));
    Label1->SetCaption(QStringLiteral("Search Text"));
    CheckBox1->SetCaption(QStringLiteral("Match case"));
    SpeedButton2->SetCaption(QStringLiteral("Search"));
    SpeedButton1->SetCaption(QStringLiteral("ｷｬﾝｾﾙ"));
}

void TSearchDlg::SpeedButton1Click(TObject*)
{
    cancel = true;
    Close();
}

void TSearchDlg::SpeedButton2Click(TObject*)
{
    cancel = false;
    Close();
}
