/*
 * Turns a control's caption or stored lines into a list of printed lines and draws that list on
 * the report's printer, into an export filter or on the design surface. FormatLines rebuilds the
 * list: it splits the source text at carriage returns, breaks each part to the control's width
 * through a replaceable measure, and may then resize an auto-sized control. Painting, printing and
 * height queries call it first, so they work on fresh lines. PrintToCanvas collects its positions
 * in one PrintState, which CanPrintLine and PrintLabelLine advance line by line. The current line
 * index and the finished flag outlive the call, so a stretching text can go on where the previous
 * call stopped.
 */
#include "report/controls/QRLabel.h"

#include "report/controls/QRShape.h"
#include "report/core/QRBands.h"
#include "report/core/QRExportServices.h"
#include "report/core/QRPageInfo.h"
#include "report/core/QRRunCleanup.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The class library turns right-to-left alignment and reading on only under a Middle-Eastern
// system locale; the program runs under a Japanese one.
constexpr bool SysLocaleMiddleEast = false;

// Screen pixels per 0.1 mm: the scale of exported word positions.
constexpr Extended ScreenPixelsPerTenthMM = 0.37795L;

constexpr char16_t CR = 13;
constexpr char16_t LF = 10;

// Measures against the report when the label has one, so that lines break by the same widths
// whichever screen shows them, and falls back to the label's own canvas otherwise.
class ReportLineMeasure : public TQRLineMeasure {
public:
    int LineWidth(const TQRCustomLabel& Label, const UnicodeString& Text) const override
    {
        if (TCustomRororAvu* report = Label.ParentReport()) {
            if (Label.Zoom() == 100)
                return report->TextWidth(Label.Font(), Text);
            // A zoomed label measures its text at the size it is drawn at, without the screen
            // measure's pixel of slack: the whole screen pixels of its font and that pixel times
            // the zoom made 8 points 5 % wider than paper and the PDF draw them, and broke a
            // caption that fits its box.
            TFont zoomed;
            // The zoom goes into the resolution, not into the measured result. With 96 pixels per
            // inch and a zoom of 150 the font is set up for 144, and the width comes back already
            // scaled.
            zoomed.SetPixelsPerInch(MulDiv(ScreenPixelsPerInch, Label.Zoom(), 100));
            zoomed.Assign(Label.Font());
            TCanvas measure;
            measure.SetPixelsPerInch(zoomed.PixelsPerInch());
            measure.SetFont(&zoomed);
            return measure.TextWidth(Text);
        }
        // Without a report there is no reference device. The canvas must be given the label's font
        // first, since it may still hold whatever was selected last.
        Label.Canvas()->SetFont(Label.Font());
        return Label.Canvas()->TextWidth(Text);
    }
};

// Where the characters of S begin, S's length last; a surrogate pair is one character, so a line
// never breaks inside one.
std::vector<qsizetype> characterStarts(const UnicodeString& s)
{
    // For a string of the letter a, one surrogate pair and the letter b, the result is 0, 1, 3, 4.
    // The number of characters is therefore the size less one, and the first n characters are
    // always the left starts[n] code units. An empty string gives the single entry 0.
    std::vector<qsizetype> starts;
    starts.reserve(size_t(s.size()) + 1);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (i > 0 && s[i].isLowSurrogate() && s[i - 1].isHighSurrogate())
            continue;
        starts.push_back(i);
    }
    starts.push_back(s.size());
    return starts;
}

// The largest n in [lo, hi] for which fits(n) holds, given that fits(lo) does. A line only widens
// as characters are added, so the search doubles its steps until one fails and then halves the
// last step: a long text costs a few measures per line, not one per character.
template <class Fits>
int largestFitting(int lo, int hi, const Fits& fits)
{
    int good = lo;
    // Stays negative until some probe fails, which tells the two ways out of the first loop apart:
    // reaching hi with everything fitting, or having a failing bound to search below.
    int bad = -1;
    int step = 1;
    // With lo 0, hi 20 and a true answer of 9, the probes 1, 3 and 7 fit and 15 fails. The halving
    // then tries 11 (fails), 9 (fits) and 10 (fails), and returns 9 after seven measures.
    while (good < hi) {
        const int probe = good + std::min(step, hi - good);
        if (!fits(probe)) {
            bad = probe;
            break;
        }
        good = probe;
        // The step stops growing at 1 << 29, so doubling it cannot overflow an int.
        step = step < (1 << 29) ? step * 2 : step;
    }
    if (bad < 0)
        return good;
    // Here good fits and bad does not, and each turn keeps it that way while the gap shrinks. When
    // they are neighbours, good is the answer.
    while (bad - good > 1) {
        const int mid = good + (bad - good) / 2;
        if (fits(mid))
            good = mid;
        else
            bad = mid;
    }
    return good;
}

// The alignment with left and right swapped for right-to-left alignment.
TAlignment mirrored(TAlignment alignment, bool rightToLeft)
{
    if (!rightToLeft)
        return alignment;
    if (alignment == taLeftJustify)
        return taRightJustify;
    if (alignment == taRightJustify)
        return taLeftJustify;
    return alignment;
}

} // namespace

