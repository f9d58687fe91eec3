// Lengths of a report layout: kept in tenths of a millimetre as extended floats and read and
// written in the unit the user chooses; the page setup, band and control size holders.
#pragma once

#include "report/device/QRPrinterSettings.h"
#include "report/device/QRRound.h"

#include "platform/rtl/Streams.h"

class TCustomRororAvu;
class TQRBasePanel;
class TQRCustomBand;
class TQRPrintable;

// Units a size holder reads and writes.
enum class TQRUnit { MM, Inches, Pixels, Characters, Native };
// How columns are filled.
enum class TQRPrintOrder { ColByCol, RowByRow };

// Pixels per inch at which pages are laid out, whatever the desktop reports.
constexpr int QRScreenPixelsPerInch = 96;
// The unit new holders start in: Inches where the system uses U.S. measures, else MM.
TQRUnit QRDefaultUnits();
// Overrides the unit new holders start in.
void SetQRDefaultUnits(TQRUnit units);

// The largest measure a size holder keeps, in native units (tenths of a millimetre): ten
// metres, twenty times the largest paper, and few enough pixels at any zoom and printer
// resolution for an int. A larger value (an infinity too) is kept as this one with its sign,
// and a value that is no number as 0.
constexpr Extended QRMaxNativeMeasure = 100000;

// A native measure within ±QRMaxNativeMeasure, NaN as 0.
Extended QRBoundedMeasure(Extended native);

// The base of the size holders: unit conversion and the stored "Values" list.
class TQRUnitBase : public TObject {
public:
    TQRUnitBase();
    // A native value (tenths of a millimetre) in `units`.
    Extended LoadUnit(Extended value, TQRUnit units, bool horizontal) const;
    // A value in `units` as native, within QRBoundedMeasure's bounds.
    Extended SaveUnit(Extended value, TQRUnit units, bool horizontal) const;
    virtual TQRUnit GetUnits() const { return FUnits; }
    virtual void SetUnits(TQRUnit value) { FUnits = value; }
    // Switches to Pixels, remembering the unit for RestoreUnit.
    void SetPixels();
    // Returns to the unit SetPixels saved.
    void RestoreUnit() { FUnits = SavedUnits; }
    // Pushes the native values into the owner's pixel bounds.
    virtual void SetParentSizes() {}
    // Called after the owner was read from a stream.
    virtual void Loaded() { SetParentSizes(); }
    // Re-applies the pixel bounds after a zoom change.
    void FixZoom() { SetParentSizes(); }
    // Writes the "Values" list; reads it back (raising EReadError for a malformed list).
    virtual void WriteValues(TStream* stream);
    virtual void ReadValues(TStream* stream);

    TCustomRororAvu* ParentReport() const { return FParentReport; }
    void SetParentReport(TCustomRororAvu* report) { FParentReport = report; }
    bool ParentUpdating() const { return FParentUpdating; }
    int Resolution() const { return FResolution; }
    int Zoom() const { return FZoom; }
    void SetZoom(int value) { FZoom = value; }

protected:
    // The native values in stored order.
    virtual std::vector<Extended*> storedValues() { return {}; }

    int FResolution;
    TQRUnit FUnits = TQRUnit::MM;
    TQRUnit SavedUnits = TQRUnit::MM;
    TCustomRororAvu* FParentReport = nullptr;
    bool FParentUpdating = false;
    int FZoom = 100;
};

// The indexes of TQRPage's GetValue and SetValue, in stored order.
enum class TQRPageValue { BottomMargin, Length, TopMargin, Width, LeftMargin, RightMargin, ColumnSpace };

// The page setup of a report.
class TQRPage : public TQRUnitBase {
public:
    // A page for a report, in the default unit and paper (A4 with 10 mm margins, or Letter with
    // half-inch margins in a U.S. system).
    explicit TQRPage(TCustomRororAvu* parent);

    // Value by index: 0 BottomMargin, 1 Length, 2 TopMargin, 3 Width, 4 LeftMargin,
    // 5 RightMargin, other ColumnSpace; in the current unit.
    Extended GetValue(int index) const;
    void SetValue(int index, Extended value);
    // The same, by name.
    Extended GetValue(TQRPageValue index) const { return GetValue(int(index)); }
    void SetValue(TQRPageValue index, Extended value) { SetValue(int(index), value); }

    Extended BottomMargin() const { return GetValue(TQRPageValue::BottomMargin); }
    Extended Length() const { return GetValue(TQRPageValue::Length); }
    Extended TopMargin() const { return GetValue(TQRPageValue::TopMargin); }
    Extended Width() const { return GetValue(TQRPageValue::Width); }
    Extended LeftMargin() const { return GetValue(TQRPageValue::LeftMargin); }
    Extended RightMargin() const { return GetValue(TQRPageValue::RightMargin); }
    Extended ColumnSpace() const { return GetValue(TQRPageValue::ColumnSpace); }

