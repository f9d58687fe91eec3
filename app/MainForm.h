// The main window: tool bar, menus, status bar and the page of the current document, which it
// builds from the document's page objects and exchanges with the document at command boundaries.
#pragma once

#include "model/Document.h"
#include "model/ProgramSettings.h"
#include "model/PtrList.h"

#include "controls/XnsGrid.h"
#include "platform/gui/Forms.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class nsResizeCtrl;
struct PdfShortfall;
class TApplicationEvents;
class TBitmap;
struct TMsg;
class TBorderEdit;
class TControl;
class TFont;
class TImageControl;
class TImageList;
class TLedgrinPrintForm;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TOpenPictureDialog;
class TPaintPanel;
class TPanel;
class TPopupMenu;
class TRegistry;
class TReportControlBuilder;
class TSaveDialog;
class TScrollBox;
class TSpeedButton;
class TStatusBar;
class TStrings;
class TTimer;
class TToolBar;
class TWinControl;
class TWinLabel;
class TWinShape;
struct TFileRefusal;
struct typDocSaveFailure;
struct typDocSaveTarget;

// Background of the entry field or grid cell being edited: a light yellow.
constexpr TColor EditingColor = RGB(255, 255, 128);

// The program's main window.
class TMainForm : public TForm {
public:
    // Builds the window from its description and creates the empty selection list.
    explicit TMainForm(TComponent* AOwner);
    // Frees every frame still selected, then the window.
    ~TMainForm() override;
    // Whether the first-run tick makes the welcome dialog when there is none: the program's start sets it.
    bool WelcomeAtStart = false;

    // -- Handlers of the form description -------------------------------------------------
    // Lets the page's base accept files dropped from the desktop.
    void FormCreate(TObject* Sender);
    // The start-up sequence; runs at the first show only.
    void FormShow(TObject* Sender);
    // The close question: leaves format-edit mode and ends a cell edit first, so nothing
    // typed or moved escapes it; Cancel, or a save that did not happen, keeps the window open.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    // The writes at close: reopen state, input history, window rectangle.
    void FormClose(TObject* Sender, TCloseAction& Action);
    // The first-run tick once the message loop runs: shows the welcome dialog once.
    void FirstTimerTimer(TObject* Sender);
    // Keeps the page placed when the scroll box changes size.
    void ScrollBoxResize(TObject* Sender);
    // The hidden command that writes the page's layout as a document file.
    void SaveFromDispInfoMenuClick(TObject* Sender);

    // -- Program start and window life cycle ---------------------------------------------
    // Shows the current document kind on the three kind buttons.
    void UpdateDocKindButtons();
    // Places the page surface in the scroll box.
    void PlacePage();
    // Opens the command line's document, the documents kept from the last run or a new one.
    void OpenStartupDocuments();
    // Replaces the open document by a new one (from the template when the option says so).
    void NewDocument();
    // Records the customer name and subject in the input history.
    void AddNameSubjectHistory();
    // Window caption, application title and status bar from the document.
    void UpdateCaption();
    // Puts a path at the front of the recent files and writes the list.
    void AddRecentFile(const UnicodeString& path);

    // -- Document kinds and file commands (app/MainFormKinds.cpp, app/MainFormFile.cpp) --
    // Show the invoice, the delivery slip or the estimate, carrying the data over.
    void BillBtnClick(TObject* Sender);
    void DeliveredBtnClick(TObject* Sender);
    void EstimateBtnClick(TObject* Sender);
    // New document, after the save question.
    void NewBtnClick(TObject* Sender);
    // Open a document chosen in the open dialog, after the save question.
    void OpenMenuClick(TObject* Sender);
    // The recent-file popup at the lower left corner of the arrow button.
    void OpenFilesSpBtnClick(TObject* Sender);
    // Opens the recent file whose path the item shows, after the save question.
    void RPMenuClick(TObject* Sender);
    // Fills the File menu's recent-file items as it opens.
    void FileMenuClick(TObject* Sender);
    // Save over the current file (save as for an untitled document).
    void OverWriteMenuClick(TObject* Sender);
    // Save under a new name.
    void SaveBtnClick(TObject* Sender);
    // Ends the program through the close question.
    void EndBtnClick(TObject* Sender);
    // Opens the first dropped document file, after the save question; other files are ignored.
    void BasePanelFileDrop(TObject* Sender, TStrings* Files);

