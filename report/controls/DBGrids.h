// A grid that shows a data set's records, one row per record under a row of column titles, with
// columns that name their fields and carry their own width, font, colour and alignment, and a
// list of the rows the user picked, kept as bookmarks of the data set.
#pragma once

#include "report/expr/QRDataSet.h"

#include "platform/gui/Grids.h"

#include <vector>

class TDBGrid;

// What a data grid shows and allows.
enum TDBGridOption {
    dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
    dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};
using TDBGridOptions = SmallSet<TDBGridOption>;

// The title cell of a column.
class TColumnTitle : public TObject {
public:
    TColumnTitle();
    ~TColumnTitle() override;
    TColumnTitle(const TColumnTitle&) = delete;
    TColumnTitle& operator=(const TColumnTitle&) = delete;

    // The text over the column (an empty one shows the field name).
    UnicodeString Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& Value) { FCaption = Value; }
    // The title's font (owned).
    TFont* Font() const { return FFont; }
    // The title cell's background.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    // Where the caption sits in its cell.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }

private:
    UnicodeString FCaption;
    TFont* FFont;
    TColor FColor = clBtnFace;
    TAlignment FAlignment = taLeftJustify;
};

// One column of a data grid: the field it shows and how.
class TColumn : public TObject {
public:
    explicit TColumn(TDBGrid* Grid);
    ~TColumn() override;
    TColumn(const TColumn&) = delete;
    TColumn& operator=(const TColumn&) = delete;

    // The name of the field shown.
    UnicodeString FieldName() const { return FFieldName; }
    void SetFieldName(const UnicodeString& Value);
    // Width in pixels; the grid follows it.
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    // The cells' font (owned; a copy of the grid's at first).
    TFont* Font() const { return FFont; }
    // The cells' background.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // Where the values sit in their cells.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // The title cell (owned).
    TColumnTitle* Title() const { return FTitle; }
    // The title text shown: the caption, or the field name when it has none.
    UnicodeString TitleText() const { return FTitle->Caption().isEmpty() ? FFieldName : FTitle->Caption(); }

private:
    TDBGrid* FGrid;
    UnicodeString FFieldName;
    int FWidth = 64;
    TFont* FFont;
    TColor FColor = clWindow;
    TAlignment FAlignment = taLeftJustify;
    TColumnTitle* FTitle;
};

// The columns of a data grid, in order (owned by the grid).
class TDBGridColumns : public TObject {
public:
    explicit TDBGridColumns(TDBGrid* Grid) : FGrid(Grid) {}
    ~TDBGridColumns() override;
    TDBGridColumns(const TDBGridColumns&) = delete;
    TDBGridColumns& operator=(const TDBGridColumns&) = delete;

    // Number of columns.
    int Count() const { return int(FItems.size()); }
    // The column at an index, left to right.
    TColumn* Items(int Index) const { return FItems.at(size_t(Index)); }
    // Appends a column and lays the grid out again.
    TColumn* Add();
    // Removes every column.
    void Clear();

private:
    TDBGrid* FGrid;
    std::vector<TColumn*> FItems;
};

// The rows picked in a data grid, as bookmarks of its data set in the order they were picked.
class TBookmarkList : public TObject {
public:
    explicit TBookmarkList(TDBGrid* Grid) : FGrid(Grid) {}

    // Number of picked rows.
    int Count() const { return int(FList.size()); }
    // The bookmark of a picked row.
    QVariant Items(int Index) const { return FList.at(size_t(Index)); }
    // True when the data set's current record is one of the picked rows.
    bool CurrentRowSelected() const;
    // Picks (true) or drops the data set's current record.
    void SetCurrentRowSelected(bool Value);
    // Drops every bookmark whose record the data set no longer has; true when one went.
    bool Refresh();
    // Drops every pick.
    void Clear();

private:
    TDataSet* dataSet() const;
    int indexOf(const QVariant& Bookmark) const;

    TDBGrid* FGrid;
    std::vector<QVariant> FList;
};

// A grid over the data set of a data source: the title row (with dgTitles) and a row per record,
// a column per TColumn. Clicking a record makes it the data set's current one; with dgMultiSelect
// a Ctrl-click picks or drops it.
class TDBGrid : public TCustomGrid {
public:
    explicit TDBGrid(TComponent* owner);
    ~TDBGrid() override;

    // The data source whose data set the grid shows (not owned; forgotten when it goes).
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    // The data set behind the data source, or nullptr.
    TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    // The columns (owned).
    TDBGridColumns* Columns() const { return FColumns; }
    // The grid's own options; they also switch the drawn lines on and off.
    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions Value);
    // The picked rows (owned).
    TBookmarkList* SelectedRows() const { return FSelectedRows; }
    // Takes up changes in the columns or in the number of records.
    void LayoutChanged();

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    int titleRows() const { return FOptions.Contains(dgTitles) ? 1 : 0; }
    // Moves the data set to the record shown in a grid row; false when the row shows none.
    bool moveToRow(int row) const;

    TDataSource* FDataSource = nullptr;
    TDBGridColumns* FColumns;
    TBookmarkList* FSelectedRows;
    TDBGridOptions FOptions;
};
