/*
 * Stores the measures of pages, bands and printables as native tenths of a millimetre and converts
 * them to and from the unit in use. LoadUnit and SaveUnit do the conversion; the size classes
 * apply them on each read and write, so changing the unit leaves the stored sizes alone. After a
 * change of size the pixel bounds are pushed to the parent control, with FParentUpdating raised
 * meanwhile. A page may still have to take the printer's paper, and settles that before its paper
 * size, width or length is used.
 */
#include "report/core/QRUnits.h"

#include "report/core/QRBands.h"
#include "report/core/QRBasePanel.h"
#include "report/core/QRPrintable.h"
#include "report/core/RororAvu.h"

#include "platform/rtl/Locale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

std::optional<TQRUnit>& defaultUnitsOverride()
{
    // Made on first use, so it can be called during static initialisation. It is empty until
    // SetQRDefaultUnits gives a value.
    static std::optional<TQRUnit> units;
    return units;
}

// Page indexes 0 to 2 are bottom margin, length and top margin. The direction matters for the
// Characters unit alone, where width and height differ.
bool isVertical(int pageIndex)
{
    return pageIndex >= 0 && pageIndex <= 2;
}

} // namespace

TQRUnit QRDefaultUnits()
{
    if (defaultUnitsOverride())
        return *defaultUnitsOverride();
    // Before the engine starts (which reads the locale once) the locale is asked each time.
    return SystemLocaleUsesInches() ? TQRUnit::Inches : TQRUnit::MM;
}

void SetQRDefaultUnits(TQRUnit units)
{
    defaultUnitsOverride() = units;
}

Extended QRBoundedMeasure(Extended native)
{
    // Tested apart because comparisons with NaN are false, so clamp would let it through.
    // Infinities end at the limits.
    if (std::isnan(native))
        return 0;
    return std::clamp(native, -QRMaxNativeMeasure, QRMaxNativeMeasure);
}

// -- TQRUnitBase -----------------------------------------------------------------------------

TQRUnitBase::TQRUnitBase() : FResolution(QRScreenPixelsPerInch)
{
    SetUnits(QRDefaultUnits());
    // Gives SavedUnits a valid value before the first SetPixels.
    SavedUnits = FUnits;
}

namespace {

// Character width (horizontal) or line height (vertical) in millimetres at a font size.
Extended characterSize(const TCustomRororAvu* report, bool horizontal)
{
    if (!report)
        throw Exception(QStringLiteral("The Characters unit needs the report's font"));
    // The sign of the font size is ignored.
    const Extended s = std::fabs(Extended(report->Font()->Size()));
    if (s == 0)
        throw Exception(QStringLiteral("The Characters unit needs a font size"));
    return (horizontal ? 80.0L : 145.3L) / (s * 2.54L);
}

} // namespace

// Turns a native value into the given unit: 2540 is 254 mm or 10 inches. The horizontal flag is
// used for Characters only.
Extended TQRUnitBase::LoadUnit(Extended value, TQRUnit units, bool horizontal) const
{
    switch (units) {
    case TQRUnit::MM:
        return value / 10;
    case TQRUnit::Inches:
        return value / 254;
    case TQRUnit::Pixels:
        // 254 / FResolution is the native size of a pixel. At 96 pixels an inch, 2540 gives 960
        // pixels, and 480 at a zoom of 50.
        return value / (254.0L / FResolution) * FZoom / 100;
    case TQRUnit::Characters:
        return value / (characterSize(FParentReport, horizontal) * 10);
    case TQRUnit::Native:
        break;
    }
    return value;
}

// The inverse of LoadUnit, with the result bounded whatever the unit.
Extended TQRUnitBase::SaveUnit(Extended value, TQRUnit units, bool horizontal) const
{
    switch (units) {
    case TQRUnit::MM:
        return QRBoundedMeasure(value * 10);
    case TQRUnit::Inches:
        return QRBoundedMeasure(value * 254);
    case TQRUnit::Pixels:
        // The zoom is taken out again: 480 pixels at a zoom of 50 and 96 pixels an inch are stored
        // as 2540. The zoom must not be 0.
        return QRBoundedMeasure(value * (254.0L / FResolution) / FZoom * 100);
    case TQRUnit::Characters:
        return QRBoundedMeasure(value * (characterSize(FParentReport, horizontal) * 10));
    case TQRUnit::Native:
        break;
    }
    return QRBoundedMeasure(value);
}

// Remembers a single unit, not a stack: a second call before the unit is restored would remember
// Pixels and lose the original.
void TQRUnitBase::SetPixels()
{
    SavedUnits = FUnits;
    FUnits = TQRUnit::Pixels;
}