const TQRLineMeasure* QRReportLineMeasure()
{
    // One shared instance that lives until the program ends, so labels can hold a plain pointer to
    // it and none of them frees it.
    static const ReportLineMeasure measure;
    return &measure;
}

// -- TQRCustomLabel ----------------------------------------------------------------------------

TQRCustomLabel::TQRCustomLabel(TComponent* owner)
    : TQRPrintable(owner), FFormattedLines(new TStringList), FLines(new TStringList),
      FLineMeasure(QRReportLineMeasure())
{
    // Runs after the initializer list has made both string lists, which the formatting behind
    // SetCaption relies on. Virtual calls made from here reach this class's versions, even while a
    // memo is being constructed.
    SetCaption(UnicodeString());
    SetTransparent(false);
}

TQRCustomLabel::~TQRCustomLabel()
{
    delete FLines;
    FLines = nullptr;
    delete FFormattedLines;
    FFormattedLines = nullptr;
}

void TQRCustomLabel::SetCaption(const UnicodeString& Value)
{
    // The design text and the text to print are set together, so a call also discards any
    // substitute held in FPrintCaption. With AutoSize and a parent in place, the formatting that
    // follows can move and resize the control.
    FCaption = Value;
    FPrintCaption = Value;
    DoneFormat = false;
    FormatLines();
    Invalidate();
}

void TQRCustomLabel::SetWidecaption(const UnicodeString& Value)
{
    FWidecaption = Value;
    FWideprintcaption = Value;
    DoneFormat = false;
    FormatLines();
    Invalidate();
}

void TQRCustomLabel::SetLines(const TStrings* Value)
{
    // The source lines are copied, and a null pointer empties them. The printed lines are not
    // rebuilt here; they stay as they were until the next paint, print or height query calls
    // FormatLines.
    if (Value)
        FLines->Assign(*Value);
    else
        FLines->Clear();
    DoneFormat = false;
    Invalidate();
}

void TQRCustomLabel::SetAutoStretch(bool Value)
{
    FAutoStretch = Value;
    Invalidate();
}

void TQRCustomLabel::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    Invalidate();
}

void TQRCustomLabel::SetWrapStyle(TWrapStyle Value)
{
    FWrapStyle = Value;
    DoneFormat = false;
    Invalidate();
}

void TQRCustomLabel::SetFullJustify(bool Value)
{
    FFullJustify = Value;
    Invalidate();
}

void TQRCustomLabel::SetMaxBreakChars(int Value)
{
    FMaxBreakChars = Value;
    Invalidate();
}

void TQRCustomLabel::SetVerticalAlignment(TTextLayout Value)
{
    FVerticalAlignment = Value;
    Invalidate();
}

void TQRCustomLabel::SetBiDiMode(TBiDiMode Value)
{
    FBiDiMode = Value;
    FParentBiDiMode = false;
    Invalidate();
}

bool TQRCustomLabel::UseRightToLeftAlignment() const
{
    return SysLocaleMiddleEast && FBiDiMode == bdRightToLeft;
}

bool TQRCustomLabel::UseRightToLeftReading() const
{
    return SysLocaleMiddleEast && FBiDiMode != bdLeftToRight;
}

void TQRCustomLabel::SetAlignment(TAlignment Value)
{
    TQRPrintable::SetAlignment(Value);
}

void TQRCustomLabel::SetLineMeasure(const TQRLineMeasure* Value)
{
    // The label keeps only the pointer, so a custom measure must outlive the label or be replaced
    // with nullptr first. Existing printed lines keep their breaks until the next FormatLines.
    FLineMeasure = Value ? Value : QRReportLineMeasure();
    DoneFormat = false;
}

void TQRCustomLabel::SetName(const UnicodeString& NewName)
{
    // Must be decided before the rename, while Name() still returns the old name. A label named
    // Label1 with the caption Label1 takes the new name as its caption; one with the caption Total
    // keeps it; an empty caption takes the name too.
    const bool followsName = FCaption.isEmpty() || FCaption == Name();
    TQRPrintable::SetName(NewName);
    // After the rename, so that a name refused leaves the caption as it was.
    if (followsName)
        SetCaption(NewName);
}

void TQRCustomLabel::SetParent(TWinControl* Value)
{
    TQRPrintable::SetParent(Value);
    // FormatLines makes no lines while there is no parent, so a caption set earlier gets its
    // printed lines only at this point.
    FormatLines();
}

void TQRCustomLabel::FontChanged()
{
    TQRPrintable::FontChanged();
    DoneFormat = false;
    FormatLines();
}

void TQRCustomLabel::Prepare()
{
    TQRPrintable::Prepare();
    // Setting the caption to itself is not idle: it copies the design text back into FPrintCaption
    // and formats it again, so a run starts from the design text.
    SetCaption(GetCaption());
}

void TQRCustomLabel::UnPrepare()
{
    TQRPrintable::UnPrepare();
}

void TQRCustomLabel::Loaded()
{
    TQRPrintable::Loaded();
    // Zero means that no size was stored, and the font then keeps the size it already has.
    if (FFontSize > 0)
        Font()->SetSize(FFontSize);
}

