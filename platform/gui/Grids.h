// Grids: a table of cells drawn through the canvas, with fixed rows and columns, a current cell,
// a selection rectangle, column and row sizing, scrolling by keys and wheel, and an in-place
// editor that the grid shows over the current cell.
#pragma once

#include "GridAxis.h"
#include "WinControl.h"

#include <map>
#include <vector>

class TInplaceEdit;
class GridWidget;
class QScrollBar;

// Which scroll bars a control may show.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Grid behaviours that Options switches on.
enum TGridOption {
    goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
    goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect,
    goAlwaysShowEditor, goThumbTracking
};
using TGridOptions = SmallSet<TGridOption>;

// What a cell is while it is drawn.
enum TGridDrawStateFlag { gdSelected, gdFocused, gdFixed };
using TGridDrawState = SmallSet<TGridDrawStateFlag>;

// A block of cells: first column, first row, last column, last row (all inclusive).
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// A cell: column X, row Y.
struct TGridCoord {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TSetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, const UnicodeString& Value)>;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, UnicodeString& Value)>;
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;

// The grid base: layout, current cell, selection, keys, mouse, wheel and the editor's life.
class TCustomGrid : public TCustomControl {
public:
    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;

    // The columns and rows of a new grid, and its column width, before a description sets them.
    static constexpr int DefaultLineCount = 5;
    static constexpr int InitialColWidth = 64;

    int ColCount() const { return cols_.Count(); }
    // Changes the number of columns (at least 1, and more than FixedCols).
    void SetColCount(int count);
    // The base row count; see RowCount in descendants.
    int BaseRowCount() const { return rows_.Count(); }
    // Changes the number of rows (at least 1, and more than FixedRows).
    void SetBaseRowCount(int count);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int count);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int count);
    int DefaultColWidth() const { return defaultColWidth_; }
    // Sets every column to this width.
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    // Sets every row to this height.
    void SetDefaultRowHeight(int height);
    int ColWidths(int col) const;
    // Sets one column's width; runs ColWidthsChanged.
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    // Sets one row's height; runs RowHeightsChanged.
    void SetRowHeights(int row, int height);
    // Sets `count` rows from `first` to one height, with one RowHeightsChanged for them all.
    void SetRowHeightsFrom(int first, int count, int height);
    // Width of the lines between cells while line options are on.
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int width);
    // Background of the fixed cells.
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor color);

    TGridOptions Options() const { return options_; }
    // Sets the options; removing goEditing closes the editor.
    void SetOptions(TGridOptions options);
    // With goTabs, Tab and Shift+Tab move between the cells instead of leaving the grid.
    bool WantTabs() const override { return options_.Contains(goTabs); }
    // The current cell.
    TRect FocusedPart() const override { return CellRect(current_.X, current_.Y); }
    // The scroll bars the grid may show (none until set); each shows while the rows (columns) do
    // not all fit, and moves TopRow (LeftCol). goThumbTracking scrolls while the thumb is dragged.
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle scrollBars);
    // The area left for cells beside the scroll bars shown.
    int ClientWidth() const override;
    int ClientHeight() const override;

    // Current column and row; setting them asks SelectCell first.
    int Col() const { return current_.X; }
    void SetCol(int col) { FocusCell(col, current_.Y, true); }
    int Row() const { return current_.Y; }
    void SetRow(int row) { FocusCell(current_.X, row, true); }
    // The selection: the block spanned by the anchor and the current cell.
    TGridRect Selection() const;
    // Makes Left/Top the anchor and Right/Bottom the current cell, without asking SelectCell.
    void SetSelection(const TGridRect& selection);
    // First scrolling row and column shown after the fixed ones.
    int TopRow() const { return topLeft_.Y; }
    void SetTopRow(int row);
    int LeftCol() const { return topLeft_.X; }
    void SetLeftCol(int col);
    // Number of scrolling rows and columns that fit wholly in the client area (at least 1).
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // Client rectangle of a cell; empty when the cell is scrolled out of view.
    TRect CellRect(int col, int row) const;
    // Client rectangle of the visible part of a block of cells.
    TRect BoxRect(int left, int top, int right, int bottom) const;
    // The cell under a client point; -1 for a coordinate outside every cell.
    void MouseToCell(int x, int y, int& col, int& row) const;
    TGridCoord MouseCoord(int x, int y) const;
    // Repaints one cell in the next cycle.
    void InvalidateCell(int col, int row);
    // Repaints the first `count` cells of a row in the next cycle.
    void InvalidateRowCells(int row, int count);
    void InvalidateGrid() { Invalidate(); }

    // True while the in-place editor is meant to show.
    bool EditorMode() const { return editorMode_; }
    // Shows (when goEditing allows it) or hides the editor; hiding stores its text first.
    void SetEditorMode(bool on);
    // The in-place editor, or nullptr until it is first needed.
    TInplaceEdit* InplaceEditor() const { return editor_; }

    TNotifyEvent OnTopLeftChanged;

