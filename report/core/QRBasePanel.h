// Base of the report's panels, the report and its bands: a control that owns a frame, carries
// the zoom its contents are shown at, paints its background and rulers on the design surface,
// and prepares the printable controls it holds before a run and after it.
#pragma once

#include "report/core/QRFrame.h"
#include "report/core/QRUnits.h"

#include "platform/gui/WinControl.h"

class TQRBasePanel : public TCustomControl {
public:
    // A panel without a window until one is needed (reports and bands are never shown).
    explicit TQRBasePanel(TComponent* owner);
    ~TQRBasePanel() override;

    // The frame (owned).
    TQRFrame* Frame() const { return FFrame; }
    // Copies the frame given into the panel's own and repaints.
    void SetFrame(const TQRFrame* value);
    // Zoom in percent.
    int Zoom() const { return FZoom; }
    // Sets the zoom (0 is ignored) and hands it to every printable and panel inside.
    virtual void SetZoom(int Value);
    // Font size in points that the Characters ruler measures by.
    int FontSize() const { return FFontSize; }
    void SetFontSize(int value) { FFontSize = value; }
    // Draws the ruler of the unit over the whole panel (design surface).
    virtual void PaintRuler(TQRUnit Units);
    // Prepares (unprepares) every printable inside, through nested panels, for a run.
    void PrepareComponents();
    void UnprepareComponents();

protected:
    // Fills the client area in the panel's colour (grey when disabled).
    void Paint() override;

    int FFontSize = 12;
    int FZoom = 100;
    TQRFrame* FFrame;
};
