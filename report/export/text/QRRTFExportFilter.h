// Writes a report's text as a word-processor document in rich text format: one paragraph per
// line of a page, the texts of a line on tab stops at their places, with face, size, style and
// colour, and a page break between pages. Graphics are left out.
#pragma once

#include "report/export/QRExportSettings.h"

#include "report/device/QRExportFilter.h"

#include "platform/graphics/GraphicsObjects.h"

#include "platform/rtl/FileReplacement.h"

#include <QByteArray>

#include <memory>
#include <vector>

class TFont;

// One text run of a line.
class TQRRTFItem : public TObject {
public:
    TColor FontColor = clBlack;
    TFontStyles FontStyle;
    int FontSize = 0;          // half-points
    int RTFFont = -1;          // index in the installed font list, -1 when the face is not installed
    Extended x = 0;            // 0.1 mm from the paper's left
    Extended y = 0;            // 0.1 mm from the paper's top
    TAlignment Alignment = taLeftJustify;
    UnicodeString Text;        // already escaped for the document
};

// The runs of one line slot, in order of x (equal x in arrival order).
class TQRRTFLineItem : public TObject {
public:
    std::vector<std::unique_ptr<TQRRTFItem>> RTFItems;
};

class TQRRTFExportFilter : public TQRExportFilter {
public:
    explicit TQRRTFExportFilter(const UnicodeString& FileName);
    ~TQRRTFExportFilter() override;

    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    UnicodeString GetFilterName() override;
    // Opens the document beside its name and writes its head; a later report of a
    // concatenation continues the open document.
    void Start(int PaperWidth, int PaperHeight, TFont* Font) override;
    // Fresh line slots for the page.
    void NewPage() override;
    // Places a run on its line slot; runs below the page's last slot are dropped.
    void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment,
                 const UnicodeString& Text) override;
    void TextOutRec(const TExportInfoRec& ExportInfo) override;
    // Writes the page's lines, after a page break when text came before.
    void EndPage() override;
    // Ends the document and puts it in place of any older file (not after a cancelled run); raises
    // EInOutError when it cannot.
    void Finish() override;
    // The following reports continue this document until EndConcat.
    void StartConcat();
    void EndConcat();
    void CreateRTFLines();
    void DestroyRTFLines();
    // The unit-wide text encoding, shared with the other simple filters; a rich-text document
    // does not use it.
    TExportTextEncoding GetEncoding() const { return QRExportUnit::TextEncoding; }
    void SetEncoding(TExportTextEncoding Value) { QRExportUnit::TextEncoding = Value; }

    int LineCount = 0;
    std::vector<std::unique_ptr<TQRRTFLineItem>> RTFLines;
    Extended XFactor = 0;
    Extended YFactor = 0;
    UnicodeString Header, FontTable, ColorTable, DefaultLanguage, NewPar, ResetPar;
    bool PendingPageBreak = false;
    bool Started = false;
    bool Concatenating = false;
    Extended aTop = 0, aBottom = 0, aLeft = 0, aRight = 0, aLength = 0, aWidth = 0;  // twips

private:
    void writeLine(const UnicodeString& line);
    void flushLines();
    void readPageGeometry(bool& landscape, int& paperSize);

    std::unique_ptr<TFileReplacement> aFile;
    QByteArray aPending;  // lines not yet handed to the file
};

// One installed face of the document's font table and its family number.
struct TQRRTFFont {
    UnicodeString Name;
    int Family = 0;
};

// The installed faces, sorted by name ignoring case; every document start refills it.
const std::vector<TQRRTFFont>& QRRTFFontList();
// Refills the installed font list.
void QRRTFFillFontList();
// The face's place in the installed font list, -1 when it is not there.
int QRRTFFontIndex(const UnicodeString& Face);
// The text as the document holds it: "\", "{" and "}" escaped, every character above U+007F as
// a Unicode word, so the file stays ASCII.
UnicodeString QRRTFEscape(const UnicodeString& Text);

namespace QRRTFUnit {
// The document's colour table, in its order.
extern const TColor Colors[18];
// Twips subtracted from every paragraph's space before, so lines keep their place.
constexpr int SpacingAllowance = 50;
} // namespace QRRTFUnit