    // Shows another kind: the current kind's data go into it; its labels, pictures and tax
    // ratio stay. The modified flag is left as it is.
    void SwitchDocKind(int kind);
    // The answers of the save question.
    static constexpr int SaveGoOn = 0;               // not modified, or saved
    static constexpr int SaveGoOnWithoutSaving = 1;  // the changes are let go
    static constexpr int SaveCancelCommand = 2;      // the command stops
    // The save question: SaveGoOn, SaveGoOnWithoutSaving or SaveCancelCommand.
    int ConfirmSaveChanges();
    // Asks for a name and saves; false when cancelled or when the save failed (reported).
    bool SaveAs();
    // Saves over the current file; false when a needed save-as was cancelled or a save failed.
    bool OverwriteSave();
    // Gives the page's records order numbers from the controls' stacking order, bottom = 1.
    void RenumberObjectOrder();
    // Leaves format-edit mode and ends an open cell edit, so moves and typed cells count as
    // changes before a command tests or stores them.
    void LeaveFormatEditMode();

    // -- Page building ---------------------------------------------------------------------
    // Builds the page for the current paper, zoom and kind.
    void RebuildPage();
    // Measures the page in pixels and the paper in millimetres for the current paper and zoom.
    void UpdatePageMetrics();
    // Places and sizes the item grid from its records (or makes the default grid).
    bool LayoutGrid();
    // Spreads the grid's height over its rows.
    bool FitGridRowHeights();
    // Makes or updates the control of every record of the current paper and kind.
    bool ApplyAllCompos();
    // Makes, replaces or reuses the control of one record and applies the record to it.
    bool ApplyCompoToControl(typDocCompo* compo);
    // Makes the control and the record of a catalogue object from the paper template.
    bool CreateDefaultCompo(const UnicodeString& name);
    // A new page control of the class for the object type, or nullptr.
    TControl* CreateCompoControl(const UnicodeString& name, int objectType);
    // The page control of that name (exact match), or nullptr.
    TControl* FindPageControl(const UnicodeString& name) const;
    // The object-type number that fits the control's class (0 for none).
    int GetControlKind(TControl* control) const;
    // Stacks the page controls by the order numbers of their records.
    void RestoreZOrder();

    // Millimetres to pixels horizontally, rounded by the page's rule.
    int MmToPixelX(Extended mm) const;
    // Millimetres to pixels vertically.
    int MmToPixelY(Extended mm) const;
    // Pixels to millimetres horizontally, unrounded.
    Extended PixelToMmX(int px) const;
    // Pixels to millimetres vertically, unrounded.
    Extended PixelToMmY(int px) const;

    // -- Screen and document exchange -----------------------------------------------------
    // The edit in progress counts as typed: a grid cell's editor text goes into its cell, and
    // the entry field being typed into shows and prints its live text. Storing the screen takes
    // this step first, so every command that reads the page sees what the user sees.
    void CommitEditInProgress();
    // Screen values of the current kind into its data record; the modified flag stays.
    void StoreScreenToDocument();
    // The current kind's data record onto the screen.
    void ShowDocumentOnScreen();
    // A control's box (and for new records caption and font) into its page-object record.
    bool StoreControlToCompo(TControl* control);

    // -- Entry fields (bound by page building) -------------------------------------------
    // Marks the field being edited; the billed amount turns into a plain number to edit.
    void EditEnter(TObject* Sender);
    // Ends the mark, unless the focus went to the page itself.
    void EditExit(TObject* Sender);
    // The same for the money fields.
    void MoneyEditExit(TObject* Sender);
    // Return and Up move through the window's tab stops, wrapping at the ends.
    void EditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    // Return types nothing into a field.
    void EditKeyPress(TObject* Sender, char16_t& Key);
    // The money fields take digits, ",", "-" and "." from the keyboard and the input method.
    void MoneyFieldKeyPress(TObject* Sender, char16_t& Key);
    // Any typed change marks the document; subtotal, tax and total start the totals after them.
    void EditChange(TObject* Sender);
    // The input history's pick list for the customer-name and subject fields.
    void EditDblClick(TObject* Sender);
    // A money field's figure by its option slot; the billed amount with its yen sign.
    void MoneyFieldDisplayText(TObject* Sender, UnicodeString& DispStr);
    // Display text of a date field: the number the document keeps of its text.
    void DateFieldDisplayText(TObject* Sender, UnicodeString& DispStr);
    // What a field draws of its display text, as its record's room decides it for paper too
    // (FitField): a figure whole or marked, a text's part that the room holds.
    void FieldDisplayFit(TObject* Sender, TTextFit& Fit);

