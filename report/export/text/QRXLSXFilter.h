// Writes a report as a one-sheet spreadsheet workbook package: every text handed over with a
// spreadsheet column becomes a cell, texts at one height form a row, pages follow each other
// down the sheet. Nothing is written until the run ends.
#pragma once

#include "report/core/QRExportServices.h"
#include "report/device/QRExportFilter.h"

#include "platform/gui/Component.h"

#include <QStringList>

#include <vector>

// Base of the workbook filter: page bookkeeping only.
class TQXLSXAbstractExportFilter : public TQRExportFilter {
public:
    explicit TQXLSXAbstractExportFilter(const UnicodeString& FileName);

    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    UnicodeString GetFilterName() override;
    void Start(int PaperWidth, int PaperHeight, TFont* Font) override;
    void NewPage() override;
    void EndPage() override;
    virtual void ProcessPage();

    bool FPageProcessed = false;
};

// One collected cell.
struct XLXSTextItem {
    int row = 0;
    int col = 0;
    Extended X = 0;
    Extended Y = 0;                 // with the page's offset
    UnicodeString text;             // entities replaced
    UnicodeString fontname;
    TExportType exportAs = exptText;
    bool fontbold = false, fontitalic = false, fontstrike = false;
    int fontsize = 0;               // after collecting: the cell's style number
    TColor fontcolor = clBlack;
    UnicodeString controlName;
    TXLNumFormat XLNumFormat = nfGeneral;
};

// Text controls and the drawn grid recognise it and hand their texts over as cell records.
class TQRXLSXDocumentFilter : public TQXLSXAbstractExportFilter, public IQRXLSXDocumentFilter {
public:
    // A name starting "+++" (the preview's save command) loses it and keeps the sheet's left
    // margin; any other name sets the margin to 1.
    explicit TQRXLSXDocumentFilter(const UnicodeString& FileName);

    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    UnicodeString GetFilterName() override;
    bool GetStreaming() override;
    // Collects one cell; a record without a column is ignored unless the old column rule is on.
    void TextOutRec(const TExportInfoRec& ExportInfo) override;
    // The next page's rows go below all rows collected so far.
    void NewPage() override;
    void EndPage() override;
    // Writes the workbook unless reports are being concatenated. Raises EInOutError when the
    // file cannot be written; an older file then stays.
    void Finish() override;
    void EndConcat();
    // Adds a column-width element for columns startcol … endcol.
    void SetColWidths(int startcol, int endcol, Extended cwidth);

    bool Concatenating = false;

private:
    void ProcessItems();
    int lookup(QStringList& list, const UnicodeString& element);

    int FPagenumber = 1;
    std::vector<XLXSTextItem> FItems;
    Extended FPageYOffset = 0;
    Extended FMaxYValue = 0;
    // The workbook's styles, kept by the filter itself so another filter object cannot wipe them.
    QStringList fontlist, fillslist, styleslist, colwidths;
};

namespace QRXLSXUnit {
// Name of the workbook's sheet; "Untitled Sheet" at start.
extern UnicodeString WorkSheetname;
// Columns left empty before column 1; 0 at start (every new filter sets 1 unless "+++").
extern int SheetLeftMargin;
// Records without a column are kept and columns are not shifted by the margin.
extern bool QR506Compat;
} // namespace QRXLSXUnit

// True for a plain number as a cell value holds it: a sign, digits, one ".", an exponent.
bool IsXLSXPlainNumber(const UnicodeString& Text);

// The component that offers the workbook filter while it exists.
class TQRXLSXFilter : public TComponent {
public:
    explicit TQRXLSXFilter(TComponent* AOwner);
    ~TQRXLSXFilter() override;
    UnicodeString WorkSheetname() const;
    void SetWorkSheetname(const UnicodeString& Value);
    int SheetLeftMargin() const;
    void SetSheetLeftMargin(int Value);
    bool QR506Compat() const;
    void SetQR506Compat(bool Value);
    // Column widths kept with the component (no filter reads them).
    QStringList ColumnWidths;
};
