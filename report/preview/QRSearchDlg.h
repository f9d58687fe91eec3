// The preview window's text search dialog: the text and whether its case counts.
#pragma once

#include "report/preview/QRSearchForm.h"

// Asks for a text to search the stored pages for.
class TSearchDlg : public TQRSearchForm {
public:
    // Reads the dialog from its form description.
    explicit TSearchDlg(TComponent* owner);

    // Handler of the form description: the dialog's texts.
    void FormCreate(TObject* Sender);
};