// Writes a list marker, then a marker and 10 bytes for each value, then an end marker. A page with
// its 7 values takes 1 + 7 * 11 + 1 = 79 bytes.
void TQRUnitBase::WriteValues(TStream* stream)
{
    const std::uint8_t listMarker = 1, floatMarker = 5, endMarker = 0;
    stream->WriteBuffer(&listMarker, 1);
    for (Extended* v : storedValues()) {
        // The 80-bit extended value, little-endian, without the padding of its C++ storage.
        unsigned char bytes[sizeof(Extended)] = {};
        std::memcpy(bytes, v, sizeof(Extended));
        stream->WriteBuffer(&floatMarker, 1);
        stream->WriteBuffer(bytes, 10);
    }
    stream->WriteBuffer(&endMarker, 1);
}

// Expects exactly the layout of WriteValues, with as many values as storedValues names. A wrong
// marker raises EReadError; values read before it have already been stored.
void TQRUnitBase::ReadValues(TStream* stream)
{
    const auto invalid = [] { throw EReadError(QStringLiteral("Invalid property value")); };
    std::uint8_t marker = 0;
    stream->ReadBuffer(&marker, 1);
    if (marker != 1)
        invalid();
    for (Extended* v : storedValues()) {
        stream->ReadBuffer(&marker, 1);
        if (marker != 5)
            invalid();
        // Zeroed first, because the stream fills just 10 bytes and the C++ type may be larger.
        unsigned char bytes[sizeof(Extended)] = {};
        stream->ReadBuffer(bytes, 10);
        Extended value;
        std::memcpy(&value, bytes, sizeof(Extended));
        *v = QRBoundedMeasure(value);
    }
    stream->ReadBuffer(&marker, 1);
    if (marker != 0)
        invalid();
}

// -- TQRPage ---------------------------------------------------------------------------------

TQRPage::TQRPage(TCustomRororAvu* parent) : Parent(parent)
{
    FParentReport = parent;
    SetValue(TQRPageValue::BottomMargin, 0);
    if (QRDefaultUnits() == TQRUnit::Inches) {
        // The unit comes before the margins, which are read in it: 0.5 inches is stored as 127,
        // and the 10 mm of the other branch as 100.
        SetUnits(TQRUnit::Inches);
        SetPaperSize(TQRPaperSize::Letter);
        SetValue(TQRPageValue::TopMargin, 0.5L);
        SetValue(TQRPageValue::BottomMargin, 0.5L);
        SetValue(TQRPageValue::RightMargin, 0.5L);
        SetValue(TQRPageValue::LeftMargin, 0.5L);
    } else {
        SetUnits(TQRUnit::MM);
        SetPaperSize(TQRPaperSize::A4);
        SetValue(TQRPageValue::TopMargin, 10);
        SetValue(TQRPageValue::BottomMargin, 10);
        SetValue(TQRPageValue::LeftMargin, 10);
        SetValue(TQRPageValue::RightMargin, 10);
    }
    FRuler = true;
    SetColumns(1);
    FPrintOrder = TQRPrintOrder::ColByCol;
}

std::vector<Extended*> TQRPage::storedValues()
{
    takePrinterPaper();
    // This order is the order in the stream, so changing it would make stored pages load into the
    // wrong fields.
    return {&FBottomMargin, &FLength, &FTopMargin, &FWidth, &FLeftMargin, &FRightMargin, &FColumnSpace};
}

void TQRPage::takePrinterPaper() const
{
    if (!printerPaperPending_)
        return;
    // Setting the paper is completing the page as made: the page object itself is never const.
    auto* self = const_cast<TQRPage*>(this);
    // Cleared before anything else, because SetPaperSize sets width and length through SetValue,
    // which calls back here. It also means the printer is asked just once.
    self->printerPaperPending_ = false;
    // Without a printer (or a paper it can name) the page keeps the locale's paper.
    if (const TQRPaperSize paper = DefaultPrinterPaperSize(); paper != TQRPaperSize::Default)
        self->SetPaperSize(paper);
}

TQRPaperSize TQRPage::GetPaperSize() const
{
    takePrinterPaper();
    return FPaperSize;
}

Extended TQRPage::GetValue(int index) const
{
    // Only length and width depend on the paper, so reading a margin does not ask the printer.
    if (index == 1 || index == 3)
        takePrinterPaper();
    switch (index) {
    case 0:
        return LoadUnit(FBottomMargin, FUnits, false);
    case 1:
        return LoadUnit(FLength, FUnits, false);
    case 2:
        return LoadUnit(FTopMargin, FUnits, false);
    case 3:
        return LoadUnit(FWidth, FUnits, true);
    case 4:
        return LoadUnit(FLeftMargin, FUnits, true);
    case 5:
        return LoadUnit(FRightMargin, FUnits, true);
    default:
        return LoadUnit(FColumnSpace, FUnits, true);
    }
}

