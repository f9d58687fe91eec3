// Exchange between the page controls and the document: the current kind's data, the page
// objects' boxes and fonts, and the hidden layout export.
#include "MainForm.h"

#include "platform/gui/Control.h"

// PLACEHOLDER (screen and document exchange): every body below is replaced by the exchange work.

void TMainForm::StoreScreenToDocument()
{
}

void TMainForm::ShowDocumentOnScreen()
{
}

bool TMainForm::StoreControlToCompo(TControl*)
{
    return false;
}

void TMainForm::SaveFromDispInfoMenuClick(TObject*)
{
}

UnicodeString GetControlText(TControl*)
{
    return UnicodeString();
}

void StoreFontInfo(typFontInfo&, TFont*, bool)
{
}
