/*
 * Lays rich text out in a printed control, one character range per pass, from an inner edit, a
 * form's edit or a data field. Print measures first, grows the band where allowed, draws, and
 * keeps FLastChar and FPrintFinished so that the next pass resumes at the right character. The
 * subclasses choose the document: one swaps the edit through PrintingEdit, the other reloads the
 * inner edit before printing or measuring. Layout rectangles are in twips, 1440 to the inch. LogX
 * and LogY are shared globals that Print sets and exportRange reads, so an export has to follow
 * that step.
 */
#include "report/controls/QRRichText.h"

#include "report/controls/QRImage.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/expr/QRDataSet.h"

#include "platform/graphics/MetafileCanvas.h"
#include "platform/gui/Screen.h"
#include "platform/print/Printers.h"
#include "platform/rtl/CodePage.h"

#include <memory>

int LogX = ScreenPixelsPerInch;
int LogY = ScreenPixelsPerInch;
bool globalTransparentRTF = false;

namespace {

// Numbers the images that exported rich text becomes.
int exportedImageCounter = 0;

// Marks an image rendered against the printer.
constexpr int HiresImageTag = 12345;

} // namespace

// -- TQRRichEdit -----------------------------------------------------------------------------

TQRRichEdit::TQRRichEdit(TComponent* owner) : TRichEdit(owner)
{
    SetTransparent(globalTransparentRTF);
}

// -- TQRCustomRichText -----------------------------------------------------------------------

TQRCustomRichText::TQRCustomRichText(TComponent* owner) : TQRPrintable(owner), FRichEdit(new TQRRichEdit(nullptr))
{
    FRichEdit->SetParent(this);
    FRichEdit->SetBorderStyle(bsNone);
    // A finished state makes the first Print start at character 0.
    FPrintFinished = true;
    SetBounds(Left(), Top(), 100, 100);
    // The edit did not exist while the base was constructed, so it is given the font here.
    FontChanged();
}

TQRCustomRichText::~TQRCustomRichText()
{
    // The edit was made without an owner, so this class frees it.
    delete FRichEdit;
}

void TQRCustomRichText::SetBounds(int left, int top, int width, int height)
{
    TQRPrintable::SetBounds(left, top, width, height);
    // A 100 by 100 control gives a 98 by 98 edit at 1, 1; a width of 1 gives 0 rather than a
    // negative size.
    if (FRichEdit)
        FRichEdit->SetBounds(1, 1, std::max(0, width - 2), std::max(0, height - 2));
}

void TQRCustomRichText::SetTransparent(bool Value)
{
    // Edits made later take the new value from the global; of the existing ones only this
    // control's own edit changes now.
    globalTransparentRTF = Value;
    FRichEdit->SetTransparent(Value);
}

void TQRCustomRichText::SetAlignment(TAlignment Value)
{
    TQRPrintable::SetAlignment(Value);
    FRichEdit->SetAlignment(Value);
}

void TQRCustomRichText::ColorChanged()
{
    TQRPrintable::ColorChanged();
    if (FRichEdit)
        FRichEdit->SetColor(Color());
}

void TQRCustomRichText::FontChanged()
{
    TQRPrintable::FontChanged();
    if (FRichEdit)
        FRichEdit->Font()->Assign(Font());
}

// Fractions are cut off: 192 pixels at 96 per inch give 2880. The 64-bit product keeps large
// printer coordinates from overflowing, and a resolution of 0 counts as 1 so that the division
// stays defined.
int TQRCustomRichText::twips(int pixels, int pixelsPerInch)
{
    return int(std::int64_t(pixels) * 1440 / std::max(1, pixelsPerInch));
}

