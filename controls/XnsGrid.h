// The item table of the page: a string grid that keeps its texts in its own cell store, draws
// every cell itself with per-cell attributes, and edits cells in place with line breaks.
#pragma once

#include "TextFit.h"

#include "platform/graphics/Graphic.h"
#include "platform/gui/Grids.h"
#include "platform/gui/StdCtrls.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

// A 16-bit truth value: true only as -1 (all bits set).
using VARIANT_BOOL = std::int16_t;

// Horizontal placement of a cell's text, and whether it wraps.
enum StrPosX { spLeft, spCenter, spRight, spLeftWrap, spRightWrap, spCenterWrap };
// Vertical placement of a cell's text.
enum StrPosY { spTop, spMiddle, spBottom };
// What a wheel notch moves when nobody else takes it: the current row or the top row.
enum TWheelType { whBorland, whNormal };

// Attributes of one cell.
struct XnsGridCellAttr {
    int Row = 0;
    int Col = 0;
    TColor BackColor = 0;
    int FontNumber = 0;  // 0 the grid's Font, 1..4 CustomFont1..4
    StrPosX PosX = spLeft;
    StrPosY PosY = spTop;
    bool CellMerge = false;
    int cmLeft = 0, cmRight = 0, cmTop = 0, cmBottom = 0;
    bool ImgView = false;
    int ImgID = 0;
};

// Attributes of one column.
struct XnsGridColumnAttr {
    int Col = 0;
    bool Editable = true;
    int InputKind = 0;  // 2 and 3 take only digits, '-' and '.'
};

class XnsGrid;

using TSortEvent = std::function<void(TObject* Sender, int Row1, int Row2, int& iSort)>;
using TSortColumnEvent = std::function<void(TObject* Sender, long Col1, long Col2, int& iSort)>;
using TCellAttrEvent = std::function<void(TObject* Sender, int ARow, int ACol, TColor& BackColor, int& FontNumber, StrPosX& PosX,
                                          StrPosY& PosY, VARIANT_BOOL& CellMerge, int& cmLeft, int& cmRight, int& cmTop,
                                          int& cmBottom, VARIANT_BOOL& ImgView, int& ImgID)>;
using TDispCellStrEvent = std::function<void(TObject* Sender, int ARow, int ACol, UnicodeString& DispStr)>;
using TCellFitEvent = std::function<void(TObject* Sender, int ARow, int ACol, TTextFit& Fit)>;
using TDrawCellFuncEvent = std::function<void(TObject* Sender, int ACol, int ARow, TRect& ARect, TGridDrawState AState)>;
using TImageFreeEvent = std::function<void(TObject* Sender, int ImgID, bool& IsFree)>;
using TStartEditEvent = std::function<void(TObject* Sender, int ARow, int ACol, UnicodeString& EditStr, TImeMode& imode)>;
using TUserDrawCellFuncEvent =
    std::function<void(TObject* Sender, bool& DefaultDraw, int ACol, int ARow, TRect& ARect, TGridDrawState AState)>;
using TSwapRowEvent = std::function<void(TObject* Sender, int Row1, int Row2)>;
using TCellsChangedEvent = std::function<void(TObject* Sender, const TGridRect& Cells)>;

// The item grid.
class XnsGrid : public TStringGrid {
public:
    explicit XnsGrid(TComponent* owner);
    ~XnsGrid() override;

