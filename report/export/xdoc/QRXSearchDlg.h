// The XML report viewer's search dialog: the text to find and whether its case counts.
#pragma once

#include "report/preview/QRSearchForm.h"

// Asks for a text to search the document's pages for.
class TQRXSearchDlg : public TQRSearchForm {
public:
    // Reads the dialog from its form description, centred on its owner.
    explicit TQRXSearchDlg(TComponent* AOwner);

    // The text typed (the argument is kept for callers that pass the text they had).
    UnicodeString GetText(const UnicodeString& atext = UnicodeString()) const;
};
