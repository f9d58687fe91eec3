// Report controls that exist only for web pages: they print nothing on paper or in the preview,
// and an HTML document export turns each into an element and the scripts that make it work.
// Controls name each other; every name is looked up among the children of the report's first
// band, on which a web page report is laid out.
#pragma once

#include "report/controls/QRLabel.h"

#include <memory>

class TQRCustomBand;

// CSS cursors (value names with "_" written "-").
enum TWebCursors {
    wc_default, wc_auto, wc_crosshair, wc_e_resize, wc_grab, wc_help, wc_move, wc_n_resize, wc_ne_resize,
    wc_nw_resize, wc_pointer, wc_progress, wc_s_resize, wc_se_resize, wc_sw_resize, wc_text, wc_w_resize, wc_wait,
    wc_not_allowed, wc_no_drop
};
// CSS border styles.
enum TQRWebBorderStyles {
    b_none, b_hidden, b_dotted, b_dashed, b_solid, b_double, b_groove, b_ridge, b_inset, b_outset, b_initial, b_inherit
};
// CSS border widths by name.
enum TQRWebBorderWidths { b_thin, b_medium, b_thick };
// What a web button does when clicked.
enum TQRButtonAction { baNull, baGet, baPost, baInWindow, baFirst, baPrev, baNext, baLast, baZoom, baScripted, baTestEcho };
// How a button is drawn (kept; the export does not read it).
enum TQRButtonDrawType { dtStandard, dtCanvas };
// A frame as a DIV or as an IFRAME.
enum TQRFrameMode { asNormal, subForm };
enum TQRWebMenuMode { mainMenu, subMenu };
// What a clock label shows.
enum TQRWebDataType { wShortDate, wLongDate, wFullDateTime, wTimehhmm, wTimehhmmss, wDay, wMonth, wLocale };
// Where a drop-down's content comes from.
enum TLoadContentMethod { lm_text, lm_get, lm_fromFile, lm_none };
// The form of a web check box.
enum TQRCheckBoxStyle { cbHtml, cbText, cbImage };
enum TSplitterDirection { UpDown, LeftRight };
enum TQRWebSplitterAction { marker, toSplitter, drag, click };
enum TQRWebSplitterInitState { isOpen, isClosed };

// The CSS names of the enumerations, in their order.
extern const char* const WCursorNames[20];
extern const char* const BStyleNames[12];
extern const char* const BWidthNames[3];

// True for "#" followed by six hexadecimal digits.
bool IsWebColor(const UnicodeString& Text);
// The colour of a web colour text ("#RRGGBB"), red in the low byte.
TColor WebColorToColor(const UnicodeString& Text);
// The report's first band, on which web controls find each other (nullptr without one).
TQRCustomBand* WebFirstBand(const TControl* Control);
// The child of the band named Name whose class name is exactly ClassName (any class when empty).
TControl* FindReportControlByName(const TQRCustomBand* Band, const UnicodeString& Name,
                                  const UnicodeString& ClassName = UnicodeString());
// The web button of that name (class TQRWebButton or TQRWebButtonOld).
TControl* FindWebButtonByName(const TQRCustomBand* Band, const UnicodeString& Name);
// The class name of a web control as pages and name checks use it (empty for other controls).
UnicodeString WebControlClassName(const TControl* Control);
// A list of names, split at "," when the text holds one, else at blanks.
QStringList SplitWebNames(const UnicodeString& Text);

// The border and cursor settings several web controls share.
struct TQRWebBorder {
    TWebCursors WebCursor = wc_default;
    TQRWebBorderStyles BorderStyle = b_none;
    TColor BorderColor = clBlack;
    TQRWebBorderWidths BorderWidth = b_thin;
    int BorderPixelWidth = 0;  // 1 or more overrides BorderWidth
};

// Hands a web control to an exporting HTML document filter; true when it did.
bool ExportWebControl(TQRPrintable* Control, int OfsX, int OfsY);
// The control's rectangle with its name, as the design surface shows controls without a face.
void PaintWebPlaceholder(TQRPrintable* Control);

// A label with a border, hover colour and cursor.
class TQRWebLabel : public TQRLabel {
public:
    explicit TQRWebLabel(TComponent* owner);
    ~TQRWebLabel() override;
    // The class name the page's elements and scripts use.
    virtual UnicodeString WebClassName() const { return QStringLiteral("TQRWebLabel"); }
    UnicodeString QRWebColor() const { return FQRWebColor; }
    // A web colour text; also sets Color. Other texts are ignored.
    void SetQRWebColor(const UnicodeString& Value);
    UnicodeString QRWebFlashColor() const { return FQRWebFlashColor; }
    // A web colour text; also sets FlashColor.
    void SetQRWebFlashColor(const UnicodeString& Value);
    // Line 0 names the style controller the label follows (owned).
    TStrings* WebStyle() const { return FWebStyle.get(); }
    void SetWebStyle(const TStrings* Value);
    // Script lines: a scripted button's click function, a drop list's entries (owned).
    TStrings* ClickScript() const { return FClickScript.get(); }
    void SetClickScript(const TStrings* Value);
    // Prints nothing; an HTML export gets the control.
    void Print(int OfsX, int OfsY) override;

