/*
 * Builds a report's page and printer settings, owns both, and passes accepted zoom changes on to
 * the page.
 */
#include "RororAvu.h"

bool PrintMetafileFromPreview = false;

TCustomRororAvu::TCustomRororAvu()
{
    // The flag is global, so creating any report clears it for the others too.
    PrintMetafileFromPreview = false;
    FPrinterSettings = new TRororAvuPrinterSettings;
    FPage = new TQRPage(this);
    FPage->SetParentReport(this);
}

TCustomRororAvu::~TCustomRororAvu()
{
    delete FPage;
    delete FPrinterSettings;
}

void TCustomRororAvu::SetZoom(int value)
{
    // Zooms from 1 to 300 percent are taken.
    if (value < 1 || value > 300)
        return;
    TQRBasePanel::SetZoom(value);
    FPage->SetZoom(value);
    FPage->FixZoom();
}