// Makes one pass over the document. A measuring FormatRange from the resume point tells whether
// the rest fits; then either the band grows and a remainder may be carried over, or the range is
// drawn once and the print ends. Without a report or a printer it returns before any state
// changes.
void TQRCustomRichText::Print(int OfsX, int OfsY)
{
    TCustomRororAvu* report = FParentReport;
    TQRPrinter* device = FQRPrinter ? FQRPrinter : report ? report->QRPrinter() : nullptr;
    if (!report || !device)
        return;
    TRichEdit* edit = PrintingEdit();
    TCanvas* canvas = device->GetCanvas();
    // A canvas draws at one resolution both ways, a printer's vertical one, and the rich edit's
    // layout with it: the twips of either direction count that resolution.
    const int ppiX = canvas ? canvas->PixelsPerInch() : ScreenPixelsPerInch;
    const int ppiY = ppiX;
    LogX = ppiX;
    LogY = ppiY;

    const Extended left = FSize->Left() + OfsX;
    const Extended top = FSize->Top() + OfsY;
    TFormatRangeRequest request;
    request.hdc = canvas;
    request.hdcTarget = canvas;
    // Right and bottom are converted from their own positions, not by adding a converted size, so
    // controls that meet at an edge get the same twip value there.
    request.rc = Rect(twips(device->XPos(left), ppiX), twips(device->YPos(top), ppiY),
                      twips(device->XPos(left + FSize->Width()), ppiX),
                      twips(device->YPos(top + FSize->Height()), ppiY));
    request.rcPage = Rect(0, 0, twips(device->XSize(device->PaperWidthValue()), ppiX),
                          twips(device->YSize(device->PaperLengthValue()), ppiY));
    // Only a finished document restarts; one carried over keeps the FLastChar of the previous
    // pass.
    if (FPrintFinished) {
        FLastChar = 0;
        FPlacedNothing = false;
    }
    // Kept because FLastChar is overwritten below, while the one-line check and the export still
    // need the start of this pass.
    const int firstChar = FLastChar;
    request.cpMin = firstChar;
    const int length = edit->GetTextLen();

    FLastChar = edit->FormatRange(false, request);
    auto* band = dynamic_cast<TQRCustomBand*>(Parent());
    // Without AutoStretch, or outside a band, overflowing text takes the other branch: what fits
    // is drawn and the rest is dropped, as the print then counts as finished.
    if (FLastChar < length && FAutoStretch && band && length > 0) {
        FPrintFinished = false;
        const int step = std::max(1, FYIncrement);
        Extended growth = 0;
        bool grown = false;
        while (FLastChar <= length && band->CanExpand(step)) {
            band->ExpandBand(step, growth, grown);
            // The bottom is computed anew from the control's height plus growth, not from the last
            // bottom, so growth must hold the total of the steps so far.
            request.rc.Bottom = twips(device->YPos(top + FSize->Height() + growth), ppiY);
            FLastChar = edit->FormatRange(false, request);
        }
        // A rectangle that holds no line of its own gets one line (clipped) when the last print
        // placed nothing either, so a line taller than any page cannot hold the run for ever.
        const bool holdsALine = FLastChar != firstChar;
        // The flag from the previous pass is read here before the line below sets it for the next
        // one, so the order matters. Example: a pass starting at character 40 that measures 40
        // again stays unfinished and sets the flag; the next pass starts at 40 and places one
        // line.
        request.atLeastOneLine = FPlacedNothing;
        FLastChar = edit->FormatRange(canvas != nullptr, request);
        FPlacedNothing = !holdsALine;
        // An answer of -1 also means the document is done, and must not be kept as a resume point.
        if (FLastChar >= length || FLastChar == -1) {
            FLastChar = length;
            FPrintFinished = true;
        }
    } else {
        // A device without a canvas gets the range measured but not drawn.
        FLastChar = edit->FormatRange(canvas != nullptr, request);
        FPrintFinished = true;
        TQRPrintable::Print(OfsX, OfsY);
    }

    if (report->Exporting() && report->ExportFilter()) {
        // The export repeats this same pass: the copy keeps the rectangle as grown with the band
        // and starts at the pass's first character.
        TFormatRangeRequest exported = request;
        exported.cpMin = firstChar;
        exportRange(device, exported, OfsX, OfsY);
    }
    // A document carried over keeps its formatting state for the next pass; an ended one drops it
    // together with the one-line flag.
    if (FPrintFinished) {
        FPlacedNothing = false;
        edit->ReleaseFormatRange();
    }
}

