// The printing form: a hidden form holding the report that pages are measured and printed with.
#pragma once

#include "platform/gui/Forms.h"

class TRororAvu;

// Holds the report `LedgrinRep` in millimetres at 85 %, A5 portrait without margins; page
// building measures pages with a private instance.
class TLedgrinPrintForm : public TForm {
public:
    // Builds the form and its report.
    explicit TLedgrinPrintForm(TComponent* owner);
    // The report (owned by the form).
    TRororAvu* LedgrinRep = nullptr;
};