    // ---- cells
    // Stores a cell's text (column first); the store grows to hold the cell.
    void SetCellText(int ACol, int ARow, const UnicodeString& text);
    // The stored text (column first), "" when never set; a negative index reads "".
    UnicodeString GetCellText(int ACol, int ARow);
    // Stores the texts of a row's first cells in one step (one text a column, from column 0).
    void SetRowTexts(int ARow, const std::vector<UnicodeString>& texts);
    // SetCellText with the row first; true.
    bool SetCell(int ARow, int ACol, const UnicodeString& text);
    // Raises OnSetEditText, then stores the text (row first); true.
    bool SetCellTextNotify(int ARow, int ACol, const UnicodeString& text);
    // Empties every cell of the block through SetCellTextNotify.
    void ClearCells(const TGridRect& cells);
    // The stored record of a cell, created with the defaults when asked; nullptr otherwise.
    XnsGridCellAttr* FindCellAttr(int ARow, int ACol, bool create);
    // Fills a record with a cell's defaults.
    void InitCellAttr(int ARow, int ACol, XnsGridCellAttr& attr);
    // The stored record of a column, created when asked; nullptr otherwise.
    XnsGridColumnAttr* FindColumnAttr(int ACol, bool create);
    // The record that stands in for columns without one.
    XnsGridColumnAttr* GetDefaultColumnAttr(int ACol);
    // The scratch record, filled with the defaults of a cell without a stored record.
    XnsGridCellAttr* GetDefaultCellAttr(int ARow, int ACol);
    int GetRowCount() const { return TStringGrid::RowCount(); }
    // Empties the Ctrl+click row picks, then sets the row count.
    void SetRowCount(int count);
    int RowCount() const { return GetRowCount(); }

    // ---- row picks
    // True when the row lies in the selection's rows or was picked by Ctrl+click.
    bool IsRowMultiSelected(int ARow) const;
    bool HasMultiSelection() const { return !multiSelected_.empty(); }
    bool ClearMultiSelection();
    // The selection's rows and the picked rows.
    bool GetSelectedRows(std::set<int>& rows) const;
    bool AddMultiSelectedRow(int ARow);
    bool RemoveMultiSelectedRow(int ARow);

    // ---- editing and the clipboard
    // Starts editing the current cell when CanEdit and the column allow; ClearText empties it first.
    void StartEdit(bool ClearText);
    // Ends editing; OnAfterEdit may change the text, which is then stored.
    void EndEdit();
    // Display texts of the block: TAB between cells, LF between rows; true.
    bool CopyToClipboard(int Left, int Right, int Top, int Bottom);
    // The clipboard's lines and TAB-separated fields into the cells from (ARow, ACol), each line
    // then reported through OnCellsPasted, and the whole paste through OnPasteDone; true.
    bool PasteFromClipboard(int ARow, int ACol);
    // True while PasteFromClipboard reports its lines.
    bool Pasting() const { return pasting_; }
    // Copies the block, then empties the current selection and reports it through
    // OnCellsPasted; true.
    bool CutToClipboard(int Left, int Right, int Top, int Bottom);

    // ---- drawing helpers the owner uses
    // The text a cell shows (OnDispCellStr may replace the stored one).
    UnicodeString GetDispCellStr(int ARow, int ACol);
    // What a cell draws of its display text: OnCellFit's decision, or the display text as it
    // stands (not Fitted) without one.
    TTextFit GetCellFit(int ARow, int ACol);
    // Frames a cell or block in CellBorderColor; at the last row and column the line moves inside.
    void DrawCellBorder(const TGridRect& block, const TRect& rect);
    // Breaks a text by character into lines narrower than maxWidth in the canvas font.
    void WrapText(TStrings* lines, const UnicodeString& text, int maxWidth);
    // Cuts a text at line feeds (through the ANSI code page); true.
    bool SplitLines(const UnicodeString& text, TStrings* lines);

    // ---- properties
    bool EnableCtrlC = false;
    bool EnableCtrlV = false;
    bool CanEdit = false;
    TFont* CustomFont1() { return customFont(0); }
    TFont* CustomFont2() { return customFont(1); }
    TFont* CustomFont3() { return customFont(2); }
    TFont* CustomFont4() { return customFont(3); }
    void SetCustomFont1(const TFont* font) { setCustomFont(0, font); }
    void SetCustomFont2(const TFont* font) { setCustomFont(1, font); }
    void SetCustomFont3(const TFont* font) { setCustomFont(2, font); }
    void SetCustomFont4(const TFont* font) { setCustomFont(3, font); }
    TColor ActiveCellColor() const { return activeCellColor_; }
    void SetActiveCellColor(TColor color);
    TColor SelectCellColor() const { return selectCellColor_; }
    void SetSelectCellColor(TColor color);
    TColor EditBackColor = 0xFFFFFF;
    TColor DefaultCellBackColor() const { return defaultCellBackColor_; }
    void SetDefaultCellBackColor(TColor color);
    TColor CellBorderColor() const { return cellBorderColor_; }
    void SetCellBorderColor(TColor color);
    StrPosX DefaultCellX = spLeft;
    StrPosY DefaultCellY = spTop;
    bool MultiSelect = false;
    TWheelType WheelType() const { return wheelType_; }
    void SetWheelType(TWheelType type) { wheelType_ = type; }
    std::uint32_t LongMouseUpTime = 2000;
    TImeMode ImeMode = imDontCare;