// Draws the pass's range a second time into a metafile and hands it to the export filter. The
// image stays owned here and is freed on return, so the filter has to take what it needs during
// AcceptGraphic.
void TQRCustomRichText::exportRange(TQRPrinter* device, const TFormatRangeRequest& request, int OfsX, int OfsY)
{
    TRichEdit* edit = PrintingEdit();
    auto image = std::make_unique<TQRImage>(nullptr);
    image->SetAutoSize(true);
    image->SetName(Name() + QStringLiteral("_") + QString::number(exportedImageCounter++));
    // Against the printer when asked and one is installed: its resolution is read without
    // starting a job.
    int logX = LogX, logY = LogY;
    image->SetTag(0);
    if (FHiresExport && Printer()->HasPrinters() && Printer()->LogPixelsX() > 0 && Printer()->LogPixelsY() > 0) {
        logX = Printer()->LogPixelsX();
        logY = Printer()->LogPixelsY();
        image->SetTag(HiresImageTag);
    }
    LogX = logX;
    LogY = logY;
    // The text is drawn at one resolution both ways, the canvas's, and a printer's canvas takes
    // the vertical one: so does the picture, across as well as down.
    const int ppi = logY;
    TMetafile metafile;
    const int widthTwips = request.rc.Right - request.rc.Left;
    const int heightTwips = request.rc.Bottom - request.rc.Top;
    // A width of 2880 twips becomes 192 pixels at 96 per inch, or 1200 at 600.
    metafile.SetWidth(QRRound(Extended(widthTwips) * ppi / 1440));
    metafile.SetHeight(QRRound(Extended(heightTwips) * ppi / 1440));
    {
        // The block ends the canvas before the metafile is copied below, since a metafile canvas
        // hands over its drawing when it is destroyed.
        TMetafileCanvas canvas(&metafile, ppi);
        TFormatRangeRequest r = request;
        r.hdc = &canvas;
        r.hdcTarget = &canvas;
        // Converted back from the rounded pixel size and moved to 0, 0, so the text is laid out in
        // the picture's own area and not at its place on the page.
        r.rc = Rect(0, 0, metafile.Width() * 1440 / ppi, metafile.Height() * 1440 / ppi);
        r.rcPage = Rect(0, 0, r.rc.Right, r.rc.Bottom * 2);
        edit->FormatRange(true, r);
    }
    image->Picture()->Assign(&metafile);
    image->Size()->SetValue(TQRSizeValue::Left, FSize->Left());
    image->Size()->SetValue(TQRSizeValue::Width, FSize->Width());
    image->Size()->SetValue(TQRSizeValue::Top, FSize->Top());
    image->Size()->SetValue(TQRSizeValue::Height, FSize->Height());
    // Left and top are passed back unchanged, while width and height become the metafile's pixels,
    // which at a printer's resolution can be far more than on screen.
    image->SetBounds(image->Left(), image->Top(), metafile.Width(), metafile.Height());
    FParentReport->ExportFilter()->AcceptGraphic(device->XPos(image->Size()->Left() + OfsX),
                                                 device->YPos(image->Size()->Top() + OfsY), image.get());
}