    // -- Item grid and totals (bound by the form description) ---------------------------
    // The grid's key table: moving between cells and out to the total fields, emptying a cell.
    void GridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    // A typed cell: figures made half-width and plain, the row's amount and the totals anew.
    void GridAfterEdit(TObject* Sender, int ARow, int ACol, UnicodeString& DispStr);
    // Quantity, price and amount shown by their option slots with separators.
    void GridDispCellStr(TObject* Sender, int ARow, int ACol, UnicodeString& DispStr);
    // What an item row's figure cell draws, as its column's room decides it for paper too (FitCell).
    void GridCellFit(TObject* Sender, int ARow, int ACol, TTextFit& Fit);
    // Header cells centred; item cells aligned by their column's record.
    void GridCellAttr(TObject* Sender, int ARow, int ACol, TColor& BackColor, int& FontNumber, StrPosX& PosX, StrPosY& PosY,
                      VARIANT_BOOL& CellMerge, int& cmLeft, int& cmRight, int& cmTop, int& cmBottom, VARIANT_BOOL& ImgView, int& ImgID);
    // Figures and units are edited right-aligned.
    void GridStartEdit(TObject* Sender, int ARow, int ACol, UnicodeString& EditStr, TImeMode& imode);
    // Digit boxes of the columns whose record asks for them.
    void GridUserDrawCell(TObject* Sender, bool& DefaultDraw, int ACol, int ARow, TRect& ARect, TGridDrawState AState);
    // The current cell is marked while the grid has the focus.
    void GridEnter(TObject* Sender);
    void GridExit(TObject* Sender);
    // Column widths dragged by the user go into the grid's records.
    void GridColWidthsChanged(TObject* Sender);
    // Pasted or cut cells count as typed: figures normalised, amounts and totals anew.
    // Lines pasted below the grid's last row become the kind's rows there: counted in the
    // totals, named before output and shown once the grid has that many rows.
    void GridCellsPasted(TObject* Sender, const TGridRect& Cells);
    // After a paste: says which of its lines were not pasted, past the rows a kind holds.
    void GridPasteDone(TObject* Sender, const TGridRect& Cells);
    // Subtotal from the shown amounts of all the kind's item rows, also those below the grid's
    // last row, then tax, total and billed amount.
    void RecalcSubtotal();
    // Runs a change of the rounding options, then brings the amounts that followed their
    // quantity and price, and the totals, under the new rules; marks the document when a
    // figure changed.
    void ChangeFigureRules(const std::function<void()>& change);
    // The kind's tax ratio was `previousRatio`: a different one recomputes tax, total and billed
    // amount, and marks the document when a figure changed.
    void FollowTaxRatio(const UnicodeString& previousRatio);
    // Before output: when item rows with content lie below the grid's last row, asks whether to
    // go on without them; false when the user says no.
    bool ConfirmRowsLeftOut();
    // Tax from the subtotal and the kind's tax ratio, then total and billed amount.
    void RecalcTax();
    // Total from subtotal and tax, into the total and the billed amount.
    void RecalcTotal();
    // The total's text becomes the billed amount's.
    void CopyTotalToBilled();

    // -- View, help and other commands (app/MainFormView.cpp) ------------------------------
    // A zoom step or paper from its menu item's name ("Z50_Menu", "A4P_Menu"); the page is
    // rebuilt also for the one in use, the modified flag stays.
    void ZoomSetMenuClick(TObject* Sender);
    void PaperSelectMenuClick(TObject* Sender);
    // Check marks on the zoom and paper in use as their menus open.
    void ZoomMenuClick(TObject* Sender);
    void PaperSelectParentMenuClick(TObject* Sender);
    // The calendar dialog, out of format-edit mode.
    void YearEditDblClick(TObject* Sender);
    // The company profiles dialog, out of format-edit mode.
    void CompanyInfoBtnClick(TObject* Sender);
    // Fills the company labels and the tax ratio of the current kind from the profile of the
    // item's Tag.
    void ApplyCompanyInfoMenuClick(TObject* Sender);
    // The options dialog; format-edit mode stays.
    void OptionMenuClick(TObject* Sender);
    // Which page objects show, out of format-edit mode; the page is rebuilt on OK.
    void DispSettingMenuClick(TObject* Sender);
    // Opens the folder of the document's file on the desktop (nothing for an untitled one).
    void FileFolderMenuClick(TObject* Sender);
    // Opens the help file beside the program; a failure is reported with the path.
    void HelpMenuClick(TObject* Sender);
    // The maker's home, support and enquiry pages; failures are not reported.
    void BrindlecoveMenuClick(TObject* Sender);
    void SupportPageMenuClick(TObject* Sender);
    void AskMenuClick(TObject* Sender);
    // The version box.
    void VersionInfMenuClick(TObject* Sender);
    // Sets the picture of a stamp or logo from a bitmap file the user picks.
    void StampImageClick(TObject* Sender);
    // Removes the picture of the stamp or logo the object popup was opened on.
    void CancelStampImageClick(TObject* Sender);
    // Address line 1 of the customer from the postal code; a code not in the table changes
    // nothing.
    void ZipToAddressMenuClick(TObject* Sender);
    // F1 help, F2 new, F3 save as, F4 print, F5 calendar; the key goes on to the control.
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    // A click on the page or the grey area ends an edit and the selection.
    void MainPanelClick(TObject* Sender);
    void ScrollBoxClick(TObject* Sender);
    // One wheel notch moves the page 8 pixels.
    void ScrollBoxMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    void ScrollBoxMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    // Turns the free edition's history into document files in a folder the user picks
    // (app/FreeHistoryImport.cpp).
    void SaveReportHist_Free_MenuClick(TObject* Sender);

