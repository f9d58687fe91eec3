// Writes a report as comma-separated text: one line per line of a page, one quoted field per
// column, saved in the unit's text encoding when the export finishes.
#pragma once

#include "report/export/text/QRAbstractExportFilter.h"

class TQRCommaSeparatedFilter : public TQRAbstractExportFilter {
public:
    using TQRAbstractExportFilter::TQRAbstractExportFilter;

    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    UnicodeString GetFilterName() override;
    // Adds the page's lines to the document.
    void StorePage() override;
    // Saves the document's lines in the unit's encoding in place of the file, in one piece.
    void SaveStream() override;
};

// One CSV field: the text in double quotes, a double quote inside it doubled.
UnicodeString QuoteCSVField(const UnicodeString& Text);
