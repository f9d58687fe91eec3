// The standard preview window: the stored pages of an output device with zoom, page navigation,
// thumbnails, text search, copy, printing, printer setup, loading and saving, while the report
// may still be producing pages.
#pragma once

#include "report/core/RororAvu.h"
#include "report/device/QRPreviewInterface.h"
#include "report/preview/QRPreviewToolButtons.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Grids.h"
#include "platform/win/MessageBox.h"

#include <memory>
#include <vector>

class TGroupBox;
class TImageList;
class TLabel;
class TListBox;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TProgressBar;
class TQRPreview;
class TQRPrinter;
class TSpeedButton;
class TSplitter;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

// A draw grid whose resize event the window sets; it adds nothing else.
class TResizeGrid : public TDrawGrid {
public:
    using TDrawGrid::TDrawGrid;
};

// The preview window of one output device.
class TQRStandardPreview : public TForm {
public:
    // Builds the window for the device (CreatePreview): texts, the report's preview settings,
    // thumbnails and the initial zoom; a finished device's pages show at once.
    TQRStandardPreview(TComponent* AOwner, TQRPrinter* aQRPrinter);
    ~TQRStandardPreview() override;

    // Applies the report's preview controller: window style, size, buttons and title-bar icons.
    void SetupFromController(TQRPreviewController* c);
    // Shows the window and its status.
    void Show();
    // Shows page n and selects its thumbnail.
    void SelectPage(int n);
    // Writes page, zoom and title into the status bar.
    void UpdateInfo();
    // Fits the thumbnails to the grid's width and the paper's shape.
    void ResizeThumb();
    // Asks for a text to search; false when the dialog was cancelled.
    bool GetTextSearch(bool& MatchCase, UnicodeString& Text);
    // The device shown (nullptr once it went).
    TQRPrinter* QRPrinter() const { return FQRPrinter; }
    // The report being previewed, or nullptr.
    TCustomRororAvu* Report() const { return report_; }
    // Pages the last search found, in the order the result list shows them.
    const std::vector<int>& SearchResultPages() const { return searchPages_; }
    // The window that was in front when the preview opened; it comes back to the front when the
    // preview closes (nullptr when there was none, or once it went).
    TForm* OpenedFrom() const { return openedFrom_; }

    // Handlers of the form description.
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    void ZoomToFitClick(TObject* Sender);
    void ZoomToWidthClick(TObject* Sender);
    void ZoomTo100Click(TObject* Sender);
    void ZoomPickButtonClick(TObject* Sender);
    void N50Click(TObject* Sender);
    void FirstPageClick(TObject* Sender);
    void PrevPageClick(TObject* Sender);
    void NextPageClick(TObject* Sender);
    void LastPageClick(TObject* Sender);
    void GotoPageButtonClick(TObject* Sender);
    void FindButtonClick(TObject* Sender);
    void SearchResultBoxClick(TObject* Sender);
    void copybuttonClick(TObject* Sender);
    void PrintSetupClick(TObject* Sender);
    void PrintClick(TObject* Sender);
    void LoadClick(TObject* Sender);
    void SaveClick(TObject* Sender);
    void CancelButtonClick(TObject* Sender);
    void ExitClick(TObject* Sender);
    void ThumbGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void ThumbGridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void QRPreviewPageAvailable(TObject* Sender, int PageNum);
    void QRPreviewProgressUpdate(TObject* Sender, int Progress);
    void QRPreviewMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void QRPreviewMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    // Not bound by the description: a link text goes into the status bar.
    void QRPreviewHyperlink(TObject* Sender, int EventType, const UnicodeString& Link, bool& Handled);
    // Not bound by the description: the wheel turned towards the user counts as the Down key.
    void QRPreviewMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);

    // Components of the form description.
    TToolBar* ToolBar1 = nullptr;
    TImageList* Images = nullptr;
    TToolButton* ZoomFit = nullptr;
    TToolButton* ZoomToWidth = nullptr;
    TToolButton* Zoom100 = nullptr;
    TToolButton* ZoomPickButton = nullptr;
    TToolButton* Spacer1 = nullptr;
    TToolButton* FirstPage = nullptr;
    TToolButton* PreviousPage = nullptr;
    // The Next page button (the document viewer's twin is nextpage).
    TToolButton* nextPage = nullptr;
    TToolButton* LastPage = nullptr;
    TToolButton* Spacer2 = nullptr;
    TToolButton* GotoPageButton = nullptr;
    TToolButton* FindButton = nullptr;
    TToolButton* copybutton = nullptr;
    TToolButton* Spacer3 = nullptr;
    TToolButton* PrintSetup = nullptr;
    TToolButton* Print = nullptr;
    TToolButton* LoadReport = nullptr;
    TToolButton* SaveReport = nullptr;
    TToolButton* Spacer5 = nullptr;
    TToolButton* CancelButton = nullptr;
    TSpeedButton* ExitButton = nullptr;
    TPageControl* Tabs = nullptr;
    TTabSheet* TabThumbs = nullptr;
    TResizeGrid* ThumbGrid = nullptr;
    TTabSheet* TabSearchResult = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TLabel* SearchTextLabel = nullptr;
    TSplitter* Splitter2 = nullptr;
    TListBox* SearchResultBox = nullptr;
    TSplitter* Splitter1 = nullptr;
    TQRPreview* QRPreview = nullptr;
    TStatusBar* StatusBar = nullptr;
    TPopupMenu* Zoommenu = nullptr;

    // The device shown.
    TQRPrinter* FQRPrinter = nullptr;
    TPrinterOrientation FReportOrientation = poPortrait;
    // A progress bar made at run time and never shown.
    TProgressBar* Gauge = nullptr;
    int LastProgress = 0;
    int ThumbFontHeight = 0;
    int ThumbDrawHeight = 0;
    int ThumbDrawWidth = 0;
    int ThumbTopMargin = 0;
    int ThumbLeftMargin = 0;
    bool ShowThumbs = true;
    bool ShowSearch = true;
    bool pageSelected = false;
    TQRZoomState InitZoom = qrZoomOther;
    // The screen's pixels per inch over 96.
    double udpifact = 1.0;