// Measures from character 0, whatever FLastChar is, and starts at the control's own height, so a
// short document reports that height and not less. Only the request's rectangle grows. With 96
// screen pixels per inch, 2880 twips at zoom 50 are reported as 96.
void TQRCustomRichText::GetExpandedHeight(Extended& NewHeight)
{
    UnicodeString ignored;
    // Called for its side effect: the data set version loads a blob field into the document.
    GetFieldString(ignored);
    TRichEdit* edit = PrintingEdit();
    TQRPrinter* device = FQRPrinter ? FQRPrinter : FParentReport ? FParentReport->QRPrinter() : nullptr;
    TCanvas* canvas = device ? device->GetCanvas() : nullptr;
    const int ppi = canvas ? canvas->PixelsPerInch() : ScreenPixelsPerInch;
    // Device lengths when there is a device, else the screen's.
    auto xPixels = [&](Extended v) { return device ? device->XPos(v) : QRRound(v * ppi / 254); };
    auto yPixels = [&](Extended v) { return device ? device->YPos(v) : QRRound(v * ppi / 254); };
    // Pixels per 0.1 mm; an inch has 254 of these units, so 96 pixels per inch give about 0.378.
    const Extended yFactor = device ? device->YFactor() : Extended(ppi) / 254;

    TFormatRangeRequest request;
    request.rc = Rect(twips(xPixels(FSize->Left()), ppi), twips(yPixels(FSize->Top()), ppi),
                      twips(xPixels(FSize->Left() + FSize->Width()), ppi),
                      twips(yPixels(FSize->Top() + FSize->Height()), ppi));
    request.cpMin = 0;
    const int length = edit->GetTextLen();
    int lastChar = edit->FormatRange(false, request);
    if (lastChar < length && length > 0) {
        // Grows until the whole document fits; a rectangle taller than the whole document ends
        // the loop whatever the rich edit answers.
        int step = 50;
        int previousBottom = 0;
        const int documentTwips = edit->DocumentHeightTwips(request.rc.Right - request.rc.Left) + 2 * 1440;
        do {
            // A step of 50 (5 mm) adds about 283 twips when yFactor is ppi / 254. If rounding
            // leaves the bottom where it was, the step grows by 20 for the next round.
            request.rc.Bottom += QRRound(step * yFactor * 1440 / ppi);
            lastChar = edit->FormatRange(false, request);
            if (request.rc.Bottom == previousBottom)
                step += 20;
            if (lastChar == -1)
                break;
            previousBottom = request.rc.Bottom;
        } while (lastChar <= length && request.rc.Bottom - request.rc.Top <= documentTwips);
    }
    // Pixels at the control's zoom, as the band reads every control's expanded height.
    NewHeight = Extended(request.rc.Bottom - request.rc.Top) / 1440 * ScreenPixelsPerInch * Zoom() / 100;
    edit->ReleaseFormatRange();
}

// -- TQRRichText -----------------------------------------------------------------------------

TQRRichText::TQRRichText(TComponent* owner) : TQRCustomRichText(owner) {}

TQRRichText::~TQRRichText()
{
    // Withdraws the free notification, so the other edit does not later notify a destroyed
    // control.
    SetParentRichEdit(nullptr);
}

void TQRRichText::SetLines(const TStrings* Value)
{
    // Both edits are filled because PrintingEdit prefers the parent; filling the inner one alone
    // would not change what prints.
    FRichEdit->SetLines(Value);
    if (FParentRichEdit)
        FParentRichEdit->SetLines(Value);
}

// Clearing the reference leaves the copied lines in the inner edit, which prints from then on.
void TQRRichText::SetParentRichEdit(TRichEdit* Value)
{
    if (Value == FParentRichEdit)
        return;
    if (FParentRichEdit)
        FParentRichEdit->RemoveFreeNotification(this);
    FParentRichEdit = Value;
    if (FParentRichEdit) {
        FParentRichEdit->FreeNotification(this);
        // While a description is read its own Lines may still follow: Loaded decides.
        if (!Loading())
            FRichEdit->SetLines(FParentRichEdit->Lines());
    }
}

void TQRRichText::Loaded()
{
    TQRCustomRichText::Loaded();
    if (!FParentRichEdit)
        return;
    if (FRichEdit->Lines()->Count() > 0)
        FParentRichEdit->SetLines(FRichEdit->Lines());
    else
        FRichEdit->SetLines(FParentRichEdit->Lines());
}

void TQRRichText::Notification(TComponent* component, TOperation operation)
{
    TQRCustomRichText::Notification(component, operation);
    // Without this PrintingEdit would return a dangling pointer; now the inner edit prints with
    // the lines it last received.
    if (operation == opRemove && component == FParentRichEdit)
        FParentRichEdit = nullptr;
}

