/*
 * Breaks label text into lines, fits the label's bounds to them, and draws the label on screen and
 * on the printer. On screen, Paint sets the zoomed font and PaintToCanvas calls FormatLines, which
 * fills FFormattedLines through WrapHTMLLabelText, before it draws those lines. Printing takes
 * another path: Print finds the device, converts the line height and calls PrintToCanvas, which is
 * empty in the base class. TQRHTMLLabel's override prints FCaption in one piece and does not use
 * the formatted lines.
 */
#include "report/controls/QRGrImgCtrl.h"

#include "report/core/QRBands.h"
#include "report/core/QRExportServices.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include "platform/rtl/Classes.h"

// Measure must return widths in the unit of Width. With one unit per character, Width 5 and
// WordWrap on, "ab cd-ef" is cut into "ab ", "cd-" and "ef": "ab cd-" needs 6, so "ab " becomes a
// line, and "cd-ef" at exactly 5 is the second.
QStringList WrapHTMLLabelText(const UnicodeString& Text, int Width, bool WordWrap, bool AutoSize,
                              const std::function<int(const UnicodeString&)>& Measure)
{
    QStringList lines;
    UnicodeString text = Text;
    // With line feeds gone, CR LF and a lone CR both split as one break; a lone LF vanishes and
    // its neighbours are joined.
    text.remove(u'\n');
    const QStringList paragraphs = text.split(u'\r');
    for (const UnicodeString& paragraph : paragraphs) {
        if (AutoSize) {
            lines << paragraph;
            continue;
        }
        UnicodeString current;
        bool dropRest = false;  // without WordWrap the paragraph ends at its first overflow
        qsizetype start = 0;
        while (start < paragraph.size() && !dropRest) {
            qsizetype end = start;
            while (end < paragraph.size() && paragraph[end] != u' ' && paragraph[end] != u'-')
                ++end;
            if (end < paragraph.size())
                ++end;  // the delimiter stays with its word
            const UnicodeString word = paragraph.mid(start, end - start);
            start = end;
            if (Measure(current + word) <= Width) {
                current += word;
                continue;
            }
            if (!WordWrap) {
                dropRest = true;
                break;
            }
            if (!current.isEmpty()) {
                lines << current;
                current.clear();
                if (Measure(word) <= Width) {
                    current = word;
                    continue;
                }
            }
            // A word wider than the line alone: its longest fitting head is a line of its own.
            qsizetype n = word.size();
            // n reaches 0 when not even the first character fits, and then no line is added.
            while (n > 0 && Measure(word.left(n)) > Width)
                --n;
            if (n > 0)
                lines << word.left(n);
        }
        // current is also empty after an over-wide last word, whose head is already a line; the
        // test on paragraph below keeps that case from adding a blank line.
        if (!dropRest && !current.isEmpty())
            lines << current;
        else if (!dropRest && current.isEmpty() && paragraph.isEmpty())
            lines << current;  // an empty paragraph is an empty line
    }
    return lines;
}

// -- TQRCustomHTMLLabel --------------------------------------------------------------------------

TQRCustomHTMLLabel::TQRCustomHTMLLabel(TComponent* owner) : TQRPrintable(owner), FLines(new TStringList)
{
    SetTransparent(false);
}

TQRCustomHTMLLabel::~TQRCustomHTMLLabel()
{
    delete FLines;
}

// PrintToCanvas prints FCaption while FormatLines wraps FPrintCaption, so both are set together.
void TQRCustomHTMLLabel::SetCaption(const UnicodeString& Value)
{
    FCaption = Value;
    FPrintCaption = Value;
    FDoneFormat = false;
    FormatLines();
    Invalidate();
}

void TQRCustomHTMLLabel::SetLines(const TStrings* Value)
{
    if (Value)
        FLines->Assign(*Value);
    FDoneFormat = false;
    Invalidate();
}

void TQRCustomHTMLLabel::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    FDoneFormat = false;
    FormatLines();
}

void TQRCustomHTMLLabel::SetAutoStretch(bool Value)
{
    FAutoStretch = Value;
    Invalidate();
}

void TQRCustomHTMLLabel::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    Invalidate();
}

void TQRCustomHTMLLabel::SetName(const UnicodeString& NewName)
{
    const UnicodeString old = Name();
    // The caption follows the name until it has a text of its own: "Label1" captioned "Label1" and
    // renamed "Total" shows "Total", while a caption "Sum" stays.
    if (FCaption.isEmpty() || FCaption == old)
        SetCaption(NewName);
    TQRPrintable::SetName(NewName);
}

void TQRCustomHTMLLabel::SetParent(TWinControl* Value)
{
    TQRPrintable::SetParent(Value);
    FormatLines();
}

