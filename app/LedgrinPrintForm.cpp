#include "LedgrinPrintForm.h"

#include "report/RororAvu.h"

TLedgrinPrintForm::TLedgrinPrintForm(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("LedgrinPrintForm"));
    LedgrinRep = new TRororAvu(this);
    LedgrinRep->SetName(QStringLiteral("LedgrinRep"));
    LedgrinRep->SetParent(this);
    LedgrinRep->ShowProgress = false;
    LedgrinRep->SetUnits(TQRUnit::MM);
    LedgrinRep->SetZoom(85);
    LedgrinRep->Page()->SetPaperSize(TQRPaperSize::A5);
    LedgrinRep->Page()->SetOrientation(poPortrait);
    for (int margin : {0, 2, 4, 5})
        LedgrinRep->Page()->SetValue(margin, 0);
}
