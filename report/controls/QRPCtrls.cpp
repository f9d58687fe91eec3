/*
 * Lets printable controls follow a band that has grown, and works out their content at print time.
 * Each Print sets up a TQRBandFollower, where needed swaps in a handler, expanded text or a shape
 * for this one run, and calls a base class to print. Scope guards then put handler, text and
 * height back; the follower is declared before the other guards and so is destroyed after them.
 * Memo and rich text share the "%%" and "%DEL" marks and the evaluator behind them.
 */
#include "report/controls/QRPCtrls.h"

#include "report/core/QRBands.h"
#include "report/core/QRRunCleanup.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/expr/QRDataSet.h"

#include "platform/rtl/FileNameCase.h"

#include <exception>
#include <memory>

// -- TQRBandFollower -----------------------------------------------------------------------------

TQRBandFollower::TQRBandFollower(TQRPrintable* Control, bool FixBottom, bool StretchHeight, int& OfsY)
    : control_(Control), savedHeight_(Control->Height()), savedSize_(Control->Size()->Height())
{
    auto* band = dynamic_cast<TQRCustomBand*>(Control->Parent());
    if (!band)
        return;
    // OfsY is the variable of the calling Print, so the shift moves this one print and leaves the
    // control's own position as it is.
    if (FixBottom)
        OfsY += QRRound(band->Expanded());
    if (StretchHeight) {
        TCustomRororAvu* report = Control->ParentReport();
        TQRPrinter* device = Control->QRPrinter() ? Control->QRPrinter() : report ? report->QRPrinter() : nullptr;
        if (device) {
            // Expanded is in report units and the bounds are in pixels: 50 units at a factor of
            // 0.378 make 18.9, rounded to 19 pixels.
            const int grow = QRRound(band->Expanded() * device->YFactor());
            if (grow != 0) {
                Control->SetBounds(Control->Left(), Control->Top(), Control->Width(), savedHeight_ + grow);
                grown_ = true;
            }
        }
    }
}

TQRBandFollower::~TQRBandFollower()
{
    // A turned text's AutoSize may also have changed the height during the print.
    if (!grown_ && control_->Height() == savedHeight_)
        return;
    control_->SetBounds(control_->Left(), control_->Top(), control_->Width(), savedHeight_);
    // The pixel height rounds; the size in report units comes back exactly.
    control_->Size()->SetValue(TQRSizeValue::Height, savedSize_);
}

// -- TQRPDBText ----------------------------------------------------------------------------------

namespace {

// True when the field's value read as a number is exactly 0. Text is read as a number only when
// it is one: a name is not zero.
bool isZero(const TField* field)
{
    if (!field)
        return false;
    const QVariant value = field->AsVariant();
    if (value.typeId() == QMetaType::QString) {
        long double number = 0;
        // "0.00" counts as zero, while "abc" fails to convert and does not.
        return TryStrToFloat(value.toString(), &number) && number == 0;
    }
    return field->AsFloat() == 0;
}

} // namespace

void TQRPDBText::Print(int OfsX, int OfsY)
{
    const TQRBandFollower follow(this, FFixBottomPosition, FStretchHeightWithBand, OfsY);
    // The substitute stands in for the user's handler while the base prints, and calls that
    // handler itself at the end. A handler assigned to OnPrint during the print is overwritten
    // when the old one comes back.
    FOldOnPrint = OnPrint;
    OnPrint = [this](TObject* Sender, UnicodeString& Value) { DBTextOnPrint(Sender, Value); };
    const RunCleanup handlerBack([this] {
        OnPrint = FOldOnPrint;
        FOldOnPrint = nullptr;
    });
    TQRDBText::Print(OfsX, OfsY);
}