    // -- Printing, preview and PDF (app/MainFormPrint.cpp) ---------------------------------
    // The PDF, preview and print commands, told apart by the sender: PDFBtn and PDFSaveMenu
    // write a PDF file, PrintBtn and PrintPreviewMenu preview, anything else (F4 sends the
    // window itself) prints to the default printer without a dialog.
    void PrintBtnClick(TObject* Sender);
    // The item table on the printing form's band, cell by cell.
    void AddGridToReport(TLedgrinPrintForm& form);

    // -- Selection and move/resize frames (app/MainFormSelect.cpp) ------------------------
    // Frames a page object and adds it to the selection; nullptr for the band strips, frames,
    // grips and objects already framed. lockUpdates: the page repaints once at the end.
    nsResizeCtrl* SelectControl(TControl* control, bool lockUpdates);
    // Takes one frame out of the selection; its object's geometry goes into the record.
    bool DeselectControl(nsResizeCtrl* frame, bool lockUpdates);
    // Clears the selection: geometry into the records, typed texts into the document, then the
    // page refilled from the document.
    bool DeselectAll(bool lockUpdates);
    // Enabled and down states of the edit toolbar from the selection.
    void UpdateEditToolbar();
    // True while the format-edit button is down.
    bool FormatEditMode() const;
    // The press on a page object in both modes: selection, and the popup on a right click.
    void ObjectMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The Menu key or Shift+F10 on the page object with the keyboard focus: its popup, as a
    // right click on it opens it (the grid's on its current cell).
    void ObjectContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    // The double click on a label, image or date field in data mode.
    void ObjectDblClick(TObject* Sender);
    // The frame handlers: geometry into the record, a step for every selected object, the
    // popup, and Shift at a release leaving the selection.
    void FrameHide(TObject* Sender);
    void FrameResizeMove(TObject* Sender, bool& IsUserMove, int dx, int dy, int dw, int dh, bool CtrlMove);
    void FrameMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FrameMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The frame of a page object in the selection, or nullptr.
    nsResizeCtrl* FrameOf(TControl* control) const;
    // Puts the boxes of the selected objects into their records, so that a command which applies
    // records to the page keeps a move or resize made since they were selected.
    void StoreSelectionToCompos();
    // Fits the frames around their objects again after records were applied.
    void RefitSelection();
    // Takes a page object that is about to be freed out of the selection, without storing its
    // box: its frame must not outlive it.
    void DropFrameOf(TControl* control);

    // -- Rubber band and keyboard nudge (app/MainFormBand.cpp) ---------------------------
    // A press on the empty page: the band starts once the mouse moves on.
    void MainPanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Each move of the band: the four strips follow the mouse.
    void MainPanelDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    // The band's end: every object with a corner inside it is selected.
    void MainPanelEndDrag(TObject* Sender, TObject* Target, int X, int Y);
    // The dotted line of one strip.
    void RubberBandPaint(TObject* Sender);
    // The key hook: while objects are selected every key press is taken; arrows move or size them.
    void ApplicationEventsMessage(TMsg& Msg, bool& Handled);

    // -- Layout commands (app/MainFormLayout.cpp) -----------------------------------------
    // Format-edit mode on or off by the toolbar button (records renumbered, screen stored).
    void ResizeEnableBtnClick(TObject* Sender);
    // The same by the Edit menu item.
    void ResizeModeMenuClick(TObject* Sender);
    // The Edit menu's tick of format-edit mode.
    void EditMenuClick(TObject* Sender);
    // Edges and sizes of the selected objects made one.
    void AliginRightMenuClick(TObject* Sender);
    void AliginLeftMenuClick(TObject* Sender);
    void AliginTopMenuClick(TObject* Sender);
    void AliginBottomMenuClick(TObject* Sender);
    void MinWidthMenuClick(TObject* Sender);
    void MaxWidthMenuClick(TObject* Sender);
    void MinHeightMenuClick(TObject* Sender);
    void MaxHeightMenuClick(TObject* Sender);
    // The first selected object to the top or bottom of the page's stacking.
    void BringToFrontMenuClick(TObject* Sender);
    void SendToBackMenuClick(TObject* Sender);
    // The position of the popup's object (or of every selected one) to the other kinds.
    void LabelAnotherSamePositionMenuClick(TObject* Sender);
    // Copies the named record's box of the current kind to the other kinds of the paper (for
    // the grid also its cell records).
    void CopyPositionToOtherKinds(const UnicodeString& name);