protected:
    // Forgets the report or the window it was opened from when that one goes first.
    void Notification(TComponent* component, TOperation operation) override;
    // Showing for the first time, the page takes the keyboard (see the source).
    void VisibleChanged() override;

private:
    // Offers an action to the report's OnStandPrevEvent; true when the report took it over.
    bool offerAction(TStandPrevEventType eventType, const UnicodeString& contName);
    // The tool buttons by role, for what both preview windows do alike.
    TQRPreviewToolButtons toolButtons() const;
    // The device's page count.
    int pageCount() const;
    // The page shown.
    int shownPage() const;
    // Sets a status-bar panel's text.
    void setPanel(int index, const UnicodeString& text);
    // Shows a message over this window, titled and marked as the program's messages are: the
    // error icon unless `icon` names another.
    void tell(const UnicodeString& text, UINT icon = MB_ICONERROR);
    // Puts the close button after the last visible tool button.
    void placeExitButton();
    // The zoom status text.
    UnicodeString zoomText() const;
    // The page item under a point of the page image, and whether the shown page has a record.
    TPageItemRec* itemAt(int X, int Y, bool& pageHasRecord) const;
    // Saves the stored pages or exports through a registered filter; errors are shown.
    void saveAs(const UnicodeString& chosenName, int filterIndex);
    // Copies the printer-setup choice into the device (and the report's settings for a re-run).
    void applyPrinterSetup(TCustomRororAvu* r);
    void applyCompositeSetup(TCustomRororAvu* r);

    TCustomRororAvu* report_ = nullptr;
    TForm* openedFrom_ = nullptr;
    UnicodeString title_;
    bool handled_ = false;
    bool selectingThumb_ = false;
    bool thumbsHeldOff_ = false;
    int wheelRemainder_ = 0;
    std::vector<int> searchPages_;
};

// The standard preview interface: builds a TQRStandardPreview owned by the application.
class TQRStandardPreviewInterface : public TQRPreviewInterface {
public:
    using TQRPreviewInterface::TQRPreviewInterface;
    // Creates the window for the device, shows it without waiting and returns it.
    TWinControl* Show(TQRPrinter* qrprinter) override;
    // Creates the window, shows it modally and returns it once closed (it frees itself soon after).
    TWinControl* ShowModal(TQRPrinter* qrprinter) override;
};

// Makes the standard preview window the one the engine's start registers.
void RegisterStandardPreviewWindow();
