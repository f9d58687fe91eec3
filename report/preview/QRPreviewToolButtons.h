// The tool buttons both preview windows carry under the same roles, so that what treats them
// alike (texts, the preview controller's flags) is written once.
#pragma once

class TSpeedButton;
class TToolButton;

// One window's tool buttons by role.
struct TQRPreviewToolButtons {
    TToolButton* ZoomFit;
    TToolButton* ZoomToWidth;
    TToolButton* Zoom100;
    TToolButton* ZoomPick;
    TToolButton* FirstPage;
    TToolButton* PreviousPage;
    TToolButton* NextPage;
    TToolButton* LastPage;
    TToolButton* GotoPage;
    TToolButton* Find;
    TToolButton* Copy;
    TToolButton* PrintSetup;
    TToolButton* Print;
    TToolButton* LoadReport;
    TToolButton* SaveReport;
    TToolButton* Cancel;
    TSpeedButton* Exit;
};
