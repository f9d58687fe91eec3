// The text controls: a label prints its caption, a memo its lines. Both break their text into
// the lines that fit the control's width, print them line by line on the output device, let the
// band grow for lines that do not fit (continuing on the next page), and hand each line to an
// exporting filter.
#pragma once

#include "report/core/QRPrintable.h"

#include <functional>

class TQRCustomLabel;
class TQRCustomBand;

// Where lines break: after spaces and hyphens, or before any character that would overflow.
enum TWrapStyle { BreakOnSpaces, BreakAnywhere };
// Reading order of a control as its properties store it.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// Called once per print with the text about to print; a changed Value prints for that print only.
using TQRLabelOnPrintEvent = std::function<void(TObject* Sender, UnicodeString& Value)>;

// How line breaking measures a line: its width in the label's screen pixels at the label's zoom.
class TQRLineMeasure {
public:
    virtual ~TQRLineMeasure() = default;
    // The width of Text as the label would print it.
    virtual int LineWidth(const TQRCustomLabel& Label, const UnicodeString& Text) const = 0;
};

// The report's measure: the text's extent on the report's reference device (plus 1) at the
// label's zoom, or on the label's own canvas when it has no report.
const TQRLineMeasure* QRReportLineMeasure();

class TQRCustomLabel : public TQRPrintable {
public:
    explicit TQRCustomLabel(TComponent* owner);
    ~TQRCustomLabel() override;

    // The design text, printed unless OnPrint or a descendant substitutes another.
    UnicodeString GetCaption() const { return FCaption; }
    void SetCaption(const UnicodeString& Value);
    // A wide twin of the caption, kept and formatted but never printed.
    UnicodeString GetWidecaption() const { return FWidecaption; }
    void SetWidecaption(const UnicodeString& Value);
    // The source lines of a memo (owned); the setter copies them.
    TStrings* Lines() const { return FLines; }
    void SetLines(const TStrings* Value);
    // The printed lines as the last FormatLines made them.
    const TStrings* FormattedLines() const { return FFormattedLines; }
    // True when the text comes from the caption, false when from Lines.
    virtual bool GetCaptionBased() const { return FCaptionBased; }

    // The control takes the width of its longest line and breaks no lines.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) { FAutoSize = Value; }
    // Lines that do not fit may make the band taller.
    bool AutoStretch() const { return FAutoStretch; }
    void SetAutoStretch(bool Value);
    // Words that do not fit go to the next line (else they are dropped).
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TWrapStyle WrapStyle() const { return FWrapStyle; }
    void SetWrapStyle(TWrapStyle Value);
    // Spreads the words of each line over the control's width.
    bool FullJustify() const { return FFullJustify; }
    void SetFullJustify(bool Value);
    // The widest gap, in space widths, that justification may open (0: none).
    int MaxBreakChars() const { return FMaxBreakChars; }
    void SetMaxBreakChars(int Value);
    // Vertical place of a single line in the control.
    TTextLayout VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TTextLayout Value);
    // Reading order; kept as stored (see UseRightToLeftAlignment).
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value) { FParentBiDiMode = Value; }
    // Right-to-left alignment and reading: never, as under the Japanese system locale.
    virtual bool UseRightToLeftAlignment() const;
    bool UseRightToLeftReading() const;
    // The alignment the text is placed by (mirrored for right-to-left alignment).
    TAlignment GetControlsAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) override;

    // Breaks the caption or the lines into the printed lines for the control's width; with
    // AutoSize the control takes the width of the widest line. Needs a parent.
    virtual void FormatLines();
    // The point size of the stored "FontSize" property (applied in Loaded) and what is stored.
    virtual void ReadFontSize(int Value) { FFontSize = Value; }
    virtual int WriteFontSize() const { return Font()->Size(); }
    // Measures lines with another measure (not owned); nullptr goes back to the report's.
    void SetLineMeasure(const TQRLineMeasure* Value);
    const TQRLineMeasure* LineMeasure() const { return FLineMeasure; }

    // Prints the lines on the output device at the offset (0.1 mm) the band gives.
    void Print(int OfsX, int OfsY) override;
    // Prints the formatted lines into the rectangle (0.1 mm) with LineHeight between lines,
    // growing the band when CanExpand allows; continues where the last call stopped when it left
    // lines unprinted.
    void PrintToCanvas(TCanvas* ACanvas, Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight,
                       Extended ALineHeight, bool CanExpand);
    // Draws the text on the design surface into the rectangle (screen pixels).
    void PaintToCanvas(TCanvas* ACanvas, const TRect& ARect, bool CanExpand, int LineHeight);
    void Prepare() override;
    void UnPrepare() override;
    void SetParent(TWinControl* Value) override;
    void SetName(const UnicodeString& NewName) override;

    TQRLabelOnPrintEvent OnPrint;

