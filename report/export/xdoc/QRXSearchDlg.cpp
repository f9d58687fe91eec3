/*
 * A search form built from its own description; the base form supplies the text.
 */
#include "report/export/xdoc/QRXSearchDlg.h"

TQRXSearchDlg::TQRXSearchDlg(TComponent* AOwner) : TQRSearchForm(AOwner)
{
    LoadDescription("QRXSearchDlg");
}

UnicodeString TQRXSearchDlg::GetText(const UnicodeString&) const
{
    return TQRSearchForm::GetText();
}