// -- TQRDBRichText ---------------------------------------------------------------------------

TQRDBRichText::TQRDBRichText(TComponent* owner) : TQRCustomRichText(owner) {}

TQRDBRichText::~TQRDBRichText()
{
    SetDataSet(nullptr);
}

void TQRDBRichText::SetDataSet(TDataSet* Value)
{
    // The bound field belongs to the old data set, so it is dropped and looked up again by Prepare
    // or GetFieldString.
    if (SetReference(FDataSet, Value))
        FField = nullptr;
}

void TQRDBRichText::Notification(TComponent* component, TOperation operation)
{
    TQRCustomRichText::Notification(component, operation);
    if (operation == opRemove && component == FDataSet) {
        FDataSet = nullptr;
        FField = nullptr;
    }
}

void TQRDBRichText::Prepare()
{
    TQRCustomRichText::Prepare();
    // With no data set or an unknown name the field stays null, and loadField then empties the
    // document.
    FField = FDataSet ? FDataSet->FindField(FDataField) : nullptr;
    if (FField) {
        const TQRFieldClass c = FField->FieldClass();
        if (FField->IsBlob() || c == fcString || c == fcWideString)
            FRichEdit->Lines()->Clear();
    }
}

void TQRDBRichText::UnPrepare()
{
    FField = nullptr;
    TQRCustomRichText::UnPrepare();
}

TField* TQRDBRichText::currentField()
{
    // With default fields a data set makes its field objects anew when it opens, so a pointer kept
    // from Prepare could be stale and the name is looked up again.
    if (FField && FDataSet && FDataSet->DefaultFields())
        FField = FDataSet->FindField(FDataField);
    return FField;
}

void TQRDBRichText::loadField()
{
    TRichEditStrings* lines = FRichEdit->Lines();
    TField* field = currentField();
    try {
        // The lines must be cleared for a null field, or the previous record's text would print
        // again.
        if (!field || field->IsNull()) {
            lines->Clear();
        } else if (field->FieldClass() == fcBlob || field->FieldClass() == fcGraphic) {
            // These classes are tested before IsBlob, which would otherwise send a blob's bytes to
            // the text loader.
            lines->LoadFromBytes(field->AsBytes());
        } else if (field->IsBlob() || field->FieldClass() == fcString || field->FieldClass() == fcWideString) {
            lines->LoadFromText(field->AsString());
        } else {
            lines->Clear();
        }
    } catch (const std::exception&) {
        // Rich text that cannot be read prints nothing rather than stopping the report.
        lines->Clear();
    }
}

// Reloading between passes would replace the document while FLastChar still points into it, so the
// load waits for the flag that the base Print leaves behind.
void TQRDBRichText::Print(int OfsX, int OfsY)
{
    // A document still printing carries on; a new record loads afresh.
    if (FPrintFinished)
        loadField();
    TQRCustomRichText::Print(OfsX, OfsY);
}

// DataStr is written for a string field, a missing field or a failure. A blob goes into the
// document instead, and a disabled control or another field class leaves DataStr as the caller
// passed it.
void TQRDBRichText::GetFieldString(UnicodeString& DataStr)
{
    if (!Enabled())
        return;
    try {
        if (!FField && FDataSet)
            FField = FDataSet->FindField(FDataField);
        TField* field = currentField();
        if (!field) {
            DataStr.clear();
        } else if (field->IsBlob()) {
            loadField();
        } else if (field->FieldClass() == fcString || field->FieldClass() == fcWideString) {
            DataStr = field->DisplayText();
        }
    } catch (const std::exception&) {
        DataStr.clear();
    }
}

void TQRDBRichText::GetExpandedHeight(Extended& NewHeight)
{
    // The base reaches only blob fields through GetFieldString, and only while enabled; without
    // this load a string field would be measured with the previous record's text.
    loadField();
    TQRCustomRichText::GetExpandedHeight(NewHeight);
}
