// Web-only controls that write no element of their own, only scripts tying other controls
// together: a text finder, an index, a page extractor and selector, tabs and a cross-tab.
#pragma once

#include "report/controls/QRWebControls.h"

// Base of the script-only controls: prints nothing but hands itself to an HTML export, and
// shows its name in a rectangle while designed.
class TQRWebScriptControl : public TQRPrintable {
public:
    explicit TQRWebScriptControl(TComponent* owner) : TQRPrintable(owner) {}
    void Print(int OfsX, int OfsY) override;

protected:
    void Paint() override;
    // Stores a reference when it names a control of the class on the band (or while loading).
    void setReference(UnicodeString& Field, const UnicodeString& Value, const UnicodeString& ClassName);
    // The same for the web buttons (TQRWebButton or TQRWebButtonOld).
    void setButtonReference(UnicodeString& Field, const UnicodeString& Value);
};

// Finds text in a frame and highlights the hits.
class TQRWebFinder : public TQRWebScriptControl {
public:
    explicit TQRWebFinder(TComponent* owner) : TQRWebScriptControl(owner) {}
#define QR_WEB_REFERENCE(Prop, Class)                                                                 \
    UnicodeString Prop() const { return F##Prop; }                                                     \
    void Set##Prop(const UnicodeString& Value) { setReference(F##Prop, Value, QStringLiteral(Class)); }
#define QR_WEB_BUTTON_REFERENCE(Prop)                                 \
    UnicodeString Prop() const { return F##Prop; }                     \
    void Set##Prop(const UnicodeString& Value) { setButtonReference(F##Prop, Value); }
    QR_WEB_REFERENCE(TargetFrame, "TQRReportFrame")
    QR_WEB_BUTTON_REFERENCE(SearchButton)
    QR_WEB_BUTTON_REFERENCE(NextButton)
    QR_WEB_REFERENCE(SearchCaseCheck, "TQRWebCheckBox")
    QR_WEB_REFERENCE(SearchJumpCheck, "TQRWebCheckBox")
    QR_WEB_REFERENCE(SearchWordCheck, "TQRWebCheckBox")
    QR_WEB_REFERENCE(SearchInput, "TQRWebInput")
    QR_WEB_REFERENCE(SearchLabel, "TQRWebLabel")
    TQRCheckBoxStyle CheckBoxStyle = cbHtml;
    UnicodeString NoTextErrorMsg;

private:
    UnicodeString FTargetFrame, FSearchButton, FNextButton, FSearchCaseCheck, FSearchJumpCheck, FSearchWordCheck,
        FSearchInput, FSearchLabel;
};

// Lists the texts of one control of a fetched report, sorted, in a frame; a click scrolls to one.
class TQRWebIndex : public TQRWebScriptControl {
public:
    explicit TQRWebIndex(TComponent* owner) : TQRWebScriptControl(owner) {}
    QR_WEB_REFERENCE(ContentFrame, "TQRReportFrame")
    QR_WEB_REFERENCE(IndexFrame, "TQRReportFrame")
    QR_WEB_REFERENCE(IndexButton, "TQRWebButton")
    UnicodeString IndexControl;  // the control whose texts are indexed (not checked)

private:
    UnicodeString FContentFrame, FIndexFrame, FIndexButton;
};

// Copies one page of a fetched report into another frame.
class TQRWebPageExtractor : public TQRWebScriptControl {
public:
    explicit TQRWebPageExtractor(TComponent* owner) : TQRWebScriptControl(owner) {}
    QR_WEB_REFERENCE(ContentFrame, "TQRReportFrame")
    QR_WEB_REFERENCE(DisplayFrame, "TQRReportFrame")
    QR_WEB_REFERENCE(SelectButton, "TQRWebButton")
    QR_WEB_REFERENCE(PageInput, "TQRWebInput")
    QR_WEB_REFERENCE(PageLabel, "TQRWebLabel")

private:
    UnicodeString FContentFrame, FDisplayFrame, FSelectButton, FPageInput, FPageLabel;
};

// A cross-tab table over the texts of a fetched report.
class TQRWebCrossTab : public TQRWebScriptControl {
public:
    explicit TQRWebCrossTab(TComponent* owner) : TQRWebScriptControl(owner) {}
    QR_WEB_REFERENCE(DataFieldInput, "TQRWebDropList")
    QR_WEB_REFERENCE(ContentFrame, "TQRReportFrame")
    QR_WEB_REFERENCE(DisplayFrame, "TQRReportFrame")
    QR_WEB_REFERENCE(XTabButton, "TQRWebButton")
    UnicodeString RowField;
    UnicodeString ColumnField;
    UnicodeString DataVariable;
    UnicodeString DisplayTablename = QStringLiteral("table1");
    UnicodeString XTabTitle;
    bool DoRowTotals = false;
    bool DoColumnTotals = false;
    bool UseDataVarInput = false;
    TColor BorderColor = clBlack;
    TColor HeadingColor = clBlue;
    TColor HeadingBackground = 15780518;  // sky blue
    TColor CellColor = clBlack;           // kept; not read
    TColor CellBackground = clWhite;      // kept; not read
    int BorderWidth = 1;
    int FontSize = 10;
    int RowHeight = 20;
    int Padding = 5;
    int TableOffsetX = 50;
    int TableOffsetY = 50;

private:
    UnicodeString FDataFieldInput, FContentFrame, FDisplayFrame, FXTabButton;
};

// Goes to the page typed into an input.
class TQRWebPageSelect : public TQRWebScriptControl {
public:
    explicit TQRWebPageSelect(TComponent* owner) : TQRWebScriptControl(owner) {}
    QR_WEB_REFERENCE(TargetFrame, "TQRReportFrame")
    QR_WEB_BUTTON_REFERENCE(PageButton)
    QR_WEB_REFERENCE(PageInput, "TQRWebInput")
    QR_WEB_REFERENCE(WebPageLabel, "TQRWebLabel")

private:
    UnicodeString FTargetFrame, FPageButton, FPageInput, FWebPageLabel;
};
#undef QR_WEB_REFERENCE
#undef QR_WEB_BUTTON_REFERENCE

// Makes a row of web buttons behave as tabs: one selected at a time.
class TQRWebTabs : public TQRWebScriptControl {
public:
    explicit TQRWebTabs(TComponent* owner) : TQRWebScriptControl(owner) {}
    UnicodeString SelectedColor() const { return FSelectedColor; }
    // Web colour texts only.
    void SetSelectedColor(const UnicodeString& Value);
    UnicodeString SelectedFontColor() const { return FSelectedFontColor; }
    void SetSelectedFontColor(const UnicodeString& Value);
    // Web button names separated by "," or blanks; a bad entry shows a message and nothing is stored.
    UnicodeString TabButtons() const { return FTabButtons; }
    void SetTabButtons(const UnicodeString& Value);
    int InitialTab = 0;

private:
    UnicodeString FSelectedColor = QStringLiteral("#808080");
    UnicodeString FSelectedFontColor = QStringLiteral("#808080");
    UnicodeString FTabButtons;
};

// One look for many web labels: the labels whose WebStyle names the controller follow it.
class TStyleController : public TComponent {
public:
    explicit TStyleController(TComponent* owner);
    ~TStyleController() override;
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    UnicodeString QRWebColor() const { return FQRWebColor; }
    // Web colour texts only; also set Color or FlashColor.
    void SetQRWebColor(const UnicodeString& Value);
    UnicodeString QRWebFlashColor() const { return FQRWebFlashColor; }
    void SetQRWebFlashColor(const UnicodeString& Value);
    TFont* Font() const { return FFont.get(); }
    // Copies the font, then restyles.
    void SetFont(const TFont* Value);
    // Every plain setting: set it through Set, which restyles the labels.
    struct Settings {
        TWebCursors WebCursor = wc_default;
        TQRWebBorderStyles BorderStyle = b_none;
        TColor BorderColor = clBlack;
        TColor FlashColor = clSilver;
        TQRWebBorderWidths BorderWidth = b_thin;
        int BorderPixelWidth = 0;
        TTextLayout VerticalAlignment = tlTop;
        bool RoundedCorners = false;
        bool UseShadow = false;
        int CornerRadius = 0;
        TAlignment Alignment = taLeftJustify;
    };
    const Settings& Values() const { return FValues; }
    void Set(const Settings& Value);
    // Applies the controller to the labels of the first band of the report on its form.
    void SetLabelProps();

private:
    TColor FColor = clWhite;
    UnicodeString FQRWebColor = QStringLiteral("#0C0C0C");
    UnicodeString FQRWebFlashColor = QStringLiteral("#0C0C0C");
    std::unique_ptr<TFont> FFont;
    Settings FValues;
};