// -- Line breaking -------------------------------------------------------------------------------

int TQRCustomLabel::MeasureLine(const UnicodeString& S) const
{
    return FLineMeasure->LineWidth(*this, S);
}

void TQRCustomLabel::FormatLines()
{
    // The list is left untouched in this case, so callers may find it empty or holding older
    // lines.
    if (!Parent() || !FFormattedLines) {
        DoneFormat = true;
        return;
    }
    FFormattedLines->Clear();
    TCustomRororAvu* report = FParentReport;
    if (GetCaptionBased())
        FormatCaption();
    else
        FormatLineList();
    // UpdatingBounds keeps this block from starting again if one of the bounds setters below leads
    // back into FormatLines. The lines are then rebuilt, but the size is left to the outer call.
    if (FAutoSize && !UpdatingBounds && report) {
        int W = 0;
        for (int i = 0; i < FFormattedLines->Count(); ++i)
            W = std::max(W, MeasureLine(FFormattedLines->Get(i)));
        if (FFrame->DrawLeft())
            W += FFrame->Width();
        if (FFrame->DrawRight())
            W += FFrame->Width();
        UpdatingBounds = true;
        const RunCleanup done([this] { UpdatingBounds = false; });
        // The left edge moves before the width changes, because both formulas need the old
        // Width(). With left 100, old width 80 and a new width of 60, right alignment moves left
        // to 120 and keeps the right edge at 180; centring moves it to 110 and keeps the middle at
        // 140.
        switch (mirrored(FAlignment, UseRightToLeftAlignment())) {
        case taRightJustify: SetLeft(Left() + Width() - W); break;
        case taCenter: SetLeft(Left() + (Width() - W) / 2); break;
        case taLeftJustify: break;
        }
        SetWidth(W);
        // Text height scaled to the zoom plus one pixel. The height is only ever raised to this
        // value, except for a control without any lines at design time, which is set to exactly
        // this height.
        const int minimum = report->TextHeight(Font(), QStringLiteral("W")) * Zoom() / 100 + 1;
        if (FFormattedLines->Count() == 0 && Designing())
            SetHeight(minimum);
        if (Height() < minimum)
            SetHeight(minimum);
    }
    DoneFormat = true;
}

void TQRCustomLabel::FormatCaption()
{
    FormatLine(FPrintCaption);
    // A caption control is made at least one text line high even without AutoSize. The guard is
    // released at the end of this block, before FormatLines tests the same flag for its width
    // adjustment.
    if (!UpdatingBounds && FParentReport) {
        UpdatingBounds = true;
        const RunCleanup done([this] { UpdatingBounds = false; });
        const int h = FParentReport->TextHeight(Font(), QStringLiteral("Wp")) * Zoom() / 100 + 1;
        if (h > Height())
            SetHeight(h);
    }
}

void TQRCustomLabel::FormatLineList()
{
    if (FLines->Count() > 0) {
        for (int i = 0; i < FLines->Count(); ++i) {
            // An auto-sized memo takes each source line whole and bypasses FormatLine, so a
            // carriage return inside such a line does not split it.
            if (FAutoSize)
                FFormattedLines->Add(FLines->Get(i));
            else
                FormatLine(FLines->Get(i));
        }
    } else if (Designing()) {
        // A memo without lines shows its caption on the design surface so that it can be seen
        // there; outside design it produces no lines at all.
        FormatCaption();
    }
}

void TQRCustomLabel::FormatLine(const UnicodeString& S)
{
    UnicodeString s = S;
    // Dropping line feeds first makes CR LF count as one line end. A line feed standing alone ends
    // nothing: the texts on both sides of it are joined.
    s.remove(QChar(LF));
    // Each CR ends a source line; the text after the last one is a line too, even when empty.
    qsizetype from = 0;
    for (qsizetype cr = s.indexOf(QChar(CR)); cr >= 0; cr = s.indexOf(QChar(CR), from)) {
        formatPart(s.mid(from, cr - from));
        from = cr + 1;
    }
    formatPart(from == 0 ? s : s.mid(from));
}

void TQRCustomLabel::EmitLine(LineState& state)
{
    FFormattedLines->Add(state.line);
    state.line.clear();
}

void TQRCustomLabel::formatPart(const UnicodeString& S)
{
    LineState state;
    // An auto-sized control grows to its text, so each part becomes one line, an empty part
    // included.
    if (FAutoSize) {
        state.line = S;
        EmitLine(state);
        return;
    }
    if (FWrapStyle == BreakAnywhere) {
        breakAnywhere(S, state);
        return;
    }
    qsizetype from = 0;
    while (from < S.size()) {
        // The text is cut just after each space or hyphen, so "ab cd-ef" yields "ab ", "cd-" and
        // "ef". Two spaces in a row yield a piece that is a lone space, so no character is lost in
        // the split.
        qsizetype end = from;
        while (end < S.size() && S[end] != u' ' && S[end] != u'-')
            ++end;
        if (end < S.size())
            ++end;  // the word keeps its space or hyphen
        AddWord(S.mid(from, end - from), state);
        from = end;
    }
    // A word cut at the width ends its own line; nothing further follows it.
    if (!state.stop && !state.cut)
        EmitLine(state);
}

