// Writes a report as plain text: every text is placed in a grid of fixed-width characters, and
// the page's non-empty lines are saved in the unit's text encoding when the export finishes.
#pragma once

#include "report/export/ExportTextEncoding.h"

#include "report/device/QRExportFilter.h"

#include <vector>

class TQRAsciiExportFilter : public TQRExportFilter {
public:
    using TQRExportFilter::TQRExportFilter;

    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    UnicodeString GetFilterName() override;
    // Sizes a character cell from the font; makes sure the file can be replaced (an error names it).
    void Start(int PaperWidth, int PaperHeight, TFont* Font) override;
    // Empties the page.
    void NewPage() override;
    // Places the text on its line, over what is there.
    void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment,
                 const UnicodeString& Text) override;
    // The same from a record.
    void TextOutRec(const TExportInfoRec& ExportInfo) override;
    // Adds the page's non-empty lines to the document.
    void EndPage() override;
    // Saves the document beside the file and renames it over it, so a failed save leaves no half
    // file; a cancelled run saves nothing.
    void Finish() override;
    // The unit-wide text encoding.
    TExportTextEncoding GetEncoding() const;
    void SetEncoding(TExportTextEncoding Value);

    // The page's lines from line 0; it grows as far down as texts reach.
    std::vector<UnicodeString> Lines;
    // Lines of a page of the paper's length.
    int LineCount = 0;
    // A character cell, 0.1 mm.
    Extended XFactor = 0;
    Extended YFactor = 0;
};
