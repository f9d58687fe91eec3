/*
 * Carries a preview controller's settings over to a preview window in two independent steps, one
 * for the form itself and one for its tool buttons. Both read the controller's fields at the
 * moment of the call and keep nothing, so a later change to the controller needs another call.
 */
#include "report/preview/QRControllerWindow.h"

#include "report/core/QRController.h"

#include "platform/gui/Forms.h"
#include "platform/gui/ToolBar.h"

void ApplyControllerWindow(TForm* window, const TQRPreviewController* c)
{
    window->SetFormStyle(c->PrevWindowStyle);
    window->SetWindowState(c->PrevInitState);
    if (c->PrevInitState != wsMaximized)
        window->SetBounds(c->PrevInitLeft, c->PrevInitTop, c->prevInitWidth, c->prevInitHeight);
    // Starts from the icons the window has now and only takes away, so a flag that is true does
    // not bring back an icon removed earlier.
    TBorderIcons icons = window->BorderIcons();
    if (!c->ShowMinimise)
        icons >> biMinimize;
    if (!c->ShowMaximise)
        icons >> biMaximize;
    if (!c->ShowSysMenu)
        icons >> biSystemMenu;
    window->SetBorderIcons(icons);
}

// Sets each button both ways, so a second call can show one again; every button named here must
// exist.
void ShowControllerButtons(const TQRPreviewToolButtons& buttons, const TQRPreviewController* c)
{
    buttons.LoadReport->SetVisible(c->ShowLoadReportButton);
    buttons.SaveReport->SetVisible(c->ShowSaveReportButton);
    buttons.Cancel->SetVisible(c->ShowCancelButton);
    buttons.Print->SetVisible(c->ShowPrintButton);
    buttons.PrintSetup->SetVisible(c->ShowPrintSetupButton);
    buttons.Find->SetVisible(c->ShowFindButton);
    buttons.GotoPage->SetVisible(c->ShowGotoButton);
    buttons.Zoom100->SetVisible(c->ShowZoom100Button);
    buttons.ZoomToWidth->SetVisible(c->ShowZoomToWidthButton);
    buttons.FirstPage->SetVisible(c->ShowFirstButton);
    buttons.PreviousPage->SetVisible(c->ShowPrevButton);
    buttons.NextPage->SetVisible(c->ShowNextButton);
    buttons.LastPage->SetVisible(c->ShowLastButton);
}