protected:
    friend class TInplaceEdit;
    friend class GridWidget;

    // Draws one cell; the base draws nothing.
    virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
    // Asked before the current cell moves; false keeps it.
    virtual bool SelectCell(int col, int row);
    // Asked each time the editor is about to show or move.
    virtual bool CanEditShow();
    // Makes the in-place editor.
    virtual TInplaceEdit* CreateEditor();
    // The text the editor starts with.
    virtual UnicodeString GetEditText(int col, int row);
    // Takes the editor's text back into the cell.
    virtual void SetEditText(int col, int row, const UnicodeString& value);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void TopLeftChanged();
    // A row was moved from one index to another.
    virtual void RowMoved(int fromIndex, int toIndex);
    virtual void ColumnMoved(int fromIndex, int toIndex);
    // Moves a row (heights go with it) and runs RowMoved.
    void MoveRow(int fromIndex, int toIndex);
    // Moves a column (widths go with it) and runs ColumnMoved.
    void MoveColumn(int fromIndex, int toIndex);
    // Moves the current cell to (col, row) when SelectCell allows; keeps the anchor when moveAnchor is false.
    void FocusCell(int col, int row, bool moveAnchor);
    // Shows the editor over the current cell when CanEditShow agrees.
    void ShowEditor();
    // Stores the editor's text and hides it.
    void HideEditor();

    void Paint() override;
    void Resize() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;

private:
    void updateEdit();
    bool editorShown() const;
    void resetToFirstCell();
    void updateEditorContents();
    void hideEdit();
    void moveCurrent(int col, int row, bool moveAnchor);
    void scrollIntoView(int col, int row);
    void setTopLeft(int col, int row);
    int colLineWidth() const;
    int rowLineWidth() const;
    // Each direction as laid out now: sizes, fixed cells, first scrolling cell, lines, client room.
    GridLayout colLayout() const;
    GridLayout rowLayout() const;
    int colLeft(int col) const;   // -1 when scrolled out
    int rowTop(int row) const;
    void paintLines();
    // Shows or hides the scroll bars for the rows and columns and brings them to TopLeft.
    void updateScrollBars();
    // The largest TopRow (LeftCol) that still fills the client area.
    int maxTopRow() const;
    int maxLeftCol() const;
    // Typed characters that reach the grid while its editor shows go into the editor.
    void deliverTyped(const QString& text, bool editorWasShown);

    GridAxis cols_;
    GridAxis rows_;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = InitialColWidth;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    TColor fixedColor_ = clBtnFace;
    TGridOptions options_;
    TGridCoord current_{1, 1};
    TGridCoord anchor_{1, 1};
    TGridCoord topLeft_{1, 1};
    bool editorMode_ = false;
    TInplaceEdit* editor_ = nullptr;
    TGridCoord inplace_{-1, -1};  // the cell the editor was opened on
    bool selectingRange_ = false;
    int sizingCol_ = -1;          // column or row being resized by the mouse
    int sizingRow_ = -1;
    int sizingOrigin_ = 0;
    TScrollStyle scrollBars_ = ssNone;
    QScrollBar* horzBar_ = nullptr;
    QScrollBar* vertBar_ = nullptr;
};

// A grid whose cells the owner draws in OnDrawCell.
class TDrawGrid : public TCustomGrid {
public:
    explicit TDrawGrid(TComponent* owner);

    // Number of rows; rows added while the grid shows are painted and scrolled to at once.
    int RowCount() const { return BaseRowCount(); }
    void SetRowCount(int count) { SetBaseRowCount(count); }

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TSetEditEvent OnSetEditText;
    TGetEditEvent OnGetEditText;
    TMovedEvent OnRowMoved;
    TMovedEvent OnColumnMoved;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    UnicodeString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const UnicodeString& value) override;
    void RowMoved(int fromIndex, int toIndex) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
};

// A grid that holds a text per cell and draws it.
class TStringGrid : public TDrawGrid {
public:
    explicit TStringGrid(TComponent* owner);

    // The text of a cell ("" when never set).
    UnicodeString Cells(int col, int row) const;
    void SetCells(int col, int row, const UnicodeString& text);

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    UnicodeString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const UnicodeString& value) override;

private:
    std::map<std::pair<int, int>, UnicodeString> cells_;
};
