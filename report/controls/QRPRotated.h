// Label and expression controls that can turn their text by any angle: at 0 they are the
// standard ones; turned, the text prints as one line on the page only (no export, no wrapping,
// no OnPrint), placed in the control by its alignment or sizing the control with AutoSize.
#pragma once

#include "report/controls/QRPCtrls.h"

// Places turned text in a control: on entry R is the control's rectangle (client pixels when
// painting; device pixels, or zoom-100 client pixels on a printer, when printing); on return
// R.Left and R.Top are where the text's reference corner goes. With AutoSize the control takes
// the size of the turned text's box.
void PlaceRotatedText(TQRCustomLabel* Control, const TFont* Font, int Degree, TAlignment Alignment, TRect& R,
                      int Zoom, bool Printing, int OfsX, int OfsY, const UnicodeString& Text);

// A label whose text can be turned.
class TQRPLabel : public TQRLabel, public TQRBandFollowing {
public:
    explicit TQRPLabel(TComponent* owner) : TQRLabel(owner) {}
    // The angle in tenths of a degree counter-clockwise, at most 3600; a non-zero angle turns
    // AutoSize off.
    int Degree() const { return FDegree; }
    void SetDegree(int Value);
    // Lines are formatted only for unturned text.
    void FormatLines() override;
    // A blank caption prints nothing at all.
    void Print(int OfsX, int OfsY) override;

protected:
    void Paint() override;

private:
    std::uint16_t FDegree = 0;
};

// An expression whose value can be printed turned.
class TQRPExpr : public TQRExpr, public TQRBandFollowing {
public:
    explicit TQRPExpr(TComponent* owner) : TQRExpr(owner) {}
    // As TQRPLabel's.
    int Degree() const { return FDegree; }
    void SetDegree(int Value);
    // Turned, the caption takes the value (an error shows the expression) and stays so.
    void Print(int OfsX, int OfsY) override;

protected:
    void Paint() override;

private:
    std::uint16_t FDegree = 0;
};