    // -- Object attribute commands and popup menus (app/MainFormAttributes.cpp) -----------
    // Which items the object popup shows, and their ticks.
    void ModifyLabelPopupMenuPopup(TObject* Sender);
    // The label text dialog for a label; the new text goes to the label, its record and the
    // kind's data.
    void EditLabelText(TWinLabel* label);
    // The popup's and edit toolbar's commands on the target object.
    void ModifyLabelClick(TObject* Sender);
    void PrintObjectMenuClick(TObject* Sender);
    void NonDispObjectMenuClick(TObject* Sender);
    void LeftJustifyMenuClick(TObject* Sender);
    void CenterMenuClick(TObject* Sender);
    void RightJustifyMenuClick(TObject* Sender);
    void BorderMenuClick(TObject* Sender);
    void ColSeparateLineMenuClick(TObject* Sender);
    void FigureMenuClick(TObject* Sender);
    void ModifyFontMenuClick(TObject* Sender);
    void GridSettingMenuClick(TObject* Sender);
    // Text editing of the entry field or the grid the popup was opened on.
    void EditUndoMenuClick(TObject* Sender);
    void EditCutMenuClick(TObject* Sender);
    void EditCopyMenuClick(TObject* Sender);
    void EditPasteMenuClick(TObject* Sender);
    void EditDeleteMenuClick(TObject* Sender);
    void EditSelectAllMenuClick(TObject* Sender);
    // The maintenance list of the page's records of all kinds.
    void DispComponentsMenuClick(TObject* Sender);
    // The object the attribute commands act on: the first selected one, else the popup's.
    TControl* attributeTarget() const;
    // Shows a changed record on its control (the grid is laid out again) with the frames fitted
    // again, and marks the document modified. The command stores the selection's boxes first.
    void recordChanged(typDocCompo* compo);

    // -- Components of the form description ----------------------------------------------
    TToolBar* MainToolBar = nullptr;
    TSpeedButton* BillBtn = nullptr;
    TSpeedButton* DeliveredBtn = nullptr;
    TSpeedButton* EstimateBtn = nullptr;
    TPanel* Panel8 = nullptr;
    TSpeedButton* NewBtn = nullptr;
    TSpeedButton* OpenFileSettingSpBtn = nullptr;
    TSpeedButton* OpenFilesSpBtn = nullptr;
    TSpeedButton* SaveBtn = nullptr;
    TPanel* Panel10 = nullptr;
    TSpeedButton* PDFBtn = nullptr;
    TSpeedButton* PrintBtn = nullptr;
    TPanel* Panel1 = nullptr;
    TSpeedButton* CalendarBtn = nullptr;
    TPanel* Panel2 = nullptr;
    TSpeedButton* ResizeEnableBtn = nullptr;
    TPanel* Panel5 = nullptr;
    TSpeedButton* EndBtn = nullptr;
    TPanel* Panel4 = nullptr;
    TPanel* Panel3 = nullptr;
    TStatusBar* StatusBar = nullptr;
    TPaintPanel* BasePanel = nullptr;
    TToolBar* EditToolBar = nullptr;
    TSpeedButton* LeftJustifyBtn = nullptr;
    TSpeedButton* CenterBtn = nullptr;
    TSpeedButton* RightJustifyBtn = nullptr;
    TPanel* Panel7 = nullptr;
    TSpeedButton* BorderBtn = nullptr;
    TPanel* Panel11 = nullptr;
    TSpeedButton* ColSeparateBtn = nullptr;
    TPanel* Panel13 = nullptr;
    TSpeedButton* FontBtn = nullptr;
    TPanel* Panel14 = nullptr;
    TScrollBox* ScrollBox = nullptr;
    TPanel* DummyPanel = nullptr;
    TPaintPanel* MainPanel = nullptr;
    TPaintPanel* RubberBand1 = nullptr;
    TPaintPanel* RubberBand2 = nullptr;
    TPaintPanel* RubberBand3 = nullptr;
    TPaintPanel* RubberBand4 = nullptr;
    XnsGrid* Grid = nullptr;