void TQRPage::SetValue(int index, Extended value)
{
    if (index < 0 || index > 6)
        return;
    if (index == 1 || index == 3)
        takePrinterPaper();
    // The value is taken in the page's current unit, so callers set the unit first.
    const Extended native = SaveUnit(value, FUnits, !isVertical(index));
    switch (index) {
    case 0:
        FBottomMargin = native;
        SetParentSizes();
        if (Parent)
            Parent->SetBandValues();
        return;
    case 1:
    case 3:
        // Only a custom paper has a free size.
        if (FPaperSize != TQRPaperSize::Custom)
            return;
        (index == 1 ? FLength : FWidth) = native;
        SetParentSizes();
        if (Parent)
            Parent->SetBandValues();
        return;
    default:
        (index == 2 ? FTopMargin : index == 4 ? FLeftMargin : index == 5 ? FRightMargin : FColumnSpace) = native;
        if (Parent) {
            Parent->SetBandValues();
            Parent->Invalidate();
        }
    }
}

// Sets a named paper by writing its measures as if it were custom and then recording the name.
// Default and Custom change the name and leave the size as it is.
void TQRPage::SetPaperSize(TQRPaperSize value)
{
    printerPaperPending_ = false;
    if (value != TQRPaperSize::Default && value != TQRPaperSize::Custom) {
        // Called for its side effect of saving the current unit; the unit that counts is the MM
        // set next, since the metrics are in millimetres.
        SetPixels();
        SetUnits(TQRUnit::MM);
        // SetValue refuses width and length unless the paper is custom. This inner call skips the
        // block and just sets FPaperSize.
        SetPaperSize(TQRPaperSize::Custom);
        double w = 0, l = 0;
        cQRPaperSizeMetrics(value, &w, &l);
        // The metrics describe upright paper, so landscape swaps them: A4 becomes 297 wide and 210
        // long.
        if (FOrientation == poPortrait) {
            SetValue(TQRPageValue::Width, w);
            SetValue(TQRPageValue::Length, l);
        } else {
            SetValue(TQRPageValue::Width, l);
            SetValue(TQRPageValue::Length, w);
        }
        RestoreUnit();
        if (Parent)
            Parent->SetBandValues();
    }
    FPaperSize = value;
}

void TQRPage::SetOrientation(TPrinterOrientation value)
{
    takePrinterPaper();
    // Only a custom paper is swapped here, and only on a real change. A named one is measured anew
    // by the SetPaperSize call at the end, which is why FOrientation is set before it.
    if (FPaperSize == TQRPaperSize::Custom && value != FOrientation) {
        // Swapped as native values, so that a unit that measures the two directions differently
        // (Characters) cannot change the size.
        std::swap(FWidth, FLength);
        SetParentSizes();
    }
    FOrientation = value;
    if (Parent)
        Parent->PrinterSettings()->SetOrientation(value);
    SetPaperSize(FPaperSize);
}

void TQRPage::SetColumns(int value)
{
    // Zero and negative counts are ignored, so NewColumn can divide by the number of columns.
    if (value == FColumns || value <= 0)
        return;
    FColumns = value;
    if (Parent) {
        Parent->SetBandValues();
        Parent->Invalidate();
    }
}

void TQRPage::SetRuler(bool value)
{
    if (value == FRuler)
        return;
    FRuler = value;
    if (Parent) {
        Parent->Invalidate();
        Parent->SetUnits(Parent->Units());
    }
}

void TQRPage::SetPrintOrder(TQRPrintOrder value)
{
    FPrintOrder = value;
    if (Parent)
        Parent->SetBandValues();
}

void TQRPage::SetUnits(TQRUnit value)
{
    FUnits = value;
    if (Parent)
        Parent->Invalidate();
}

void TQRPage::SetParentSizes()
{
    // Ends the recursion if resizing the parent leads back to the page.
    if (FParentUpdating || !Parent)
        return;
    FParentUpdating = true;
    // The pixel conversion includes the zoom, so the control on screen follows it.
    Parent->SetBounds(Parent->Left(), Parent->Top(), QRRound(LoadUnit(FWidth, TQRUnit::Pixels, true)),
                      QRRound(LoadUnit(FLength, TQRUnit::Pixels, false)));
    FParentUpdating = false;
}

