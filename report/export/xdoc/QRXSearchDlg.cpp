#include "report/export/xdoc/QRXSearchDlg.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/StdCtrls.h"

TQRXSearchDlg::TQRXSearchDlg(TComponent* AOwner) : TForm(AOwner)
{
    RegisterHandler("SpeedButton1Click", &TQRXSearchDlg::SpeedButton1Click);
    RegisterHandler("SpeedButton2Click", &TQRXSearchDlg::SpeedButton2Click);
    RegisterField("Label1", Label1);
    RegisterField("Edit1", Edit1);
    RegisterField("CheckBox1", CheckBox1);
    RegisterField("SpeedButton1", SpeedButton1);
    RegisterField("SpeedButton2", SpeedButton2);
    LoadDescription("QRXSearchDlg");
}

UnicodeString TQRXSearchDlg::GetText(const UnicodeString&) const
{
    return Edit1->Text();
}

bool TQRXSearchDlg::GetCase() const
{
    return CheckBox1->Checked();
}

void TQRXSearchDlg::SpeedButton1Click(TObject*)
{
    cancel = true;
    Close();
}

void TQRXSearchDlg::SpeedButton2Click(TObject*)
{
    cancel = false;
    Close();
}