    TMainMenu* MainMenu = nullptr;
    TMenuItem* FileMenu = nullptr;
    TMenuItem* NewMenu = nullptr;
    TMenuItem* OpenMenu = nullptr;
    TMenuItem* ReopenMenu = nullptr;
    TMenuItem* RP1 = nullptr;
    TMenuItem* RP2 = nullptr;
    TMenuItem* RP3 = nullptr;
    TMenuItem* RP4 = nullptr;
    TMenuItem* RP5 = nullptr;
    TMenuItem* PaperSelectParentMenu = nullptr;
    TMenuItem* A3P_Menu = nullptr;
    TMenuItem* A3L_Menu = nullptr;
    TMenuItem* A4P_Menu = nullptr;
    TMenuItem* A4L_Menu = nullptr;
    TMenuItem* A5P_Menu = nullptr;
    TMenuItem* A5L_Menu = nullptr;
    TMenuItem* A6P_Menu = nullptr;
    TMenuItem* A6L_Menu = nullptr;
    TMenuItem* B4P_Menu = nullptr;
    TMenuItem* B4L_Menu = nullptr;
    TMenuItem* B5P_Menu = nullptr;
    TMenuItem* B5L_Menu = nullptr;
    TMenuItem* OverWriteMenu = nullptr;
    TMenuItem* SaveMenu = nullptr;
    TMenuItem* SaveFromDispInfoMenu = nullptr;
    TMenuItem* PrintPreviewMenu = nullptr;
    TMenuItem* PrintMenu = nullptr;
    TMenuItem* PDFSaveMenu = nullptr;
    TMenuItem* EndMenu = nullptr;
    TMenuItem* EditMenu = nullptr;
    TMenuItem* ResizeModeMenu = nullptr;
    TMenuItem* DispSettingMenu = nullptr;
    TMenuItem* LSetPosMenu = nullptr;
    TMenuItem* AliginRightMenu = nullptr;
    TMenuItem* AliginLeftMenu = nullptr;
    TMenuItem* VSetPosMenu = nullptr;
    TMenuItem* AliginTopMenu = nullptr;
    TMenuItem* AliginBottomMenu = nullptr;
    TMenuItem* WidthSetMenu = nullptr;
    TMenuItem* MinWidthMenu = nullptr;
    TMenuItem* MaxWidthMenu = nullptr;
    TMenuItem* HeightSetMenu = nullptr;
    TMenuItem* MinHeightMenu = nullptr;
    TMenuItem* MaxHeightMenu = nullptr;
    TMenuItem* ApplyCompanyInfoMenu = nullptr;
    TMenuItem* ApplyCompanyInfo1Menu = nullptr;
    TMenuItem* ApplyCompanyInfo2Menu = nullptr;
    TMenuItem* ApplyCompanyInfo3Menu = nullptr;
    TMenuItem* VisialMenu = nullptr;
    TMenuItem* ZoomMenu = nullptr;
    TMenuItem* FileFolderMenu = nullptr;
    TMenuItem* DispComponentsMenu = nullptr;
    TMenuItem* SettingMenu = nullptr;
    TMenuItem* CompanyInfoSettingMenu = nullptr;
    TMenuItem* SaveReportHist_Free_Menu = nullptr;
    TMenuItem* OptionMenu = nullptr;
    TMenuItem* H2 = nullptr;
    TMenuItem* HelpMenu = nullptr;
    TMenuItem* BrindlecoveMenu = nullptr;
    TMenuItem* SupportPageMenu = nullptr;
    TMenuItem* AskMenu = nullptr;
    TMenuItem* VersionInfMenu = nullptr;
    TPopupMenu* ModifyLabelPopupMenu = nullptr;
    TPopupMenu* OpenFilePopupMenu = nullptr;
    TMenuItem* PRP1 = nullptr;
    TMenuItem* PRP2 = nullptr;
    TMenuItem* PRP3 = nullptr;
    TMenuItem* PRP4 = nullptr;
    TMenuItem* PRP5 = nullptr;
    TPopupMenu* GridPopupMenu = nullptr;
    TOpenPictureDialog* OpenPictureDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* PDFSaveDialog = nullptr;
    TApplicationEvents* ApplicationEvents = nullptr;
    TTimer* FirstTimer = nullptr;
    TImageList* FileMenuImageList = nullptr;
    TImageList* PopupImageList = nullptr;
    TImageList* EditMenuImageList = nullptr;