protected:
    void Loaded() override;
    void Paint() override;
    void FontChanged() override;
    // The height of the formatted lines in screen pixels at the zoom.
    Extended FormattedHeight();
    // The width of a line (screen pixels at the zoom) by the label's measure.
    int MeasureLine(const UnicodeString& S) const;
    // True when this print only counts pages and the text cannot move a page break: the text is
    // then neither made, formatted nor measured (see the source).
    bool CountsPagesOnly() const;

    bool FCaptionBased = true;
    bool DoneFormat = false;
    bool FAutoSize = true;
    bool FAutoStretch = false;
    UnicodeString FCaption;
    UnicodeString FWidecaption;
    TWrapStyle FWrapStyle = BreakOnSpaces;
    int FCurrentLine = 0;
    UnicodeString FPrintCaption;
    UnicodeString FWideprintcaption;
    int FFontSize = 0;
    TStringList* FFormattedLines;
    TStringList* FLines;
    bool FWordWrap = true;
    bool FFullJustify = false;
    int FMaxBreakChars = 0;
    TTextLayout FVerticalAlignment = tlTop;
    bool UpdatingBounds = false;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;

private:
    // The state one PrintToCanvas shares with the line routines (lengths in 0.1 mm).
    struct PrintState {
        TCanvas* canvas = nullptr;
        TQRPrinter* device = nullptr;
        TQRCustomBand* band = nullptr;
        Extended left = 0, top = 0, width = 0, height = 0, lineHeight = 0;
        bool canExpand = false;
        Extended boxLeft = 0, boxTop = 0;  // the control's box, before the frame's inset
        Extended x = 0, y = 0, bottomLimit = 0;
        Extended expanded = 0;  // the band's growth so far
        bool bandGrown = false;
        TAlignment alignment = taLeftJustify;  // as the text is placed
    };
    // The state FormatLine shares with AddWord.
    struct LineState {
        UnicodeString line;
        bool stop = false;
        bool cut = false;  // the last line emitted was a word cut at the width
    };

    void FormatCaption();
    void FormatLineList();
    void FormatLine(const UnicodeString& S);
    void formatPart(const UnicodeString& S);
    void breakAnywhere(const UnicodeString& S, LineState& state);
    void AddWord(UnicodeString W, LineState& state);
    void EmitLine(LineState& state);
    bool CanPrintLine(PrintState& state);
    void PrintLabelLine(int Index, PrintState& state);
    void PrintJustifiedLine(const UnicodeString& Line, PrintState& state);
    void fillBackground(const PrintState& state, Extended left, Extended top, Extended right, Extended bottom);

    const TQRLineMeasure* FLineMeasure;
};

// A label: one caption.
class TQRLabel : public TQRCustomLabel {
public:
    explicit TQRLabel(TComponent* owner) : TQRCustomLabel(owner) {}
    // No editor.
    UnicodeString GetEditorClass() const override { return UnicodeString(); }
    // The height of the formatted lines (screen pixels at the zoom).
    void GetExpandedHeight(Extended& NewHeight) override { NewHeight = FormattedHeight(); }
};

// A memo: the lines of Lines, each broken to the width.
class TQRMemo : public TQRCustomLabel {
public:
    explicit TQRMemo(TComponent* owner) : TQRCustomLabel(owner) {}
    bool GetCaptionBased() const override { return false; }
    // Prints the lines (the caption is emptied for the print and holds the name afterwards).
    void Print(int OfsX, int OfsY) override;
    void GetExpandedHeight(Extended& NewHeight) override { NewHeight = FormattedHeight(); }
    bool ExpandsBand() const override { return true; }

protected:
    void Paint() override;
};

// Splits S at every Sep into List (cleared first): each piece trimmed and blank ones left out,
// except that a text without any separator is added as it stands.
void SplitString(const UnicodeString& S, const UnicodeString& Sep, TStrings* List);