void TQRPage::ReadValues(TStream* stream)
{
    // Settled before reading, so that a pending printer paper cannot replace the sizes from the
    // stream later.
    takePrinterPaper();
    TQRUnitBase::ReadValues(stream);
    // The base class writes the fields directly, past SetValue, so the parent is resized here.
    SetParentSizes();
}

// -- TQRBandSize -----------------------------------------------------------------------------

Extended TQRBandSize::GetValue(int index) const
{
    return index == 0 ? LoadUnit(FLength, FUnits, false) : LoadUnit(FWidth, FUnits, true);
}

void TQRBandSize::SetValue(int index, Extended value)
{
    // Index 0 is the length and 1 the width; others store nothing.
    if (index == 0)
        FLength = SaveUnit(value, FUnits, false);
    else if (index == 1)
        FWidth = SaveUnit(value, FUnits, true);
    SetParentSizes();
}

void TQRBandSize::SetParentSizes()
{
    if (!Parent)
        return;
    FParentUpdating = true;
    Parent->SetBounds(Parent->Left(), Parent->Top(), QRRound(LoadUnit(FWidth, TQRUnit::Pixels, true)),
                      QRRound(LoadUnit(FLength, TQRUnit::Pixels, false)));
    FParentUpdating = false;
}

// -- TQRPrintableSize ------------------------------------------------------------------------

const TQRBasePanel* TQRPrintableSize::zoomingPanel() const
{
    // The panel's zoom concerns pixel values only, and only when the control's parent is itself a
    // report panel. Null means no further scaling.
    if (FUnits != TQRUnit::Pixels || !Parent)
        return nullptr;
    return dynamic_cast<const TQRBasePanel*>(Parent->Parent());
}

Extended TQRPrintableSize::valueIn(int index, const TQRBasePanel* panel) const
{
    Extended v;
    switch (index) {
    case 0:
        v = LoadUnit(FHeight, FUnits, false);
        break;
    case 1:
        v = LoadUnit(FLeft, FUnits, true);
        break;
    case 2:
        v = LoadUnit(FTop, FUnits, false);
        break;
    default:
        v = LoadUnit(FWidth, FUnits, true);
    }
    // A value of 200 on a panel zoomed to 50 reads as 100.
    if (panel)
        v = v * panel->Zoom() / 100;
    return v;
}

Extended TQRPrintableSize::GetValue(int index) const
{
    return valueIn(index, zoomingPanel());
}

// Stores one measure without touching the control, so that a caller can store several and push the
// bounds once.
void TQRPrintableSize::store(int index, Extended value)
{
    switch (index) {
    case 0:
        FHeight = SaveUnit(value, FUnits, false);
        break;
    case 1:
        FLeft = SaveUnit(value, FUnits, true);
        break;
    case 2:
        FTop = SaveUnit(value, FUnits, false);
        break;
    case 3:
        FWidth = SaveUnit(value, FUnits, true);
        break;
    default:
        break;
    }
}

void TQRPrintableSize::SetValue(int index, Extended value)
{
    store(index, value);
    SetParentSizes();
}

void TQRPrintableSize::SetValues(Extended height, Extended left, Extended top, Extended width)
{
    // Each push lays the control out again; the bounds of the last one are all that remain.
    store(1, left);
    store(2, top);
    store(3, width);
    store(0, height);
    SetParentSizes();
}

void TQRPrintableSize::SetPixelBounds(int left, int top, int width, int height)
{
    // Must precede zoomingPanel, which returns null for any unit but Pixels.
    SetPixels();
    const TQRBasePanel* panel = zoomingPanel();
    bool changed = false;
    const auto take = [&](int index, int pixels) {
        // A measure that already has the given pixel value is not written, which spares its native
        // value a round trip.
        if (pixels != valueIn(index, panel)) {
            store(index, pixels);
            changed = true;
        }
    };
    take(0, height);
    take(3, width);
    take(2, top);
    take(1, left);
    // With nothing changed the control is not laid out again.
    if (changed)
        SetParentSizes();
    RestoreUnit();
}

void TQRPrintableSize::SetParentSizes()
{
    if (!Parent)
        return;
    FParentUpdating = true;
    Parent->SetBounds(QRRound(LoadUnit(FLeft, TQRUnit::Pixels, true)), QRRound(LoadUnit(FTop, TQRUnit::Pixels, false)),
                      QRRound(LoadUnit(FWidth, TQRUnit::Pixels, true)),
                      QRRound(LoadUnit(FHeight, TQRUnit::Pixels, false)));
    FParentUpdating = false;
}