    TQRPaperSize GetPaperSize() const;
    void SetPaperSize(TQRPaperSize value);
    // Takes the default printer's paper, asked of the print system only when the page's paper or
    // size is first needed; a paper set before then takes its place.
    void SetPaperFromDefaultPrinter() { printerPaperPending_ = true; }
    TPrinterOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation value);
    int Columns() const { return FColumns; }
    void SetColumns(int value);
    bool GetRuler() const { return FRuler; }
    void SetRuler(bool value);
    TQRPrintOrder PrintOrder() const { return FPrintOrder; }
    void SetPrintOrder(TQRPrintOrder value);
    void SetUnits(TQRUnit value) override;
    void SetParentSizes() override;
    void ReadValues(TStream* stream) override;
    // Continuous (endless) paper.
    bool Continuous = false;

protected:
    std::vector<Extended*> storedValues() override;

private:
    Extended FBottomMargin = 0, FColumnSpace = 0;
    int FColumns = 0;
    Extended FLeftMargin = 0, FLength = 0;
    TPrinterOrientation FOrientation = poPortrait;
    TQRPaperSize FPaperSize = TQRPaperSize::Default;
    TQRPrintOrder FPrintOrder = TQRPrintOrder::ColByCol;
    Extended FRightMargin = 0;
    bool FRuler = false;
    Extended FTopMargin = 0, FWidth = 0;
    TCustomRororAvu* Parent;
    bool printerPaperPending_ = false;
    void takePrinterPaper() const;
};

// The indexes of TQRBandSize's GetValue and SetValue, in stored order.
enum class TQRBandValue { Length, Width };

// Height and width of a band.
class TQRBandSize : public TQRUnitBase {
public:
    explicit TQRBandSize(TQRCustomBand* parent) : Parent(parent) {}
    // 0 the length (height), other the width; a set stores 0 and 1 only.
    Extended GetValue(int index) const;
    void SetValue(int index, Extended value);
    // The same, by name.
    Extended GetValue(TQRBandValue index) const { return GetValue(int(index)); }
    void SetValue(TQRBandValue index, Extended value) { SetValue(int(index), value); }
    Extended Height() const { return GetValue(TQRBandValue::Length); }
    Extended Length() const { return GetValue(TQRBandValue::Length); }
    Extended Width() const { return GetValue(TQRBandValue::Width); }
    void SetParentSizes() override;

protected:
    std::vector<Extended*> storedValues() override { return {&FLength, &FWidth}; }

private:
    Extended FWidth = 40;
    Extended FLength = 20;
    TQRCustomBand* Parent;
};

// The indexes of TQRPrintableSize's GetValue and SetValue, in stored order.
enum class TQRSizeValue { Height, Left, Top, Width };

// Height, left, top and width of a printable control.
class TQRPrintableSize : public TQRUnitBase {
public:
    explicit TQRPrintableSize(TQRPrintable* parent) : Parent(parent) {}
    // 0 Height, 1 Left, 2 Top, other Width; a set stores 0 to 3 only.
    Extended GetValue(int index) const;
    void SetValue(int index, Extended value);
    // The same, by name.
    Extended GetValue(TQRSizeValue index) const { return GetValue(int(index)); }
    void SetValue(TQRSizeValue index, Extended value) { SetValue(int(index), value); }
    // Sets all four in the current unit, pushing the bounds to the control once.
    void SetValues(Extended height, Extended left, Extended top, Extended width);
    // Takes the control's pixel bounds: stores those that differ from the held ones (read in
    // pixels, as GetValue reads them) and pushes the bounds back once when any did.
    void SetPixelBounds(int left, int top, int width, int height);
    Extended Height() const { return GetValue(TQRSizeValue::Height); }
    Extended Left() const { return GetValue(TQRSizeValue::Left); }
    Extended Top() const { return GetValue(TQRSizeValue::Top); }
    Extended Width() const { return GetValue(TQRSizeValue::Width); }
    void SetParentSizes() override;

protected:
    std::vector<Extended*> storedValues() override { return {&FHeight, &FLeft, &FTop, &FWidth}; }

private:
    // The panel whose zoom scales values read in pixels, or nullptr.
    const TQRBasePanel* zoomingPanel() const;
    Extended valueIn(int index, const TQRBasePanel* panel) const;
    // Stores a value without pushing the bounds.
    void store(int index, Extended value);

    Extended FHeight = 20, FLeft = 20, FTop = 20, FWidth = 20;
    TQRPrintable* Parent;
};