void TQRCustomLabel::breakAnywhere(const UnicodeString& S, LineState& state)
{
    const std::vector<qsizetype> starts = characterStarts(S);
    const int count = int(starts.size()) - 1;
    const int width = Width();
    qsizetype lineStart = 0;
    int next = 0;
    while (next < count) {
        // Take as many characters as still fit after the line so far ...
        const int fitting = largestFitting(next, count, [&](int n) {
            return MeasureLine(S.mid(lineStart, starts[size_t(n)] - lineStart)) <= width;
        });
        // Here next is the number of characters taken so far, counted from the start of the text
        // and not of the line. Progress means the loop comes round once more, and the following
        // search then fails at once or the text has ended.
        if (fitting > next) {
            next = fitting;
            continue;
        }
        // ... and break before the one that overflows, which begins the next line.
        state.line = S.mid(lineStart, starts[size_t(next)] - lineStart);
        EmitLine(state);
        lineStart = starts[size_t(next)];
        // The overflowing character is accepted on the new line without being measured. That gives
        // largestFitting a start it may assume to fit, and it guarantees progress when the control
        // is narrower than one character. With characters 30 wide and a width of 100, ABCDEFG
        // becomes ABC, DEF and G.
        ++next;
    }
    state.line = S.mid(lineStart);
    // A remainder of nothing but blanks is dropped, so an empty source line leaves no printed line
    // in this wrap style, whereas breaking on spaces keeps it as an empty line.
    if (!Trim(state.line).isEmpty())
        EmitLine(state);
}

void TQRCustomLabel::AddWord(UnicodeString W, LineState& state)
{
    const int width = Width();
    // The whole candidate line is measured, not the sum of its words, and the trailing space or
    // hyphen of the word counts towards the width.
    if (MeasureLine(state.line + W) <= width) {
        state.line += W;
        if (!W.isEmpty())
            state.cut = false;
        return;
    }
    bool cut = false;
    if (state.line.isEmpty()) {
        // A word wider than a whole line: the characters that fit make the line, the rest is lost.
        const std::vector<qsizetype> starts = characterStarts(W);
        const int n = largestFitting(0, int(starts.size()) - 1, [&](int k) {
            // Zero characters are declared to fit without measuring, because largestFitting
            // requires its lower bound to hold even when the width is 0.
            return k == 0 || MeasureLine(W.left(starts[size_t(k)])) < width;
        });
        state.line = W.left(starts[size_t(n)]);
        W.clear();
        cut = true;
    }
    EmitLine(state);
    // Reached with text left in W only when the line just emitted held earlier words. W now stands
    // at the start of a fresh line, so it is measured alone.
    if (!W.isEmpty() && MeasureLine(W) > width) {
        // What does not fit of a word that overflowed a line is cut to the width.
        if (width == 0) {
            W.clear();
        } else {
            const std::vector<qsizetype> starts = characterStarts(W);
            const int n = largestFitting(0, int(starts.size()) - 1, [&](int k) {
                return k == 0 || MeasureLine(W.left(starts[size_t(k)])) <= width;
            });
            W.truncate(starts[size_t(n)]);
        }
        state.line = W;
        EmitLine(state);
        W.clear();
        cut = true;
    }
    // Tells formatPart whether the last emitted line was a cut word. If no further word follows,
    // the pending line is empty and must not be emitted as an extra blank line; the next word that
    // is placed clears the flag.
    state.cut = cut;
    if (!FWordWrap) {
        W.clear();
        state.stop = true;
    }
    state.line += W;
    if (!W.isEmpty())
        state.cut = false;
}

// -- Printing ----------------------------------------------------------------------------------

bool TQRCustomLabel::CountsPagesOnly() const
{
    // A pass that counts pages neither draws nor exports; what it needs of a text is how far it
    // grows its band. One that cannot stretch grows it by nothing, whatever its lines. A print
    // handler still sees the text. A centred text that sizes itself keeps formatting: its place
    // moves by the halves of whole pixels that each new width rounds away, and the next run starts
    // from where this one left it.
    if (!FParentReport || !FParentReport->CountingPages() || FAutoStretch || OnPrint)
        return false;
    return !(FAutoSize && mirrored(FAlignment, UseRightToLeftAlignment()) == taCenter);
}

void TQRCustomLabel::Print(int OfsX, int OfsY)
{
    if (!IsEnabled())
        return;
    // Prepare is the chance to obtain a printer. If there is still none, the canvas below is null
    // and the method returns before the division by FQRPrinter->YFactor() is reached.
    if (!FQRPrinter)
        Prepare();
    TCanvas* canvas = FQRPrinter ? FQRPrinter->GetCanvas() : nullptr;
    if (!canvas)
        return;
    if (CountsPagesOnly()) {
        // As a text that cannot stretch ends every print.
        FPrintFinished = true;
        return;
    }
    // The font has to be selected before the call below, since its line height argument is
    // measured on this canvas. Dividing device pixels by YFactor turns that height into 0.1 mm.
    canvas->SetFont(Font());
    PrintToCanvas(canvas, FSize->Left() + OfsX, FSize->Top() + OfsY, FSize->Width(), FSize->Height(),
                  canvas->TextHeight(QStringLiteral("W")) / FQRPrinter->YFactor(), FAutoStretch);
}