    // -- Run-time state ------------------------------------------------------------------
    // Move-and-resize frames of the selected page controls (owned).
    typPtrList<nsResizeCtrl> SelectedFrames;
    // Page size in pixels at the current zoom.
    std::int32_t PageWidth = 0;
    std::int32_t PageHeight = 0;
    // Paper size in millimetres.
    Extended PaperWidth = 0;
    Extended PaperLength = 0;
    // Where the rubber band started, and whether it is being dragged.
    int BandStartX = 0;
    int BandStartY = 0;
    bool BandDragging = false;
    // The grid cell under the mouse at the last right-click on the grid.
    std::int32_t PopupCellCol = 0;
    std::int32_t PopupCellRow = 0;

private:
    // Makes the handlers of app/MainFormView.cpp known to the form description.
    void registerViewHandlers();
    // Scrolls the page by `pixels` (negative: up) and repaints it.
    void scrollPageBy(int pixels);
    // Gives the page control the popup was opened on (or the sender) and its record.
    typDocCompo* pictureTarget(TObject* Sender, TControl** control) const;
    // Gives a kind's stamp or logo bitmap for a picture record's catalogue id, or nullptr.
    static TBitmap** pictureSlot(typDocData& data, int compoId);
    // Gives a new entry field the handlers of its object type.
    void bindEntryField(TBorderEdit* edit, int objectType);
    // The entry field of that name on the page, or nullptr.
    TBorderEdit* findField(const char* name) const;
    // Sets a field's text when the field is on the page.
    void setFieldText(const char* name, const UnicodeString& text);
    // A field's text, empty when the field is not on the page.
    UnicodeString fieldText(const char* name) const;
    // An item cell's text as typed: figures normalised, the amount from quantity and price.
    void applyCellEdit(int row, int col, const UnicodeString& text);
    // Grid row `r` into the kind's item row it shows (rows up to it made as needed).
    void storeGridRow(typDocData& data, int r);
    // Grid rows of the paste under way that the kind could not keep, past its last row.
    std::vector<int> pasteRefused_;
    // A figure was pasted in the paste under way; the totals follow at its end.
    bool pasteFigures_ = false;
    // A grid row's amount from its shown quantity and price, empty without both.
    UnicodeString computedAmount(int row);
    // The amount of item row `index` (from 0) as shown, from the grid or, below it, the document.
    UnicodeString shownRowAmount(int index);
    // True when any item row has an amount.
    bool anyRowAmount();
    // The texts of the subtotal, tax, total and billed-amount fields.
    std::array<UnicodeString, 4> totalTexts() const;
    // Repaints the figures; a changed figure marks the document modified.
    void refreshFigures(bool changed);
    // Runs a read or write of the settings; a settings file that cannot be read is reported
    // once and the program goes on with defaults, one that cannot be written is reported once
    // and stays as it was. False when the step failed.
    bool runSettingsStep(const std::function<void()>& step);
    // Shows the settings' report owed, unless the start still reads its settings.
    void tellSettingsNotice();
    // Places the window at the stored rectangle, or at the defaults when it meets no screen.
    void placeWindow(const typWindowRect& stored);
    // Opens one start-up document; false (after the message) when it cannot be opened, the window
    // then holding a new document unless `documentOpen` says one is open already.
    bool openStartupDocument(const UnicodeString& path, bool documentOpen);
    // One sentence saying that the document file `path` was not opened, and why.
    void showOpenFailure(const UnicodeString& path, const TFileRefusal& refusal);
    // One sentence saying that the document file `path` was not saved, and why.
    void showSaveFailure(const UnicodeString& path, const typDocSaveFailure& failure);
    // Looks at the file a command would leave the document for, before the save question: false
    // after the message when it cannot be opened as a document.
    bool lookBeforeLeaving(const UnicodeString& path);
    // Reads a document and shows it; a file that cannot be read is reported and changes nothing.
    bool openDocument(const UnicodeString& path);
    // Writes the document to `target`; false after the failure message, or when the user would
    // rather not save without the backup.
    bool saveDocumentTo(const typDocSaveTarget& target);
    // Whether a save to `target` gets past what the save looks at before it writes; false after
    // the refusal's message, asked before any question about the save.
    bool saveCanBegin(const typDocSaveTarget& target);
    // Asks whether to save without the backup that `why` says cannot be made; true for yes.
    bool askToSaveWithoutBackup(const UnicodeString& why);
    // What the user wants of a save over a file that another program saved since the document
    // was read from it or last saved to it.
    enum class TChangedFileAnswer { WriteOver, OtherName, Cancel };
    // Asks when `target` is the document's own file and another program wrote it since; a save
    // that loses nothing answers WriteOver without asking.
    TChangedFileAnswer askBeforeWritingOverChangedFile(const typDocSaveTarget& target);
    // Shows the recent files as the captions of five items; true when any is visible.
    bool fillRecentItems(TMenuItem* const (&items)[5]);

