// Base of the filters that lay a page out as a grid of text cells (CSV and spreadsheet): it
// collects the texts of a page, numbers their columns and lines at the page's end and hands
// the page to StorePage.
#pragma once

#include "report/export/ExportTextEncoding.h"
#include "report/export/text/QRTextEntry.h"

#include "report/device/QRExportFilter.h"

#include "platform/rtl/Streams.h"

#include <memory>
#include <unordered_map>
#include <vector>

class TQRAbstractExportFilter : public TQRExportFilter {
public:
    explicit TQRAbstractExportFilter(const UnicodeString& FileName);
    ~TQRAbstractExportFilter() override;

    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    UnicodeString GetFilterName() override;
    // Makes sure the file can be replaced (an error names it), takes a copy of the font and sizes
    // a character cell.
    void Start(int PaperWidth, int PaperHeight, TFont* Font) override;
    // Numbers and stores the page, then drops its texts.
    void EndPage() override;
    // Drops what is left and saves the file (SaveStream), unless the run was cancelled.
    void Finish() override;
    // Drops the texts of a page not ended.
    void NewPage() override;
    // Keeps the text with its position, alignment and a copy of its font.
    void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment,
                 const UnicodeString& Text) override;
    // The same from a record, also keeping its column and how it is to be exported.
    void TextOutRec(const TExportInfoRec& ExportInfo) override;

    // Starts the output in memory, after making sure the file can be replaced; raises
    // EFCreateError naming it. Nothing on disk changes before SaveStream.
    virtual void CreateStream(const UnicodeString& FileName);
    // Drops the output; errors are swallowed.
    virtual void CloseStream();
    // Puts the output in place of the file in one piece; raises EInOutError with the old file
    // left as it was.
    virtual void SaveStream();
    // Numbers columns and lines, then stores the page.
    virtual void ProcessPage();
    // Writes the numbered page (nothing here).
    virtual void StorePage();

    // Writes the text's UTF-16 units as they are (no byte-order mark).
    void WriteToStream(const UnicodeString& Text);
    // The same followed by CR LF.
    void WriteLnToStream(const UnicodeString& Text);
    // The text of the first entry at column X and line Y, and its font in *Font; empty (and
    // *Font unchanged) when there is none.
    UnicodeString GetText(Extended X, Extended Y, TFont** Font = nullptr);
    // Frees the page's entries.
    void ClearEntries();
    int GetLinecount() const { return FLineCount; }
    void SetLinecount(int Value) { FLineCount = Value; }
    // The unit-wide text encoding.
    TExportTextEncoding GetEncoding() const;
    void SetEncoding(TExportTextEncoding Value);

    // The page's texts in order of arrival.
    std::vector<std::unique_ptr<TTextEntry>> Entries;
    std::unique_ptr<TStream> FStream;    // the output, in memory until SaveStream
    Extended FCharWidth = 0;             // a character cell, 0.1 mm
    Extended FCharHeight = 0;
    Extended FPaperWidth = 0;            // as Start received it, 0.1 mm
    Extended FPaperHeight = 0;
    int FLineCount = 0;                  // lines of the page once numbered
    int FColCount = 0;                   // columns of the page once numbered
    int FLastSheetrow = 0;               // next free sheet row (spreadsheet)
    bool FPageProcessed = false;         // the page has been numbered and stored
    std::unique_ptr<TFont> FFont;        // copy of the report's font
    std::unique_ptr<TFont> FActiveFont;  // made anew at every page
    Extended PositionLatitude = 4.0;     // how near two columns may be and still read as one

protected:
    void ConvertToColumns();
    void ConvertToLines();

private:
    // First entry of each (column, line), built on the first GetText of a numbered page.
    std::unordered_map<long long, TTextEntry*> cells_;
    bool cellsBuilt_ = false;
};

// Raises EFCreateError naming the file when an export could not replace it (a folder there, a
// read-only file, a folder that is not there): a run fails before its first page, not at its end.
void RequireReplaceableFile(const UnicodeString& FileName);
// Size of a character cell of the font in 0.1 mm; a font of 0 points or less counts as 10 points.
Extended CharCellSize(const TFont* font);