// Works on the text in three steps: repeated value, zero, then the user's handler, which thus sees
// the text already blanked and has the last word.
void TQRPDBText::DBTextOnPrint(TObject* Sender, UnicodeString& Value)
{
    const int page = FParentReport ? FParentReport->PageCount() : 0;
    if (FSuppressRepeatedValues) {
        // With reprinting on, the value A three times on page 1 and twice on page 2 prints as A,
        // blank, blank, A, blank.
        if (Value == FLastValue) {
            if (!(FReprintOnNewPage && page != FLastPage))
                Value.clear();
        } else {
            FLastValue = Value;
        }
        FLastPage = page;
    }
    if (FBlankIfZero && DataSet()) {
        try {
            // The field is tested, not Value, which may already be formatted or cleared.
            if (isZero(DataSet()->FieldByName(DataField())))
                Value.clear();
        } catch (const std::exception&) {
            // A missing field or a value that is no number prints as it is.
        }
    }
    if (FOldOnPrint)
        FOldOnPrint(Sender, Value);
}

// -- TQRPDBImage ---------------------------------------------------------------------------------

TField* TQRPDBImage::blobField() const
{
    if (!DataSet() || DataField().isEmpty())
        return nullptr;
    try {
        TField* field = DataSet()->FindField(DataField());
        return field && field->IsBlob() ? field : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

UnicodeString TQRPDBImage::PictureFileName(const UnicodeString& FieldText)
{
    if (Trim(FieldText).isEmpty())
        return UnicodeString();
    // Only the emptiness test trims; blanks around a name stay in it. A name without an extension
    // gets one, so "logo" is looked for as "logo.BMP", in any letter case.
    UnicodeString name = ExpandFileName(FieldText);
    if (ExtractFileExt(name).isEmpty())
        name += QStringLiteral(".BMP");
    return FindFileIgnoringCase(name);
}

void TQRPDBImage::loadFromNamedFile(TPicture& Picture) const
{
    if (!DataSet() || DataField().isEmpty())
        return;
    try {
        TField* field = DataSet()->FindField(DataField());
        if (!field)
            return;
        const UnicodeString name = PictureFileName(field->AsString());
        if (!name.isEmpty())
            Picture.LoadFromFile(name);
    } catch (const std::exception&) {
        // A missing or unreadable picture leaves the control without one.
        Picture.Assign(static_cast<const TGraphic*>(nullptr));
    }
}

void TQRPDBImage::LoadPicture()
{
    if (!DataSet() || DataField().isEmpty())
        return;
    try {
        if (TField* blob = blobField()) {
            Picture()->LoadFromBytes(blob->AsBytes());
            return;
        }
        // Loading into a fresh picture and assigning it in any case clears the image of the record
        // before when this one names no usable file.
        TPicture loaded;
        loadFromNamedFile(loaded);
        Picture()->Assign(&loaded);
    } catch (const std::exception&) {
        // Optional content: the picture stays as it was.
    }
}

void TQRPDBImage::Print(int OfsX, int OfsY)
{
    const TQRBandFollower follow(this, FFixBottomPosition, FStretchHeightWithBand, OfsY);
    if (blobField()) {
        TQRDBImage::Print(OfsX, OfsY);
        return;
    }
    TCustomRororAvu* report = FParentReport;
    TQRPrinter* device = FQRPrinter ? FQRPrinter : report ? report->QRPrinter() : nullptr;
    TCanvas* canvas = device ? device->GetCanvas() : nullptr;
    if (canvas) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
        TPicture picture;
        loadFromNamedFile(picture);
        const Extended L = Size()->Left() + OfsX, T = Size()->Top() + OfsY;
        const Extended W = Size()->Width(), H = Size()->Height();
        const TRect R = Rect(device->XPos(L), device->YPos(T), device->XPos(L + W), device->YPos(T + H));
        const TGraphic* graphic = picture.Graphic();
        const bool empty = !graphic || graphic->Empty();
        try {
            if (Stretch()) {
                if (empty)
                    canvas->FillRect(R);
                else
                    canvas->StretchDraw(R, graphic);
            } else if (!empty) {
                const Extended perPixel = Extended(254) / QRScreenPixelsPerInch;
                // Natural size: 96 pixels at 96 per inch are 254 units, and a factor of 0.5 makes
                // them 127 device pixels.
                const int width = QRRound(picture.Width() * perPixel * device->XFactor());
                const int height = QRRound(picture.Height() * perPixel * device->YFactor());
                TRect r = Bounds(R.Left, R.Top, width, height);
                // Centring a width of 127 in 200 shifts the picture by 36; one wider than the box
                // gets a negative shift and is cut on both sides by the clip.
                if (Center())
                    r = Bounds(R.Left + (device->XSize(W) - width) / 2, R.Top + (device->YSize(H) - height) / 2, width,
                               height);
                canvas->IntersectClipRect(R);
                // The clip must go even when drawing throws, or it would cut off what later
                // controls draw on the same canvas.
                const RunCleanup unclip([canvas] { canvas->RemoveClip(); });
                canvas->StretchDraw(r, graphic);
            }
        } catch (const std::exception&) {
            // A picture that cannot be drawn leaves the control empty; the band prints on.
        }
    }
    // Without a blob field the base draws no picture: its frame and its export hand-over.
    TQRDBImage::Print(OfsX, OfsY);
}

// -- TQRPMemo ------------------------------------------------------------------------------------

void TQRPMemo::Print(int OfsX, int OfsY)
{
    const TQRBandFollower follow(this, FFixBottomPosition, FStretchHeightWithBand, OfsY);
    // The macros are expanded in the memo's own lines, so the lines with their markers are kept
    // here for the next print.
    TStringList saved;
    saved.Assign(*Lines());
    // Lines come back on every path, also when a macro raises and the exception goes on.
    const RunCleanup linesBack([this, &saved] {
        Lines()->Assign(saved);
        SetCaption(UnicodeString());
    });
    TCustomRororAvu* report = FParentReport;
    ExpandMemoMacros(Lines(), [report](const UnicodeString& e) { return EvalMacroText(e, report); });
    SetCaption(UnicodeString());
    TQRMemo::Print(OfsX, OfsY);
}

// -- TQRPRichtext --------------------------------------------------------------------------------

namespace {

// Expands the macros and "%DEL" marks of a rich edit in place; a replaced macro takes the
// format of its text. Values are not searched again.
void expandRichMacros(TRichEdit* edit, TCustomRororAvu* report)
{
    const TSearchTypes matchCase{stMatchCase};
    int from = 0;
    for (;;) {
        // In "Hi %%Name%%!" the first marker goes at 3, the second is then found at 7, and "Name"
        // between them is replaced; with the value "Bob" the search goes on at 6.
        const int p = edit->FindText(QStringLiteral("%%"), from, -1, matchCase);
        if (p < 0)
            break;
        edit->SetSelStart(p);
        edit->SetSelLength(2);
        edit->SetSelText(UnicodeString());
        // The search runs to the end of the document, so unlike in a memo the two markers may
        // stand on different lines.
        const int q = edit->FindText(QStringLiteral("%%"), p, -1, matchCase);
        if (q < 0)
            break;  // an opening marker alone: its text stays
        edit->SetSelStart(q);
        edit->SetSelLength(2);
        edit->SetSelText(UnicodeString());
        edit->SetSelStart(p);
        edit->SetSelLength(q - p);
        const UnicodeString value = EvalMacroText(edit->SelText(), report);
        edit->SetSelText(value);
        from = p + int(value.size());
    }
    TRichEditStrings* lines = edit->Lines();
    // Lines holding only the mark go before the loose marks, whose removal would leave such lines
    // empty. Going backwards keeps the indexes still to be visited valid. The macro values are in
    // by now, so a macro alone on its line can remove that line by returning "%DEL".
    for (int i = lines->Count() - 1; i >= 0; --i)
        if (Trim(lines->Get(i)) == QStringLiteral("%DEL"))
            lines->Delete(i);
    for (;;) {
        // Starts from the top each time, since a removal can join the text around it into a new
        // mark; every pass takes out four characters, so the loop ends.
        const int p = edit->FindText(QStringLiteral("%DEL"), 0, -1, matchCase);
        if (p < 0)
            break;
        edit->SetSelStart(p);
        edit->SetSelLength(4);
        edit->SetSelText(UnicodeString());
    }
}

} // namespace

void TQRPRichtext::Print(int OfsX, int OfsY)
{
    const TQRBandFollower follow(this, FFixBottomPosition, FStretchHeightWithBand, OfsY);
    TRichEdit* edit = PrintingEdit();
    // A copy of the document with every format, not a round trip through rich-text bytes.
    std::unique_ptr<TRichEdit> saved;
    if (edit) {
        saved = std::make_unique<TRichEdit>(nullptr);
        saved->Lines()->Assign(*edit->Lines());
    }
    // Declared after the saved copy, so it runs while that copy still exists.
    const RunCleanup documentBack([edit, &saved] {
        if (edit && saved)
            edit->Lines()->Assign(*saved->Lines());
    });
    if (edit) {
        try {
            expandRichMacros(edit, FParentReport);
        } catch (const std::exception&) {
            // A macro that fails ends the expansion; the text prints as far as it came.
        }
    }
    TQRRichText::Print(OfsX, OfsY);
}

// -- TQRPShape -----------------------------------------------------------------------------------

void TQRPShape::SetVORShape(TQRPShapeType Value)
{
    FVORShape = Value;
    Invalidate();
}

void TQRPShape::drawFigure(TCanvas* canvas, int x0, int y0, int x1, int y1) const
{
    // The corners are (x0, y0) top left and (x1, y1) bottom right; triangles 1 to 4 have their
    // right angle at top left, top right, bottom left and bottom right.
    switch (FVORShape) {
    case qrpsDownLine:
        canvas->MoveTo(x0, y0);
        canvas->LineTo(x1, y1);
        break;
    case qrpsUpLine:
        canvas->MoveTo(x0, y1);
        canvas->LineTo(x1, y0);
        break;
    case qrpsTriangle1: canvas->Polygon({{x0, y0}, {x1, y0}, {x0, y1}}); break;
    case qrpsTriangle2: canvas->Polygon({{x0, y0}, {x1, y0}, {x1, y1}}); break;
    case qrpsTriangle3: canvas->Polygon({{x0, y0}, {x1, y1}, {x0, y1}}); break;
    case qrpsTriangle4: canvas->Polygon({{x1, y0}, {x0, y1}, {x1, y1}}); break;
    default: break;
    }
}

void TQRPShape::Print(int OfsX, int OfsY)
{
    if (!Enabled())
        return;
    const TQRBandFollower follow(this, FFixBottomPosition, FStretchHeightWithBand, OfsY);
    // Values up to qrpsRightAndLeft are cast straight to TQRShapeType, so both enumerations must
    // keep the same order up to there.
    if (FVORShape <= qrpsRightAndLeft) {
        SetShape(TQRShapeType(FVORShape));
        TQRShape::Print(OfsX, OfsY);
        return;
    }
    TCustomRororAvu* report = FParentReport;
    TQRPrinter* device = FQRPrinter ? FQRPrinter : report ? report->QRPrinter() : nullptr;
    TCanvas* canvas = device ? device->GetCanvas() : nullptr;
    if (!canvas)
        return;
    const Extended L = Size()->Left() + OfsX, T = Size()->Top() + OfsY;
    const Extended W = Size()->Width(), H = Size()->Height();
    canvas->SetBrush(Brush());
    canvas->SetPen(Pen());
    drawFigure(canvas, device->XPos(L), device->YPos(T), device->XPos(L + W), device->YPos(T + H));
    // The frame over the figure on the final pass.
    TQRPrintable::Print(OfsX, OfsY);
}

void TQRPShape::Paint()
{
    if (FVORShape <= qrpsRightAndLeft) {
        SetShape(TQRShapeType(FVORShape));
        TQRShape::Paint();
        return;
    }
    TQRPrintable::Paint();
    if (IsPrinting())
        return;
    TCanvas* canvas = Canvas();
    canvas->SetPen(Pen());
    canvas->SetBrush(Brush());
    drawFigure(canvas, 0, 0, Width() - 1, Height() - 1);
}

// -- Names and macros ----------------------------------------------------------------------------

UnicodeString FindUniqueComponentName(TComponent* Form, const UnicodeString& BaseName, bool TryPlain)
{
    const auto taken = [Form](const UnicodeString& name) { return Form && Form->FindComponent(name) != nullptr; };
    if (TryPlain && !taken(BaseName))
        return BaseName;
    // Takes the lowest free number: with "Label" and "Label1" in use the result is "Label2".
    // Without a form no name counts as taken.
    for (int n = 1;; ++n) {
        const UnicodeString name = BaseName + QString::number(n);
        if (!taken(name))
            return name;
    }
}

UnicodeString EvalMacroText(const UnicodeString& Expression, TCustomRororAvu* Report)
{
    if (Expression.isEmpty())
        return UnicodeString();
    TQREvaluator evaluator;
    if (Report)
        evaluator.SetDataSets(Report->AllDataSets());
    evaluator.Prepare(Expression);
    const RunCleanup unprepare([&evaluator] { evaluator.UnPrepare(); });
    const TQREvResult result = evaluator.Value();
    // Only text comes through: a number, a Boolean or an error gives an empty string, so a macro
    // has to turn its number into text itself.
    return result.Kind == resString ? result.StringVal : UnicodeString();
}

void ExpandMemoMacros(TStrings* Lines, const std::function<UnicodeString(const UnicodeString&)>& Evaluate)
{
    const QString marker = QStringLiteral("%%");
    const QString del = QStringLiteral("%DEL");
    for (int i = 0; i < Lines->Count(); ++i) {
        UnicodeString s = Lines->Get(i);
        qsizetype from = 0;
        bool changed = false;
        for (;;) {
            // In "Dear %%Name%%," the first marker is found at 5 and the second, once that is
            // removed, at 9. With the value "Ann" the line becomes "Dear Ann," and the search goes
            // on at 8, behind the value, so "%%" inside a value is not expanded.
            const qsizetype p = s.indexOf(marker, from);
            if (p < 0)
                break;
            s.remove(p, 2);
            qsizetype q = s.indexOf(marker, p);
            // Without a closing marker the rest of the line is taken as the expression, whereas
            // the rich text version keeps such text.
            if (q < 0)
                q = s.size();
            else
                s.remove(q, 2);
            const UnicodeString expression = s.mid(p, q - p);
            s.remove(p, q - p);
            const UnicodeString value = Evaluate(expression);
            s.insert(p, value);
            from = p + value.size();
            changed = true;
        }
        if (changed)
            Lines->Put(i, s);
    }
    // Comes before the loose marks are removed, so that a line holding only "%DEL" vanishes
    // instead of turning into an empty one.
    for (int i = Lines->Count() - 1; i >= 0; --i)
        if (Trim(Lines->Get(i)) == del)
            Lines->Delete(i);
    for (int i = 0; i < Lines->Count(); ++i) {
        UnicodeString s = Lines->Get(i);
        if (!s.contains(del))
            continue;
        // Removal may join a new mark ("%D%DELEL"), which goes too, as the pass repeats.
        qsizetype p;
        while ((p = s.indexOf(del)) >= 0)
            s.remove(p, 4);
        Lines->Put(i, s);
    }
}