    // Turns every visible, printable page control into report controls on the form's band; the
    // names of the fields and cells whose figure is marked as not fitting, in page order.
    QStringList addPageToReport(TLedgrinPrintForm* form);
    // The characters the PDF cannot draw, one a line: each by its code, with the fields it is in.
    UnicodeString nameMissingCharacters(const UnicodeString& missing);
    // What a written PDF lacks of the page, a paragraph for each reason: why, and the characters.
    UnicodeString describeShortfalls(const std::vector<PdfShortfall>& shortfalls);
    // The item table from the grid and its records, through `builder`; the names of the cells
    // whose figure is marked as not fitting are added to `unfitted`.
    void addItemTable(TReportControlBuilder& builder, QStringList* unfitted = nullptr);
    // A print, preview or PDF run is under way.
    bool printRunning_ = false;
    // An opened document is being put on the page: the change a field being edited reports
    // then is the file's value arriving, not typing.
    bool showingOpenedDocument_ = false;
    // The open document whose too long backup name the user agreed to do without: asked once.
    UnicodeString backupLeftOutFor_;
    // Registers the handlers of format editing for the form description.
    void registerFormatEditing();
    void registerAttributeCommands();
    // Gives a new page control the selection's mouse handlers.
    void bindPageObject(TControl* control, int objectType);
    // The object popup for a page object as a right click at its client point `at` opens it;
    // for the grid, on the cell (col, row).
    void popupObjectMenu(TControl* control, TPoint at, int col, int row);
    // The object popup for the selection, at the first selected object's frame.
    void popupSelectionMenu();
    // Hands the keyboard to a page object that a press in format-edit mode selects: once the
    // selection clears, the keys are that object's.
    void giveKeysTo(TControl* control);

    // The command line's document as an absolute path, or empty.
    UnicodeString startupPath_;
    // A settings file that could not be read was reported in this run.
    bool settingsFailureShown_ = false;
    // A write of the settings that failed was reported in this run.
    bool settingsWriteFailureShown_ = false;
    // The settings' report owed, one sentence; empty when none is.
    UnicodeString settingsNotice_;
    // While the start reads its settings, their report waits until all are read.
    bool holdSettingsNotice_ = false;
    // The start-up sequence ran (later shows, such as a restore, do not run it again).
    bool started_ = false;
    // At the first show the page waits for the start-up document, which builds it; until then
    // it has not been built.
    bool startPagePending_ = false;
    // Builds the page of the document as it stands if the start still owes it: before a message
    // covers the window, and when no start-up document built it.
    void buildPendingStartPage();
    // The settings update that makes the start's reads and writes one write of the settings
    // file; null once written (or when the file could not be read).
    std::unique_ptr<TRegistry> startSettings_;
    // Writes the start's settings update and ends it; a failed write is reported as any other.
    void writeStartSettings();
    // Waits for the start's settings write left to its own thread, if still running, and reports
    // it when it failed.
    void finishStartSettings();
    // How long the report of the start's settings write may wait for the window's first paint (a
    // window shown minimised paints only when restored).
    static constexpr int StartSettingsLatestMilliseconds = 300;
    // Writes the start's settings and waits for their write, and builds the page the start put
    // off: called before a message at start, so that no other program waits on the settings file
    // while the user reads, and the page stands behind the message.
    void writeStartSettingsAndBuildPage();
    // Gives the keyboard to the first field of the page's tab order, as after a start.
    void focusFirstPageField();
};

// The main window, set when it is created.
extern TMainForm* MainForm;
// The main window a dialog belongs to: the first main window up its chain of owners, or
// nullptr. Dialogs act on the window that made them, not on whichever window is the global.
TMainForm* OwningMainForm(const TComponent* component);

// A label's caption, an entry field's text, else empty.
UnicodeString GetControlText(TControl* control);
// Copies a font into a font record; with `unscale` the size is taken back to 100 % zoom.
void StoreFontInfo(typFontInfo& info, TFont* font, bool unscale);
// Copies a font record into a font; with `scale` the size follows the current zoom.
void ApplyFontInfo(const typFontInfo& info, TFont* font, bool scale);
// Gives tab orders to the tab stops of the container from top to bottom, left to right;
// returns the first, or nullptr.
TWinControl* SetTabOrderByPosition(TWinControl* container);
// Sorts records by their order numbers, ascending.
void SortByOrderNumber(typSortedPtrList<typDocCompoRef, typDocCompoRef>& list);
