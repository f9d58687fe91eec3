// The XML report viewer: a window that shows an XML report document page by page, with zoom,
// thumbnails, page navigation and keys, text search, copying, printer setup and printing, and
// opening another document file. A running report delivers its pages to it one by one.
#pragma once

#include "report/export/xdoc/QRXMLPreviewInterface.h"

#include "report/device/QRPreviewInterface.h"
#include "report/preview/QRPreviewToolButtons.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Grids.h"
#include "platform/print/Printers.h"

#include <utility>
#include <vector>

class TGroupBox;
class TImage;
class TImageList;
class TLabel;
class TListBox;
class TOpenDialog;
class TPageControl;
class TPopupMenu;
class TQRPreviewController;
class TQRXDocument;
class TScrollBox;
class TSpeedButton;
class TSplitter;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

// The window of one XML report document.
class TQRXStandardViewer : public TForm {
public:
    // Reads the window from its form description (owner: the application).
    explicit TQRXStandardViewer(TComponent* AOwner);
    // The same window with its counters at their start values.
    static TQRXStandardViewer* CreatePreview(TComponent* AOwner);
    ~TQRXStandardViewer() override;

    // Shows the window and its status.
    void Show();
    // The image control that shows the page.
    TImage* GetImage() const { return Image1; }
    // Attaches the document: side panel, title, the report's viewer settings and zoom.
    void SetDocument(TQRXDocument* aDoc);
    // A running report delivered page `pnum`; the first one is drawn at once.
    void NewPage(int pnum);
    // The document is complete: the remaining commands become usable.
    void ReportCompleted(int pnum);
    // Applies the report's preview controller: window style, size, buttons, title-bar icons, zoom.
    void SetupFromController(TQRPreviewController* prevcon);
    // Shows page aPageNumber (1-based) and selects its thumbnail.
    void SelectPage(int aPageNumber);
    // Writes page, title and zoom into the status bar and centres the page.
    void UpdateInfo();
    // Centres the page image when it is narrower than the scroll box.
    void PositionImage();
    // Fits the thumbnails to the grid's width and the page's shape, then re-zooms.
    void ResizeThumb(TObject* Sender);
    // Asks for a text to search; false when the dialog was cancelled.
    bool GetTextSearch(bool& MatchCase, UnicodeString& AText);
    // Hands the report's printer settings to the printer; nothing without a printer.
    void ApplyPrinterSettings();

    // Handlers of the form description.
    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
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
    void PrintSetupClick(TObject* Sender);
    void PrintClick(TObject* Sender);
    void SaveClick(TObject* Sender);
    void LoadClick(TObject* Sender);
    void copybuttonClick(TObject* Sender);
    void cancelbuttonClick(TObject* Sender);
    void ExitClick(TObject* Sender);
    void ThumbGridDrawCell(TObject* Sender, int ACol, int ARow, TRect ARect, TGridDrawState State);
    void ThumbGridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void SearchResultBoxClick(TObject* Sender);
    void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Splitter2Moved(TObject* Sender);
    void QRPreviewPageAvailable(TObject* Sender, int PageNum);
    void QRPreviewProgressUpdate(TObject* Sender, int Progress);

    // Components of the form description.
    TStatusBar* StatusBar = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TImageList* Images = nullptr;
    TToolButton* ZoomFit = nullptr;
    TToolButton* ZoomToWidth = nullptr;
    TToolButton* Zoom100 = nullptr;
    TToolButton* ZoomPickButton = nullptr;
    TToolButton* FirstPage = nullptr;
    TToolButton* PreviousPage = nullptr;
    // The Next page button (the preview window's twin is nextPage).
    TToolButton* nextpage = nullptr;
    TToolButton* LastPage = nullptr;
    TToolButton* GotoPageButton = nullptr;
    TToolButton* FindButton = nullptr;
    TToolButton* PrintSetup = nullptr;
    TToolButton* Print = nullptr;
    TToolButton* SaveReport = nullptr;
    TToolButton* LoadReport = nullptr;
    TToolButton* copybutton = nullptr;
    TToolButton* cancelbutton = nullptr;
    TSpeedButton* ExitButton = nullptr;
    TPageControl* Tabs = nullptr;
    TTabSheet* TabThumbs = nullptr;
    TDrawGrid* ThumbGrid = nullptr;
    TTabSheet* TabSearchResult = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TLabel* SearchTextLabel = nullptr;
    TSplitter* Splitter2 = nullptr;
    TListBox* SearchResultBox = nullptr;
    TSplitter* Splitter1 = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    TImage* Image1 = nullptr;
    TOpenDialog* Open1 = nullptr;
    TPopupMenu* Zoommenu = nullptr;

    TQRXDocument* FQRXDocument = nullptr;  // the document shown (not owned)
    TQRZoomState FZoomState = qrZoomOther;
    TPrinterOrientation FReportOrientation = poPortrait;
    int LastProgress = 0;
    int ThumbFontHeight = 0;
    int ThumbDrawHeight = 0;
    int ThumbDrawWidth = 0;
    int ThumbTopMargin = 0;
    int ThumbLeftMargin = 0;
    bool ShowThumbs = false;
    bool ShowSearch = false;
    UnicodeString FTitle;
    bool doneActivate = false;  // the first activation placed the window
    int FInitTop = 0;
    int FInitLeft = 0;
    bool reportFinished = false;
    int PageNumber = 1;

protected:
    // The document went: the window forgets it and keeps the page last drawn.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // The tool buttons by role, for what both preview windows do alike.
    TQRPreviewToolButtons toolButtons() const;
    // The document's page count (0 without a document).
    int pageCount() const;
    // Sets a status-bar panel's text.
    void setPanel(int index, const UnicodeString& text);
    // Takes a zoom the document should show at, unless it is 0 or less or not finite.
    void zoomTo(long double zoom);
    // Re-zooms by the zoom state after the window or the thumbnails changed.
    void applyZoomState();
    // Scrolls the page so that the vertical pixel position of a hit shows near the top.
    void scrollToHit(int ypos);
    // Shows a message naming the file that could not be opened.
    void reportUnreadable(const UnicodeString& fileName);

    bool movingThumbRow_ = false;
    bool zooming_ = false;
    // Page (0-based) and vertical position of each line of the search results.
    std::vector<std::pair<int, int>> hits_;
    // The zoom at which the text index of the last search was made.
    long double indexZoom_ = 100;
};

// The XML viewer's preview interface: each object makes a viewer window owned by the
// application, which outlives the object.
class TQRXMLStandardPreviewInterface : public TQRXMLPreviewInterface {
public:
    explicit TQRXMLStandardPreviewInterface(TComponent* Owner);
    ~TQRXMLStandardPreviewInterface() override;
    // Shows the window.
    void Show() override;
    // Shows the window modally.
    void ShowModal() override;
    // The window's page image.
    TImage* GetImageControl() override;
    // Attaches the document to the window.
    void SetDocument(TQRXDocument* aDoc) override;
    // Tells the window of a delivered page.
    void newpage(int pnum) override;
    // Tells the window the document is complete.
    void ReportCompleted(int pnum) override;
    // The window (nullptr once it closed).
    TQRXStandardViewer* Viewer() const;

protected:
    // The window went (the user closed it): the object forgets it.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TQRXStandardViewer* FStandPrev = nullptr;
};

// The class reference of TQRXMLStandardPreviewInterface.
TQRXMLPreviewInterfaceClass QRXMLStandardPreviewInterfaceClass();