    TSortEvent OnSort;
    TSortColumnEvent OnSortColumn;
    TCellAttrEvent OnCellAttr;
    TDispCellStrEvent OnDispCellStr;
    // Decides what a cell's display text draws; a fit it marks Fitted is drawn on one line as it
    // stands (a picture cell never asks).
    TCellFitEvent OnCellFit;
    TDrawCellFuncEvent OnAfterDrawCell;
    TNotifyEvent OnColWidthsChanged;
    TImageFreeEvent OnImageFree;
    TStartEditEvent OnStartEdit;
    TDispCellStrEvent OnAfterEdit;
    TUserDrawCellFuncEvent OnUserDrawCell;
    TSwapRowEvent OnSwapRow;
    // A paste or a cut has changed these cells (a paste reports one line at a time).
    TCellsChangedEvent OnCellsPasted;
    // A paste has ended: its first line went to the block's top row, its last to the bottom one.
    TCellsChangedEvent OnPasteDone;
    TMouseEvent OnLongMouseUp;

    // The millisecond tick count the long press is measured with (tests replace it).
    static std::function<std::uint32_t()> TickCount;

    // Removes the grid-line options after the form description was read.
    void Loaded() override;
    // Window set-up: the grid draws its own cell frames, so grid lines are removed from Options.
    void CreateParams();

protected:
    // Images cells show when ImgView is set, by ImgID (owned).
    std::map<int, std::unique_ptr<TGraphic>>& ImageMap() { return images_; }

    bool CanEditShow() override;
    TInplaceEdit* CreateEditor() override;
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoExit() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void SetEditText(int col, int row, const UnicodeString& value) override;
    void RowMoved(int fromIndex, int toIndex) override;
    void TopLeftChanged() override;
    void ColWidthsChanged() override;

    // Draws background, text or image and frame of a cell or merged block.
    void DrawCellContent(int ACol, int ARow, const TRect& ARect, TGridDrawState AState, XnsGridCellAttr& attr);
    // Fills the background in the cell's colour or the selection colour, with the half-white mark.
    void PaintSelection(XnsGridCellAttr& attr, const TGridRect& block, const TRect& rect, TGridDrawState AState);

private:
    TFont* customFont(int index);
    void setCustomFont(int index, const TFont* font);
    void growStore(int ACol, int ARow);
    const XnsGridColumnAttr& columnAttrOf(int ACol);
    TFont* fontFor(int fontNumber) const;
    bool wheelStep(bool down, TShiftState shift, TPoint mousePos);

    XnsGridCellAttr scratch_;
    XnsGridColumnAttr defaultColumn_;
    std::vector<std::unique_ptr<XnsGridCellAttr>> cellAttrs_;  // separately allocated: references survive appends
    std::set<int> multiSelected_;
    std::vector<std::unique_ptr<XnsGridColumnAttr>> columnAttrs_;
    std::map<int, std::unique_ptr<TGraphic>> images_;
    std::vector<std::vector<UnicodeString>> store_;
    TStringList lineBuffer_;
    std::unique_ptr<TFont> customFonts_[4];
    TColor activeCellColor_ = 0xFF0000;
    TColor selectCellColor_ = 0xFF0000;
    TColor defaultCellBackColor_ = 0xFFFFFF;
    TColor cellBorderColor_ = 0;
    TWheelType wheelType_ = whBorland;
    std::uint32_t lastPressTime_ = 0;
    bool destroying_ = false;
    bool pasting_ = false;
};