void TQRCustomHTMLLabel::Prepare()
{
    TQRPrintable::Prepare();
    // SetCaption takes a reference and assigns to FCaption, so it is given a copy rather than the
    // field itself. The call sets FPrintCaption back to the caption and formats again.
    const UnicodeString copy = FCaption;
    SetCaption(copy);
}

void TQRCustomHTMLLabel::Loaded()
{
    TQRPrintable::Loaded();
    if (FFontSize > 0)
        Font()->SetSize(FFontSize);
}

void TQRCustomHTMLLabel::FormatLines()
{
    // Without a parent nothing is measured; SetParent calls again once there is one.
    if (!Parent())
        return;
    FFormattedLines.clear();
    TCustomRororAvu* report = FParentReport;
    // Report widths are scaled by the zoom so that they compare with Width(), which is in zoomed
    // pixels.
    const auto measure = [this, report](const UnicodeString& s) {
        return report ? report->TextWidth(Font(), s) * Zoom() / 100 : Canvas()->TextWidth(s);
    };
    // The lowest height that shows one line: a text height of 16 at zoom 50 gives 16 * 50 / 100 +
    // 1 = 9. Without a report it is 0 and nothing is resized.
    const int minimum = report ? report->TextHeight(Font(), QStringLiteral("W")) * Zoom() / 100 + 1 : 0;
    if (GetCaptionBased()) {
        FFormattedLines = WrapHTMLLabelText(FPrintCaption, Width(), FWordWrap, FAutoSize, measure);
        if (report && !FUpdatingBounds && Height() < minimum)
            SetBounds(Left(), Top(), Width(), minimum);
    } else {
        for (int i = 0; i < FLines->Count(); ++i)
            FFormattedLines += FAutoSize ? QStringList{FLines->Get(i)}
                                         : WrapHTMLLabelText(FLines->Get(i), Width(), FWordWrap, false, measure);
    }
    if (FAutoSize && !FUpdatingBounds && report) {
        // Raised around SetBounds so that a FormatLines call arriving from inside it refreshes the
        // lines without resizing again.
        FUpdatingBounds = true;
        int width = 0;
        for (const UnicodeString& l : FFormattedLines)
            width = std::max(width, measure(l));
        width += (Frame()->DrawLeft() ? Frame()->Width() : 0) + (Frame()->DrawRight() ? Frame()->Width() : 0);
        // The aligned edge stays put. Going from left 100, width 80 to width 50, a right-aligned
        // label moves to 130 and still ends at 180; a centred one moves to 115.
        int left = Left();
        if (Alignment() == taRightJustify)
            left += Width() - width;
        else if (Alignment() == taCenter)
            left += (Width() - width) / 2;
        SetBounds(left, Top(), width, Height() < minimum ? minimum : Height());
        FUpdatingBounds = false;
    }
    FDoneFormat = true;
}

void TQRCustomHTMLLabel::PrintToCanvas(TCanvas*, Extended, Extended, Extended, Extended, Extended, bool) {}

void TQRCustomHTMLLabel::Print(int OfsX, int OfsY)
{
    if (!Enabled())
        return;
    TQRPrinter* device = FQRPrinter ? FQRPrinter : FParentReport ? FParentReport->QRPrinter() : nullptr;
    TCanvas* canvas = device ? device->GetCanvas() : nullptr;
    if (!canvas)
        return;
    canvas->SetFont(Font());
    // Positions and sizes are in 0.1 mm; the text height comes in device pixels and is divided by
    // YFactor to match. It depends on the font set just above.
    PrintToCanvas(canvas, FSize->Left() + OfsX, FSize->Top() + OfsY, FSize->Width(), FSize->Height(),
                  canvas->TextHeight(QStringLiteral("W")) / device->YFactor(), FAutoStretch);
}

void TQRCustomHTMLLabel::PaintToCanvas(TCanvas* ACanvas, const TRect& ARect, int LineHeight)
{
    FormatLines();
    if (!Transparent()) {
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(Color());
        ACanvas->FillRect(ARect);
    }
    // Frame width is in points, 72 to the inch: at 96 pixels per inch, a width of 3 gives 4 pixels
    // at zoom 100 and 2 at zoom 50.
    const int shift = Frame()->Width() > 0 ? QRRound(Zoom() * Frame()->Width() / 72.0 * QRScreenPixelsPerInch / 100) : 0;
    const int top = ARect.Top + (Frame()->DrawTop() ? shift : 0);
    const int left = ARect.Left + (Frame()->DrawLeft() ? shift : 0);
    ACanvas->SetBkMode(TRANSPARENT);
    for (int i = 0; i < FFormattedLines.size(); ++i) {
        const UnicodeString& l = FFormattedLines[i];
        int x = left;
        if (GetControlsAlignment() == taRightJustify)
            x = ARect.Right - ACanvas->TextWidth(l);
        else if (GetControlsAlignment() == taCenter)
            x = (ARect.Left + ARect.Right - ACanvas->TextWidth(l)) / 2;
        ACanvas->TextOut(x, top + i * LineHeight, l);
    }
}

