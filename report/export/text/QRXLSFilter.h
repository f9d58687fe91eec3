// Writes a report as a worksheet of the old binary cell-record kind: one sheet row per line of
// text, all pages one below the other, numbers as NUMBER cells and other texts as LABEL cells in
// code page 932. Several reports can continue one sheet.
#pragma once

#include "report/export/text/QRAbstractExportFilter.h"

#include <cstdint>

class TQREvEnvironment;

// Kinds of cell record.
enum TCellType { CellBlank, CellInteger, CellDouble, CellLabel, CellBoolean };

// The texts of one line of a page (column mode).
class TlineObj : public TObject {
public:
    std::vector<TTextEntry*> Entries;  // not owned
    Extended YPos = 0;                 // the line number
};

class TQRXLSFilter : public TQRAbstractExportFilter {
public:
    explicit TQRXLSFilter(const UnicodeString& FileName);

    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    UnicodeString GetFilterName() override;
    // True: the report is laid out without page breaks.
    bool GetStreaming() override;
    // Opens the file, unless a later report of a concatenation continues the open one.
    void Start(int PaperWidth, int PaperHeight, TFont* Font) override;
    // Starts the sheet's head and the report's sheet row at 0.
    void CreateStream(const UnicodeString& FileName) override;
    // Ends the sheet, writes its real extent into the head and saves it in place of the file.
    void SaveStream() override;
    // Counts the report; closes the file unless reports are being concatenated.
    void Finish() override;
    // Ends a concatenation and closes the file.
    void EndConcat();
    // A record keeps its column, for column mode.
    void TextOutRec(const TExportInfoRec& ExportInfo) override;
    // Writes the page's cells from the next free sheet row on.
    void StorePage() override;
    // Writes one cell record; a row past the 65,535th or a column past the 256th raises EQRError
    // (the run then fails and the file that was there stays).
    virtual void WriteData(TCellType CellType, int Row, int Col, const UnicodeString& Text);
    // Writes a record's type and body length.
    void WriteRecordHeader(std::uint16_t Type, std::uint16_t Length);
    // The unit-wide column mode.
    bool getUseXLCols() const;
    void setUseXLCols(bool Value);

    int FReportNum = 0;           // reports finished so far
    bool Concatenating = false;   // set by the caller while several reports go into one file

private:
    void writeBytes(const void* data, int count);
    void flush();
    void writeWord(std::uint16_t value);
    void writeDimensions();

    QByteArray pending_;  // records not yet in the file
    std::int64_t dimensionsOffset_ = 0;
    int lastRow_ = -1;  // extent of the cells written
    int lastCol_ = -1;
};

// True when the text reads as a number: an optional sign, digits with at most one "." and an
// optional exponent after "E" or "e" judged the same way. A lone sign counts (it then fails to
// convert and is written as a label).
bool IsXLSNumeric(const UnicodeString& Text);
// The report constant that carries the next sheet row from page to page.
extern const UnicodeString XLGlobRowName;