    TColor FlashColor = 12632256;  // silver
    bool CaptionIsHtml = false;
    TQRWebBorder Border;
    bool RoundedCorners = false;
    bool UseShadow = false;
    int CornerRadius = 0;

protected:
    // The design face: background, border, caption.
    void Paint() override;

private:
    UnicodeString FQRWebColor = QStringLiteral("#FFFFFF");
    UnicodeString FQRWebFlashColor = QStringLiteral("#FFFFFF");
    std::unique_ptr<TStringList> FWebStyle;
    std::unique_ptr<TStringList> FClickScript;
};

// A list whose entries drop below it on click; the chosen entry becomes its text.
class TQRWebDropList : public TQRWebLabel {
public:
    explicit TQRWebDropList(TComponent* owner) : TQRWebLabel(owner) {}
    UnicodeString WebClassName() const override { return QStringLiteral("TQRWebDropList"); }
    // The entries (the click-script list).
    TStrings* Items() const { return ClickScript(); }
    void SetItems(const TStrings* Value) { SetClickScript(Value); }
    UnicodeString Text;                 // kept; not read
    TColor ContentFlashColor = clSilver;  // background of the entry under the mouse
};

// A label that shows the date or time, set by a script.
class TQRWebData : public TQRWebLabel {
public:
    explicit TQRWebData(TComponent* owner) : TQRWebLabel(owner) {}
    UnicodeString WebClassName() const override { return QStringLiteral("TQRWebData"); }
    TQRWebDataType DataType = wShortDate;
    int UpdateInterval = 0;  // seconds; above 0 the text is refreshed
};

class TQRReportFrame;

// A button that fetches, posts, pages, zooms or runs its own script.
class TQRWebButton : public TQRWebLabel {
public:
    explicit TQRWebButton(TComponent* owner);
    UnicodeString WebClassName() const override { return QStringLiteral("TQRWebButton"); }
    // The frame that shows what the button fetches (a TQRReportFrame of the band).
    UnicodeString DisplayControl() const { return FDisplayControl; }
    void SetDisplayControl(const UnicodeString& Value);
    // Labels for status messages and page numbers (TQRWebLabel).
    UnicodeString WebStatusLabel() const { return FWebStatusLabel; }
    void SetWebStatusLabel(const UnicodeString& Value);
    UnicodeString WebPageLabel() const { return FWebPageLabel; }
    void SetWebPageLabel(const UnicodeString& Value);
    // Inputs or drop lists whose values a post sends, separated by "," or blanks; a bad entry
    // shows a message and nothing is stored.
    UnicodeString WebInputName() const { return FWebInputName; }
    void SetWebInputName(const UnicodeString& Value);

    TQRButtonDrawType DrawType = dtStandard;  // kept; not read
    bool UseHTMLButton = false;
    UnicodeString URLUpImage;
    UnicodeString URLOverImage;
    UnicodeString WebStatusMessage;
    TQRButtonAction ButtonAction = baNull;
    UnicodeString Text;  // kept; not read
    UnicodeString RequestURL;
    int ReportWindowLeft = 100;
    int ReportWindowTop = 100;
    int ReportWindowWidth = 400;
    int ReportWindowHeight = 400;

protected:
    // Stores a reference when it names a control of the class on the band (or while loading).
    void setReference(UnicodeString& Field, const UnicodeString& Value, const UnicodeString& ClassName);

private:
    UnicodeString FDisplayControl, FWebStatusLabel, FWebPageLabel, FWebInputName;
};

// A menu: a button whose options drop below it (main menu) or open beside it (sub-menu).
class TQRWebMenu : public TQRWebButton {
public:
    explicit TQRWebMenu(TComponent* owner) : TQRWebButton(owner) {}
    UnicodeString WebClassName() const override { return QStringLiteral("TQRWebMenu"); }
    UnicodeString ParentMenu() const { return FParentMenu; }
    void SetParentMenu(const UnicodeString& Value) { setReference(FParentMenu, Value, QStringLiteral("TQRWebMenu")); }
    // Rebuilds the lists of options and sub-menus from the band.
    void Prepare() override;
    // "name," for every option and sub-menu; "name," for every sub-menu (built by Prepare).
    UnicodeString MenuOptions;
    UnicodeString SubMenus;

    TQRWebMenuMode MenuMode = mainMenu;
    bool InheritParentStyle = false;  // these four are kept; not read
    int ExpansionPercent = 0;
    bool DropOnRollover = false;
    bool ExpandOnClick = false;

private:
    UnicodeString FParentMenu;
};

// An entry of a menu.
class TQRWebMenuOption : public TQRWebButton {
public:
    explicit TQRWebMenuOption(TComponent* owner) : TQRWebButton(owner) {}
    UnicodeString WebClassName() const override { return QStringLiteral("TQRWebMenuOption"); }
    UnicodeString ParentMenu() const { return FParentMenu; }
    void SetParentMenu(const UnicodeString& Value) { setReference(FParentMenu, Value, QStringLiteral("TQRWebMenu")); }
    bool InheritParentStyle = false;  // kept; not read

private:
    UnicodeString FParentMenu;
};

// A header that opens a container below it and pushes what lies below down.
class TQRDropDown : public TQRWebLabel {
public:
    explicit TQRDropDown(TComponent* owner) : TQRWebLabel(owner) {}
    UnicodeString WebClassName() const override { return QStringLiteral("TQRDropDown"); }
    int DropHeight = 100;
    UnicodeString HTMLClosed;
    UnicodeString HTMLOpen;
    UnicodeString URLDropdownContent;
    bool DropScrolled = false;
    TLoadContentMethod DropDownLoadMethod = lm_text;
};
