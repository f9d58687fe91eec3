// The design view of reports and bands: panel fills, rulers, margins, columns, band outlines.
#include "QRBands.h"
#include "RororAvu.h"

void TQRBasePanel::Paint()
{
    // The brush has to be made solid first, because the previous paint left it clear and a clear
    // brush fills nothing.
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Enabled() ? Color() : TColor(0xC0C0C0));
    Canvas()->FillRect(ClientRect());
    // Leaving the brush clear keeps later text and outlines on this canvas from filling their
    // background over the panel.
    Canvas()->Brush()->SetStyle(bsClear);
}

void TQRBasePanel::PaintRuler(TQRUnit) {}

void TQRCustomBand::Paint()
{
    TQRBasePanel::Paint();
}

void TQRCustomBand::PaintRuler(TQRUnit Units)
{
    TQRBasePanel::PaintRuler(Units);
}

void TCustomRororAvu::Paint()
{
    TQRBasePanel::Paint();
    FModified = false;
}

void TCustomRororAvu::PaintRuler(TQRUnit Units)
{
    TQRBasePanel::PaintRuler(Units);
}

void TCustomRororAvu::PaintColumns() {}

void TCustomRororAvu::PaintMargins() {}

void TCustomRororAvu::PaintFrame() {}