void TQRCustomLabel::fillBackground(const PrintState& state, Extended left, Extended top, Extended right,
                                    Extended bottom)
{
    TCanvas* canvas = state.canvas;
    canvas->Pen()->SetWidth(0);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(Rect(state.device->XPos(left), state.device->YPos(top), state.device->XPos(right),
                          state.device->YPos(bottom)));
}

void TQRCustomLabel::PrintToCanvas(TCanvas* ACanvas, Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight,
                                   Extended ALineHeight, bool CanExpand)
{
    ExportingControlName = Name();
    TCustomRororAvu* report = FParentReport;
    TQRPrinter* device = FQRPrinter ? FQRPrinter : (report ? report->QRPrinter() : nullptr);
    if (!report || !device || !ACanvas)
        return;
    // The width before formatting. Formatting may resize an auto-sized control, and the difference
    // between the two widths is needed below to find the edge or middle the text was anchored to.
    const Extended passedWidth = AWidth;

    // A text the print handler substitutes prints this time only.
    const UnicodeString designCaption = FPrintCaption;
    bool substituted = false;
    // Puts the design text back on every way out. The printed lines and bounds made from a
    // substitute stay until the next formatting.
    const RunCleanup restoreCaption([&] {
        if (substituted)
            FPrintCaption = designCaption;
    });
    if (OnPrint) {
        UnicodeString value = FPrintCaption;
        // The handler runs in each call, also when a stretched text continues on a later page.
        // FCurrentLine then indexes lines made from its new answer, so it has to give the same
        // text again for the continuation to line up.
        OnPrint(this, value);
        // The handler may have changed the font or the size of the control, so the font is
        // selected again and the height and line height are read anew.
        ACanvas->SetFont(Font());
        AHeight = FSize->Height();
        ALineHeight = ACanvas->TextHeight(QStringLiteral("W")) / device->YFactor();
        if (value != FPrintCaption) {
            FPrintCaption = value;
            substituted = true;
            FormatLines();
        }
    }
    FormatLines();
    // Read only after the final formatting, which may have changed the width of an auto-sized
    // control.
    AWidth = FSize->Width();

    const TAlignment alignment = mirrored(FAlignment, UseRightToLeftAlignment());
    // A right-aligned background covers the text: the caption, or a memo's widest line (a memo
    // prints with an empty caption, which would leave it no background at all).
    Extended textWidth = 0;
    if (FAlignment == taRightJustify) {
        int widest = 0;
        if (GetCaptionBased()) {
            widest = ACanvas->TextWidth(FPrintCaption);
        } else {
            for (int i = 0; i < FFormattedLines->Count(); ++i)
                widest = std::max(widest, ACanvas->TextWidth(FFormattedLines->Get(i)));
        }
        textWidth = widest / device->XFactor();
    }
    const bool exporting = report->Exporting() && report->ExportFilter();

    if (exporting && !Transparent() && Color() != clWhite) {
        Extended x = ALeft, extent = AWidth;
        if (FAlignment == taRightJustify) {
            x = ALeft + passedWidth - textWidth;
            extent = textWidth;
        }
        const auto shape = std::make_unique<TQRShape>(this);
        shape->SetShape(qrsRectangle);
        shape->Brush()->SetStyle(bsSolid);
        shape->Brush()->SetColor(Color());
        shape->Pen()->SetStyle(psClear);
        shape->SetBounds(device->XPos(x), device->YPos(ATop), device->XPos(extent), device->YPos(FSize->Height()));
        report->ExportFilter()->AcceptGraphic(shape->Left(), shape->Top(), shape.get());
    }

    PrintState state;
    state.canvas = ACanvas;
    state.device = device;
    // Null when the parent is not a band; CanPrintLine then never tries to grow anything.
    state.band = dynamic_cast<TQRCustomBand*>(Parent());
    // left and top will move inward past the frame, while boxLeft and boxTop keep the outer corner
    // for the frame and for the background of added height.
    state.left = state.boxLeft = ALeft;
    state.top = state.boxTop = ATop;
    state.width = AWidth;
    state.height = AHeight;
    state.lineHeight = ALineHeight;
    state.canExpand = CanExpand;
    state.alignment = alignment;
    if (report->FinalPass() && !Transparent()) {
        if (FAlignment == taRightJustify)
            fillBackground(state, std::max(ALeft, ALeft + passedWidth - textWidth), ATop, ALeft + passedWidth,
                           ATop + AHeight);
        else
            fillBackground(state, ALeft, ATop, ALeft + AWidth, ATop + AHeight);
    }

    // The text keeps clear of the frame's top and left lines.
    if (FFrame->AnyFrame() && FFrame->Width() > 0) {
        // Converts the frame width from 1/72 inch to 0.1 mm, with 254 of these to the inch: a
        // width of 2 gives 7.06, rounded to 7.
        const Extended fw = QRRound(Extended(FFrame->Width()) / 72 * 254);
        if (FFrame->DrawTop())
            state.top += fw;
        if (FFrame->DrawLeft())
            state.left += fw;
    }
    // The extra 0.1 mm absorbs rounding, so that a line which exactly fills the box is not
    // refused. With top 100, height 50 and lines of 25 the limit is 151: lines end at 125 and 150,
    // and a third would end at 175.
    state.bottomLimit = state.top + state.height + 1;
    state.y = state.top;
    state.x = state.left;
    // Undoes the shift of the resized box. Right-aligned at left 500, with the width grown from
    // 300 to 400, x becomes 400; adding the new width below gives 800, the old right edge.
    if (FAutoSize) {
        // The auto-sized box moved when the lines were formatted again.
        if (FAlignment == taRightJustify)
            state.x = state.left - (state.width - passedWidth);
        else if (FAlignment == taCenter)
            state.x = state.left - (state.width - passedWidth) / 2;
    }
    ACanvas->SetBkMode(TRANSPARENT);
    std::uint32_t textAlign = TA_LEFT | TA_TOP;
    // From here on x is the anchor that the canvas alignment refers to: the right edge or the
    // middle instead of the left edge. Code that needs the left edge has to subtract the width, or
    // half of it, again.
    if (alignment == taRightJustify) {
        textAlign = TA_RIGHT | TA_TOP;
        state.x += state.width;
    } else if (alignment == taCenter) {
        textAlign = TA_CENTER | TA_TOP;
        state.x += state.width / 2;
    }
    if (UseRightToLeftReading())
        textAlign |= TA_RTLREADING;
    ACanvas->SetTextAlign(textAlign);

    // Vertical placement applies to a single line only; several lines start at the top. If the
    // text is taller than the control, the gap is negative and the line moves up.
    if (FFormattedLines->Count() == 1) {
        const Extended gap =
            (FSize->Height() * device->YFactor() - ACanvas->TextHeight(QStringLiteral("Wp"))) / device->YFactor();
        if (FVerticalAlignment == tlCenter)
            state.y += gap / 2;
        else if (FVerticalAlignment == tlBottom)
            state.y += gap;
    }

    // A finished text starts again at its first line; an unfinished one keeps FCurrentLine from
    // the previous call.
    if (FPrintFinished)
        FCurrentLine = 0;
    while (FCurrentLine >= 0 && FCurrentLine < FFormattedLines->Count() && CanPrintLine(state)) {
        PrintLabelLine(FCurrentLine, state);
        ++FCurrentLine;
    }
    FPrintFinished = !(FCurrentLine < FFormattedLines->Count() && FAutoStretch);
    ACanvas->RemoveClip();

    // Painted last, so it lies over background and text, and only now is the band's total growth
    // known, which the frame's lower edge must include.
    if ((report->FinalPass() || report->Exporting()) && FFrame->AnyFrame()) {
        FFrame->PaintIt(ACanvas,
                        Rect(device->XPos(state.boxLeft), device->YPos(state.boxTop),
                             device->XPos(state.boxLeft + AWidth),
                             device->YPos(state.boxTop + FSize->Height() + state.expanded)),
                        device->XFactor(), device->YFactor());
    }
}

