// The main window: construction, the form description's bindings and the window's life cycle.
#include "MainForm.h"

#include "controls/BorderEdit.h"
#include "controls/ImageControl.h"
#include "controls/PageControlClasses.h"
#include "controls/PaintPanel.h"
#include "controls/ResizeCtrl.h"
#include "controls/WinLabel.h"
#include "controls/WinShape.h"
#include "controls/XnsGrid.h"

#include "platform/gui/ApplicationEvents.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/Timer.h"
#include "platform/gui/ToolBar.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner)
{
    RegisterPageControlClasses();
    RegisterHandler("FormCreate", &TMainForm::FormCreate);
    RegisterHandler("FormShow", &TMainForm::FormShow);
    RegisterHandler("FormCloseQuery", &TMainForm::FormCloseQuery);
    RegisterHandler("FormClose", &TMainForm::FormClose);
    RegisterHandler("FirstTimerTimer", &TMainForm::FirstTimerTimer);
    RegisterHandler("ScrollBoxResize", &TMainForm::ScrollBoxResize);
    RegisterHandler("SaveFromDispInfoMenuClick", &TMainForm::SaveFromDispInfoMenuClick);
    RegisterField("MainToolBar", MainToolBar);
    RegisterField("BillBtn", BillBtn);
    RegisterField("DeliveredBtn", DeliveredBtn);
    RegisterField("EstimateBtn", EstimateBtn);
    RegisterField("Panel8", Panel8);
    RegisterField("NewBtn", NewBtn);
    RegisterField("OpenFileSettingSpBtn", OpenFileSettingSpBtn);
    RegisterField("OpenFilesSpBtn", OpenFilesSpBtn);
    RegisterField("SaveBtn", SaveBtn);
    RegisterField("Panel10", Panel10);
    RegisterField("PDFBtn", PDFBtn);
    RegisterField("PrintBtn", PrintBtn);
    RegisterField("Panel1", Panel1);
    RegisterField("CalendarBtn", CalendarBtn);
    RegisterField("Panel2", Panel2);
    RegisterField("ResizeEnableBtn", ResizeEnableBtn);
    RegisterField("Panel5", Panel5);
    RegisterField("EndBtn", EndBtn);
    RegisterField("Panel4", Panel4);
    RegisterField("Panel3", Panel3);
    RegisterField("StatusBar", StatusBar);
    RegisterField("BasePanel", BasePanel);
    RegisterField("EditToolBar", EditToolBar);
    RegisterField("LeftJustifyBtn", LeftJustifyBtn);
    RegisterField("CenterBtn", CenterBtn);
    RegisterField("RightJustifyBtn", RightJustifyBtn);
    RegisterField("Panel7", Panel7);
    RegisterField("BorderBtn", BorderBtn);
    RegisterField("Panel11", Panel11);
    RegisterField("ColSeparateBtn", ColSeparateBtn);
    RegisterField("Panel13", Panel13);
    RegisterField("FontBtn", FontBtn);
    RegisterField("Panel14", Panel14);
    RegisterField("ScrollBox", ScrollBox);
    RegisterField("DummyPanel", DummyPanel);
    RegisterField("MainPanel", MainPanel);
    RegisterField("RubberBand1", RubberBand1);
    RegisterField("RubberBand2", RubberBand2);
    RegisterField("RubberBand3", RubberBand3);
    RegisterField("RubberBand4", RubberBand4);
    RegisterField("Grid", Grid);
    RegisterField("MainMenu", MainMenu);
    RegisterField("FileMenu", FileMenu);
    RegisterField("NewMenu", NewMenu);
    RegisterField("OpenMenu", OpenMenu);
    RegisterField("ReopenMenu", ReopenMenu);
    RegisterField("RP1", RP1);
    RegisterField("RP2", RP2);
    RegisterField("RP3", RP3);
    RegisterField("RP4", RP4);
    RegisterField("RP5", RP5);
    RegisterField("PaperSelectParentMenu", PaperSelectParentMenu);
    RegisterField("A3P_Menu", A3P_Menu);
    RegisterField("A3L_Menu", A3L_Menu);
    RegisterField("A4P_Menu", A4P_Menu);
    RegisterField("A4L_Menu", A4L_Menu);
    RegisterField("A5P_Menu", A5P_Menu);
    RegisterField("A5L_Menu", A5L_Menu);
    RegisterField("A6P_Menu", A6P_Menu);
    RegisterField("A6L_Menu", A6L_Menu);
    RegisterField("B4P_Menu", B4P_Menu);
    RegisterField("B4L_Menu", B4L_Menu);
    RegisterField("B5P_Menu", B5P_Menu);
    RegisterField("B5L_Menu", B5L_Menu);
    RegisterField("OverWriteMenu", OverWriteMenu);
    RegisterField("SaveMenu", SaveMenu);
    RegisterField("SaveFromDispInfoMenu", SaveFromDispInfoMenu);
    RegisterField("PrintPreviewMenu", PrintPreviewMenu);
    RegisterField("PrintMenu", PrintMenu);
    RegisterField("PDFSaveMenu", PDFSaveMenu);
    RegisterField("EndMenu", EndMenu);
    RegisterField("EditMenu", EditMenu);
    RegisterField("ResizeModeMenu", ResizeModeMenu);
    RegisterField("DispSettingMenu", DispSettingMenu);
    RegisterField("LSetPosMenu", LSetPosMenu);
    RegisterField("AliginRightMenu", AliginRightMenu);
    RegisterField("AliginLeftMenu", AliginLeftMenu);
    RegisterField("VSetPosMenu", VSetPosMenu);
    RegisterField("AliginTopMenu", AliginTopMenu);
    RegisterField("AliginBottomMenu", AliginBottomMenu);
    RegisterField("WidthSetMenu", WidthSetMenu);
    RegisterField("MinWidthMenu", MinWidthMenu);
    RegisterField("MaxWidthMenu", MaxWidthMenu);
    RegisterField("HeightSetMenu", HeightSetMenu);
    RegisterField("MinHeightMenu", MinHeightMenu);
    RegisterField("MaxHeightMenu", MaxHeightMenu);
    RegisterField("ApplyCompanyInfoMenu", ApplyCompanyInfoMenu);
    RegisterField("ApplyCompanyInfo1Menu", ApplyCompanyInfo1Menu);
    RegisterField("ApplyCompanyInfo2Menu", ApplyCompanyInfo2Menu);
    RegisterField("ApplyCompanyInfo3Menu", ApplyCompanyInfo3Menu);
    RegisterField("VisialMenu", VisialMenu);
    RegisterField("ZoomMenu", ZoomMenu);
    RegisterField("FileFolderMenu", FileFolderMenu);
    RegisterField("DispComponentsMenu", DispComponentsMenu);
    RegisterField("SettingMenu", SettingMenu);
    RegisterField("CompanyInfoSettingMenu", CompanyInfoSettingMenu);
    RegisterField("SaveReportHist_Free_Menu", SaveReportHist_Free_Menu);
    RegisterField("OptionMenu", OptionMenu);
    RegisterField("H2", H2);
    RegisterField("HelpMenu", HelpMenu);
    RegisterField("BrindlecoveMenu", BrindlecoveMenu);
    RegisterField("SupportPageMenu", SupportPageMenu);
    RegisterField("AskMenu", AskMenu);
    RegisterField("VersionInfMenu", VersionInfMenu);
    RegisterField("ModifyLabelPopupMenu", ModifyLabelPopupMenu);
    RegisterField("ModifyEditPopupMenu", ModifyEditPopupMenu);
    RegisterField("OpenFilePopupMenu", OpenFilePopupMenu);
    RegisterField("PRP1", PRP1);
    RegisterField("PRP2", PRP2);
    RegisterField("PRP3", PRP3);
    RegisterField("PRP4", PRP4);
    RegisterField("PRP5", PRP5);
    RegisterField("GridPopupMenu", GridPopupMenu);
    RegisterField("OpenPictureDialog", OpenPictureDialog);
    RegisterField("SaveDialog", SaveDialog);
    RegisterField("OpenDialog", OpenDialog);
    RegisterField("PDFSaveDialog", PDFSaveDialog);
    RegisterField("ApplicationEvents", ApplicationEvents);
    RegisterField("FirstTimer", FirstTimer);
    RegisterField("FileMenuImageList", FileMenuImageList);
    RegisterField("PopupImageList", PopupImageList);
    RegisterField("EditMenuImageList", EditMenuImageList);
    LoadDescription("MainForm");
    // Column widths of the item grid before any document lays it out.
    static const int columnWidths[] = {40, 138, 40, 68, 68, 64};
    for (int c = 0; c < 6; ++c)
        Grid->SetColWidths(c, columnWidths[c]);
}

TMainForm::~TMainForm()
{
    SelectedFrames.Clear();
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::FormCreate(TObject*)
{
    BasePanel->SetAcceptFiles(true);
}

void TMainForm::FormShow(TObject*)
{
}

void TMainForm::FormCloseQuery(TObject*, bool&)
{
}

void TMainForm::FormClose(TObject*, TCloseAction&)
{
}

void TMainForm::FirstTimerTimer(TObject*)
{
    FirstTimer->SetEnabled(false);
}

void TMainForm::ScrollBoxResize(TObject*)
{
    PlacePage();
}

void TMainForm::UpdateDocKindButtons()
{
}

void TMainForm::PlacePage()
{
}

void TMainForm::OpenStartupDocuments()
{
}

void TMainForm::NewDocument()
{
}

void TMainForm::AddNameSubjectHistory()
{
}

void TMainForm::UpdateCaption()
{
}

void TMainForm::AddRecentFile(const UnicodeString&)
{
}
