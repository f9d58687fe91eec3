// Base of every control a report prints: placed on a band or the report, its position and size
// kept in report units and mirrored into pixel bounds at the report's zoom, with a frame, an
// alignment within its band, transparency and the attributes spreadsheet filters use.
#pragma once

#include "report/core/QRFrame.h"
#include "report/core/QRUnits.h"
#include "report/device/QRExportFilter.h"

#include "platform/gui/WinControl.h"

class TCustomRororAvu;
class TPicture;
class TQRPrinter;
class TQRPrintable;

// What a controller or band tells its printables.
enum TQRNotifyOperation { qrMasterDataAdvance, qrBandPrinted, qrBandSizeChange };

// The small object a report designer edits a printable through (no designer here).
class TQRPrintableEditor : public TObject {
public:
    explicit TQRPrintableEditor(TQRPrintable* AControl) : FControl(AControl) {}
    virtual TColor GetColor() { return clBlack; }
    virtual TFont* GetFont() { return nullptr; }
    virtual UnicodeString GetPrintableClass() { return QStringLiteral("TQRPrintable"); }
    virtual UnicodeString GetValue() { return UnicodeString(); }
    virtual UnicodeString GetGlyphResName() { return UnicodeString(); }
    virtual UnicodeString GetControlName() { return UnicodeString(); }
    virtual TAlignment GetAlignment() { return taLeftJustify; }
    virtual void SetAlignment(TAlignment) {}
    virtual void SetColor(TColor Value) = 0;
    virtual void SetFont(TFont* Value) = 0;
    virtual void SetValue(const UnicodeString& Value) = 0;
    // Shows the editing dialog; true when it was closed with OK and its settings applied.
    virtual bool ShowEditor() = 0;
    TQRPrintable* Control() const { return FControl; }

protected:
    TQRPrintable* FControl;
};

class TQRPrintable : public TCustomControl {
public:
    explicit TQRPrintable(TComponent* owner);
    ~TQRPrintable() override;

    // Position and size in report units (owned).
    TQRPrintableSize* Size() { return FSize; }
    const TQRPrintableSize* Size() const { return FSize; }
    // The frame (owned).
    TQRFrame* Frame() const { return FFrame; }
    // Copies the frame given into the control's own and repaints.
    void SetFrame(const TQRFrame* value);
    // The report the control prints on (known once parented).
    TCustomRororAvu* ParentReport() const { return FParentReport; }
    void SetParentReport(TCustomRororAvu* value) { FParentReport = value; }
    // The output device of the run (set by Prepare).
    TQRPrinter* QRPrinter() const { return FQRPrinter; }
    // The zoom of the size holder; setting it recomputes the pixel bounds.
    int Zoom() const;
    void SetZoom(int value);
    // Placement of the content (and of the control itself with AlignToBand).
    TAlignment Alignment() const { return FAlignment; }
    virtual void SetAlignment(TAlignment Value);
    bool AlignToBand() const { return FAlignToBand; }
    void SetAlignToBand(bool value);
    // True unless the control paints an opaque background.
    bool Transparent() const { return !opaque_; }
    void SetTransparent(bool value);
    // False while the control has more to print in the next column.
    bool PrintFinished() const { return FPrintFinished; }
    void SetPrintFinished(bool value) { FPrintFinished = value; }
    // Between Prepare and UnPrepare.
    bool IsPrinting() const { return FIsPrinting; }
    // Enabled, or hidden (a hidden printable counts as enabled).
    virtual bool IsEnabled() const { return Enabled() || !Visible(); }
    // The editor class a designer would use.
    virtual UnicodeString GetEditorClass() const { return QStringLiteral("TQRPrintableEditor"); }
    // Moves the control within its band as AlignToBand and Alignment ask.
    virtual void AlignIt();
    // Starts printing state for a run: the device of the report.
    virtual void Prepare();
    // Ends printing state after a run.
    virtual void UnPrepare();
    // Prints the control at the report's position (native units) as offset; the base draws the
    // frame on the final pass.
    virtual void Print(int OfsX, int OfsY);
    // A band or controller tells the control what happened.
    virtual void QRNotification(TObject* Sender, TQRNotifyOperation Operation);
    // The height the control needs for its content (the base leaves it unchanged).
    virtual void GetExpandedHeight(Extended& NewHeight) { (void)NewHeight; }
    // True for the controls whose content can make their band taller, which the band asks for
    // their expanded height before it prints: memos, data-field texts, data pictures, rich text.
    virtual bool ExpandsBand() const { return false; }
    // The picture the report prints as its page background when it names this control as its
    // background image: the picture control's own; nullptr for any other control.
    virtual TPicture* BackgroundPicture() { return nullptr; }
    // False for a control that hands its opaque background to an export filter itself, so that
    // its frame does not (the drawn grid fills its cells).
    virtual bool FrameExportsBackground() const { return true; }
    // The field text the control shows (the base leaves it unchanged).
    virtual void GetFieldString(UnicodeString& DataStr) { (void)DataStr; }

    void SetParent(TWinControl* Value) override;
    void SetBounds(int left, int top, int width, int height) override;

    // How spreadsheet filters take the text, the column and the number format.
    TExportType ExportAs = exptText;
    int XLColumn = 0;
    TXLNumFormat XLNumFormat = nfGeneral;
    // Record a preview link item for this control.
    bool ActiveInPreview = false;
    // Kept for descendants; nothing reads them.
    UnicodeString FAPriority, FAColumn, FAShrinkMode;

protected:
    void Loaded() override;
    // The design face: white unless transparent, corner marks, the frame.
    void Paint() override;
    // The design-time corner marks.
    void PaintCorners();

    bool AlignUpdating = false;
    TAlignment FAlignment = taLeftJustify;
    bool FAlignToBand = false;
    TQRFrame* FFrame;
    bool FIsPrinting = false;
    TCustomRororAvu* FParentReport = nullptr;
    bool FPrintFinished = true;
    TQRPrinter* FQRPrinter = nullptr;
    TQRPrintableSize* FSize;
    int LoadedTop = 0, LoadedWidth = 0, LoadedHeight = 0, LoadedLeft = 0;

private:
    bool opaque_ = true;
};