bool TQRCustomLabel::CanPrintLine(PrintState& state)
{
    if (state.y + state.lineHeight <= state.bottomLimit)
        return true;
    if (!state.canExpand || !state.band || !state.band->CanExpand(state.lineHeight))
        return false;
    // The growth already covered by background, needed below to fill only the new strip.
    const Extended before = state.expanded;
    state.band->ExpandBand(state.lineHeight, state.expanded, state.bandGrown);
    // The limit is rebuilt from the original height plus the total growth, so repeated expansions
    // do not add up twice.
    state.bottomLimit = state.top + state.height + 1 + state.expanded;
    // Fills just the strip between the old and the new lower edge. Filling the whole box again
    // would paint over the lines already printed.
    if (FParentReport->FinalPass() && !Transparent()) {
        const Extended bottom = state.boxTop + state.height;
        fillBackground(state, state.boxLeft, bottom + before, state.boxLeft + state.width, bottom + state.expanded);
    }
    return true;
}

void TQRCustomLabel::PrintLabelLine(int Index, PrintState& state)
{
    TCustomRororAvu* report = FParentReport;
    const UnicodeString line = FFormattedLines->Get(Index);
    if (report->FinalPass() && !line.isEmpty()) {
        if (FFullJustify) {
            PrintJustifiedLine(line, state);
            return;
        }
        if (Visible())
            state.canvas->TextOut(state.device->XPos(state.x), state.device->YPos(state.y), line);
        if (report->UsePreviewLinks && ActiveInPreview && report->CurrentLinkPage()) {
            auto* item = new TPageItemRec;
            item->controlname = Name();
            item->controlclass = PageItemClassName(*this);
            item->recordnumber = ExportingRecordnumber;
            item->textcontent = line;
            Extended left = state.x;
            // Turns the anchor back into the left edge of the text box, because the link record
            // stores a corner.
            if (state.alignment == taRightJustify)
                left = state.x - state.width;
            else if (state.alignment == taCenter)
                left = state.x - state.width / 2;
            // Converts 0.1 mm to pixels at 96 per inch: a position of 508, which is two inches,
            // becomes 192.
            item->left = double(left * 96 / 254);
            item->top = double(96 * state.y / 254);
            item->width = Width();
            item->height = Height();
            report->CurrentLinkPage()->addItemRec(item);
        }
    }
    if (report->Exporting() && report->ExportFilter()) {
        TQRExportFilter* filter = report->ExportFilter();
        if (FFullJustify) {
            // These document filters take a full record with the control's box, column and number
            // format; any other filter gets only position, font, colour, alignment and text.
            PrintJustifiedLine(line, state);
        } else if (AsHTMLDocumentFilter(filter) || AsXDocumentFilter(filter) || AsXLSXDocumentFilter(filter)) {
            TExportInfoRec info;
            info.Xpos = state.x;
            info.Ypos = state.y;
            info.Font = Font();
            info.BGColor = Color();
            info.Alignment = state.alignment;
            info.VAlignment = FVerticalAlignment;
            info.Text = line;
            info.Column = XLColumn;
            info.XLNumFormat = XLNumFormat;
            info.ExportAs = ExportAs;
            info.ControlName = Name();
            info.ControlWidth = state.width;
            info.controlHeight = state.height;
            info.controlLeft = state.left;
            info.controlTop = state.top;
            filter->TextOutRec(info);
        } else {
            filter->TextOut(state.x, state.y, Font(), Color(), state.alignment, line);
        }
    }
    // Empty lines advance too, although nothing is drawn for them, so blank lines in the source
    // keep their height.
    state.y += state.lineHeight;
}