void TQRCustomHTMLLabel::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    canvas->Font()->SetSize(QRRound(Extended(Font()->Size()) * Zoom() / 100));
    TQRPrintable::Paint();
    PaintToCanvas(canvas, ClientRect(), canvas->TextHeight(QStringLiteral("W")));
    PaintCorners();
}

// -- TQRHTMLLabel --------------------------------------------------------------------------------

void TQRHTMLLabel::PrintToCanvas(TCanvas* ACanvas, Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight,
                                 Extended ALineHeight, bool CanExpand)
{
    TCustomRororAvu* report = FParentReport;
    TQRPrinter* device = FQRPrinter ? FQRPrinter : report ? report->QRPrinter() : nullptr;
    if (!report || !device)
        return;
    if (!FCaption.isEmpty()) {
        ACanvas->SetFont(Font());
        ALineHeight = ACanvas->TextHeight(QStringLiteral("W")) / device->YFactor();
        AHeight = FSize->Height();
    }
    AWidth = FSize->Width();
    // Fill, text and frame are drawn on the final pass alone, but the fit and the band's growth
    // are worked out on every pass.
    const bool final = report->FinalPass();
    const auto fill = [&](Extended l, Extended t, Extended r, Extended b) {
        ACanvas->Pen()->SetWidth(0);
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(Color());
        ACanvas->FillRect(Rect(device->XPos(l), device->YPos(t), device->XPos(r), device->YPos(b)));
    };
    if (final && !Transparent())
        fill(ALeft, ATop, ALeft + AWidth, ATop + AHeight);
    // Points to 0.1 mm, 254 to the inch: a width of 2 gives 7.06, rounded to 7.
    const Extended F = QRRound(Frame()->Width() * 254.0 / 72);
    if (Frame()->DrawTop())
        ATop += F;
    if (Frame()->DrawLeft())
        ALeft += F;
    // ATop is on both sides of the test, so a line fits when it is at most 1 unit (0.1 mm) higher
    // than AHeight: 41 fits in 40, 42 does not.
    Extended limit = ATop + AHeight + 1;
    Extended expanded = 0;
    ACanvas->SetBkMode(TRANSPARENT);
    bool fits = ATop + ALineHeight <= limit;
    auto* band = dynamic_cast<TQRCustomBand*>(Parent());
    // The band is asked for a whole line height, not just the shortfall. The room gained is read
    // back from Expanded(), and the strip below the control is filled so that the background
    // reaches as far as the frame.
    if (!fits && CanExpand && band && band->CanExpand(ALineHeight)) {
        Extended bandExpanded = band->Expanded();
        bool grown = false;
        band->ExpandBand(ALineHeight, bandExpanded, grown);
        expanded = band->Expanded();
        limit = ATop + AHeight + 1 + expanded;
        if (final && !Transparent())
            fill(ALeft, ATop + AHeight, ALeft + AWidth, ATop + AHeight + expanded);
        fits = true;
    }
    // A line that neither fits nor gets room is not drawn or exported, and print-finished is not
    // set here.
    if (fits) {
        if (final && !FCaption.isEmpty() && FShowOnDocs)
            ACanvas->TextOut(device->XPos(ALeft), device->YPos(ATop), FCaption);
        // An HTML filter receives a marker in place of the caption, "%!Label1!%" for a label named
        // Label1. FShowOnDocs and the pass have no say in this.
        if (report->Exporting() && AsHTMLDocumentFilter(report->ExportFilter()))
            report->ExportFilter()->TextOut(ALeft, ATop, Font(), Color(), Alignment(),
                                            QStringLiteral("%!") + Name() + QStringLiteral("!%"));
        SetPrintFinished(true);
    }
    ACanvas->RemoveClip();
    // The top and left insets are taken back first, so the frame starts at the control's own
    // corner and not at the text's.
    if (final && Frame()->AnyFrame()) {
        if (Frame()->DrawTop())
            ATop -= F;
        if (Frame()->DrawRight())
            AWidth += 3 * F;
        if (Frame()->DrawLeft())
            ALeft -= F;
        Frame()->PaintIt(ACanvas,
                         Rect(device->XPos(ALeft), device->YPos(ATop), device->XPos(ALeft + AWidth),
                              device->YPos(ATop + FSize->Height() + expanded)),
                         device->XFactor(), device->YFactor());
    }
}

void TQRCustomHTMLLabel::FontChanged()
{
    FDoneFormat = false;
    FormatLines();
    TQRPrintable::FontChanged();
}