void TQRCustomLabel::PrintJustifiedLine(const UnicodeString& Line, PrintState& state)
{
    TCustomRororAvu* report = FParentReport;
    TCanvas* canvas = state.canvas;
    TQRPrinter* device = state.device;
    TStringList words;
    // Splitting trims the pieces and drops blank ones, so runs of spaces inside a line collapse
    // and the gap computed below is the only space between words.
    SplitString(Line, QStringLiteral(" "), &words);
    // Device pixels per screen pixel.
    const Extended r = Extended(device->YPos(100000)) / 100000 / ScreenPixelsPerTenthMM;
    // S is the width of the words without spaces and A the width of the control, both in device
    // pixels.
    Extended S = 0;
    for (int i = 0; i < words.Count(); ++i)
        S += canvas->TextWidth(words[i]);
    const Extended A = Width() * r;
    const Extended g = canvas->TextWidth(QStringLiteral(" "));
    Extended gap = g;
    // The free width is shared equally among the gaps. Words of 100, 150 and 50 in a width of 400
    // leave 100 for two gaps, 50 each. If a space is 10 wide, that is 5 space widths, so it is
    // used with MaxBreakChars of 5 or more and falls back to 10 below that. With the default of 0
    // the ordinary space is always used.
    if (words.Count() >= 2 && S < A)
        gap = (A - S) / (words.Count() - 1);
    // A face whose space has no width spreads nothing.
    if (g <= 0 || gap / g > FMaxBreakChars)
        gap = g;
    // Justified words run from the line's left edge whatever the alignment says.
    Extended lineLeft = state.x;
    if (state.alignment == taRightJustify)
        lineLeft = state.x - state.width;
    else if (state.alignment == taCenter)
        lineLeft = state.x - state.width / 2;
    const bool exporting = report->Exporting() && report->ExportFilter();
    // Kept as a fraction and rounded only for each output, so that rounding errors do not add up
    // along the line.
    Extended x = device->XPos(lineLeft);
    const int y = device->YPos(state.y);
    const std::uint32_t textAlign = canvas->TextAlign();
    // Each word is placed by its own left edge, so right or centre alignment must be off here; the
    // reading order flag is kept. The former alignment is restored after the loop, because
    // PrintToCanvas sets it once for all lines.
    canvas->SetTextAlign(TA_LEFT | TA_TOP | (textAlign & TA_RTLREADING));
    for (int i = 0; i < words.Count(); ++i) {
        if (!exporting)
            canvas->TextOut(QRRound(x), y, words[i]);
        else
            report->ExportFilter()->TextOut(QRRound(x / ScreenPixelsPerTenthMM), state.y, Font(), Color(),
                                            taLeftJustify, words[i]);
        x += canvas->TextWidth(words[i]) + gap;
    }
    canvas->SetTextAlign(textAlign);
    if (!exporting)
        state.y += state.lineHeight;
}

Extended TQRCustomLabel::FormattedHeight()
{
    // This may also resize the control, as any formatting does. Every line counts with the same
    // height, blank ones included.
    FormatLines();
    int lineHeight;
    if (FParentReport) {
        lineHeight = MulDiv(FParentReport->TextHeight(Font(), QStringLiteral("W")), Zoom(), 100);
    } else {
        Canvas()->SetFont(Font());
        lineHeight = Canvas()->TextHeight(QStringLiteral("W"));
    }
    return Extended(FFormattedLines->Count()) * lineHeight;
}

// -- Design surface ----------------------------------------------------------------------------

void TQRCustomLabel::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    // The design surface scales the font size itself: 10 points at a zoom of 150 are drawn with
    // 15.
    const int size = QRRound(Extended(Font()->Size()) * Zoom() / 100);
    if (canvas->Font()->Size() != size)
        canvas->Font()->SetSize(size);
    TQRPrintable::Paint();
    const int lineHeight = canvas->TextHeight(QStringLiteral("W"));
    // The background filled in here covers the whole control when it is not transparent, so the
    // corners are painted afterwards to stay visible.
    PaintToCanvas(canvas, Rect(0, 0, Width(), Height()), false, lineHeight);
    PaintCorners();
}

void TQRCustomLabel::PaintToCanvas(TCanvas* ACanvas, const TRect& ARect, bool, int LineHeight)
{
    FormatLines();
    if (!Transparent()) {
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(Color());
        ACanvas->FillRect(ARect);
    }
    const TRect r = Rect(0, 0, ARect.Width(), ARect.Height());
    int x = r.Left, y = r.Top;
    if (FFrame->Width() > 0) {
        // The frame inset in screen pixels at the zoom. A width of 3 at a zoom of 100 gives 4
        // pixels if there are 96 to the inch.
        const int inset =
            QRRound(Extended(Zoom()) * FFrame->Width() / 72 * QRScreenPixelsPerInch / 100);
        if (FFrame->DrawTop())
            y += inset;
        if (FFrame->DrawLeft())
            x += inset;
    }
    ACanvas->SetBkMode(TRANSPARENT);
    std::uint32_t textAlign = TA_LEFT | TA_TOP;
    switch (mirrored(FAlignment, UseRightToLeftAlignment())) {
    case taRightJustify:
        textAlign = TA_RIGHT | TA_TOP;
        x += r.Width();
        break;
    case taCenter:
        textAlign = TA_CENTER | TA_TOP;
        x += r.Width() / 2;
        break;
    case taLeftJustify: break;
    }
    if (UseRightToLeftReading())
        textAlign |= TA_RTLREADING;
    ACanvas->SetTextAlign(textAlign);
    if (FFormattedLines->Count() == 1) {
        const int free = Height() - ACanvas->TextHeight(QStringLiteral("Wq"));
        if (FVerticalAlignment == tlCenter)
            y += QRRound(Extended(free) / 2);
        else if (FVerticalAlignment == tlBottom)
            y += free;
    }
    // Unlike printing, this loop draws every line without testing the height, and blank lines keep
    // their place because the position comes from the index.
    for (int i = 0; i < FFormattedLines->Count(); ++i) {
        const UnicodeString line = FFormattedLines->Get(i);
        if (!line.isEmpty())
            ACanvas->TextOut(x, y + i * LineHeight, line);
    }
}

// -- TQRMemo -----------------------------------------------------------------------------------

void TQRMemo::Print(int OfsX, int OfsY)
{
    // Clearing the caption leaves the line position and the finished flag alone, so a memo can
    // still continue on the next page. The print handler receives this empty text, and for a memo
    // with lines its answer does not change what is printed, since formatting reads the stored
    // lines.
    SetCaption(UnicodeString());
    // Runs on every way out of the print, the early returns of the base method included.
    const RunCleanup nameBack([this] { SetCaption(Name()); });
    TQRCustomLabel::Print(OfsX, OfsY);
}

void TQRMemo::Paint()
{
    // The test for a caption that is not yet empty matters: SetCaption invalidates the control,
    // and doing so in every paint would request the next paint each time.
    if (FLines->Count() > 0 && !GetCaption().isEmpty())
        SetCaption(UnicodeString());
    TQRCustomLabel::Paint();
}

// -- SplitString -------------------------------------------------------------------------------

void SplitString(const UnicodeString& S, const UnicodeString& Sep, TStrings* List)
{
    List->Clear();
    // The rest of S is from..end; after each separator it is trimmed at both ends.
    qsizetype from = 0, end = S.size();
    while (from < end) {
        const qsizetype at = Sep.isEmpty() ? -1 : S.indexOf(Sep, from);
        // A separator found beyond the trimmed end does not count, and what remains is the last
        // piece. An empty separator never matches, so the whole text becomes one piece.
        if (at < 0 || at + Sep.size() > end) {
            List->Add(S.mid(from, end - from));
            return;
        }
        const UnicodeString piece = Trim(S.mid(from, at - from));
        if (!piece.isEmpty())
            List->Add(piece);
        // The whole rest goes on: nothing of a long text is dropped.
        from = at + Sep.size();
        // Trimming the rest here also trims the last piece, which is added without a Trim of its
        // own. Splitting "a, b ,c " at commas gives a, b and c; a text that ends in a separator
        // adds nothing after it.
        while (from < end && S[from].unicode() <= u' ')
            ++from;
        while (end > from && S[end - 1].unicode() <= u' ')
            --end;
    }
}
