/*
 * Paints a data set's records as grid rows and keeps the user's picked rows as bookmarks. No
 * record text is held here: drawing a cell or clicking one moves the data set's own cursor to the
 * record, and drawing then puts it back. Column, option and data source changes end in
 * LayoutChanged, which turns the column list and the record count into grid sizes. Picks belong to
 * one data source and are dropped when it is replaced or freed.
 */
#include "report/controls/DBGrids.h"

#include "platform/graphics/Canvas.h"

#include <algorithm>

// -- TColumnTitle --------------------------------------------------------------------------------

TColumnTitle::TColumnTitle() : FFont(new TFont) {}

TColumnTitle::~TColumnTitle()
{
    delete FFont;
}

// -- TColumn -------------------------------------------------------------------------------------

TColumn::TColumn(TDBGrid* Grid) : FGrid(Grid), FFont(new TFont), FTitle(new TColumnTitle)
{
    // Font and colours are copied once, so a later change to the grid's own does not reach an
    // existing column.
    FFont->Assign(Grid->Font());
    FTitle->Font()->Assign(Grid->Font());
    FColor = Grid->Color();
    FTitle->SetColor(Grid->FixedColor());
}

TColumn::~TColumn()
{
    delete FTitle;
    delete FFont;
}

void TColumn::SetFieldName(const UnicodeString& Value)
{
    FFieldName = Value;
    FGrid->Invalidate();
}

void TColumn::SetWidth(int Value)
{
    // A negative width is stored as 0, so -5 gives a column of no width.
    FWidth = std::max(0, Value);
    FGrid->LayoutChanged();
}

void TColumn::SetColor(TColor Value)
{
    FColor = Value;
    FGrid->Invalidate();
}

void TColumn::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    FGrid->Invalidate();
}

// -- TDBGridColumns ------------------------------------------------------------------------------

TDBGridColumns::~TDBGridColumns()
{
    // Unlike Clear, this asks for no new layout, because it runs from the grid's own destructor.
    for (TColumn* column : FItems)
        delete column;
}

TColumn* TDBGridColumns::Add()
{
    // The column must be in the list before LayoutChanged, which sizes the grid from that list.
    FItems.push_back(new TColumn(FGrid));
    FGrid->LayoutChanged();
    return FItems.back();
}

void TDBGridColumns::Clear()
{
    for (TColumn* column : FItems)
        delete column;
    // The list is emptied before LayoutChanged, which would otherwise read widths through deleted
    // columns.
    FItems.clear();
    FGrid->LayoutChanged();
}

// -- TBookmarkList -------------------------------------------------------------------------------

TDataSet* TBookmarkList::dataSet() const
{
    TDataSet* data = FGrid->DataSet();
    // A closed data set counts as none, so callers need only a null test.
    return data && data->Active() ? data : nullptr;
}

int TBookmarkList::indexOf(const QVariant& Bookmark) const
{
    TDataSet* data = dataSet();
    if (!data || !Bookmark.isValid())
        return -1;
    // Bookmarks are matched by the data set's own comparison, not as plain values.
    for (size_t i = 0; i < FList.size(); ++i)
        if (data->CompareBookmarks(FList[i], Bookmark) == 0)
            return int(i);
    return -1;
}

bool TBookmarkList::CurrentRowSelected() const
{
    TDataSet* data = dataSet();
    // An empty data set has no current record, whatever its cursor says.
    return data && data->RecordCount() > 0 && indexOf(data->GetBookmark()) >= 0;
}

void TBookmarkList::SetCurrentRowSelected(bool Value)
{
    TDataSet* data = dataSet();
    if (!data || data->RecordCount() == 0)
        return;
    const QVariant mark = data->GetBookmark();
    const int index = indexOf(mark);
    // Adding only when absent keeps the list free of duplicates, so one removal is enough to drop
    // a pick.
    if (Value && index < 0)
        FList.push_back(mark);
    else if (!Value && index >= 0)
        FList.erase(FList.begin() + index);
    FGrid->Invalidate();
}

bool TBookmarkList::Refresh()
{
    TDataSet* data = FGrid->DataSet();
    const size_t before = FList.size();
    // With no data set behind the grid, no bookmark can be valid and the whole list goes.
    FList.erase(std::remove_if(FList.begin(), FList.end(),
                               [data](const QVariant& mark) { return !data || !data->BookmarkValid(mark); }),
                FList.end());
    if (FList.size() != before)
        FGrid->Invalidate();
    return FList.size() != before;
}

void TBookmarkList::Clear()
{
    FList.clear();
    FGrid->Invalidate();
}

// -- TDBGrid -------------------------------------------------------------------------------------

TDBGrid::TDBGrid(TComponent* owner) : TCustomGrid(owner)
{
    // Both lists must exist before SetOptions, which calls LayoutChanged and so reads the columns.
    FColumns = new TDBGridColumns(this);
    FSelectedRows = new TBookmarkList(this);
    SetFixedCols(0);
    SetOptions({dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                dgConfirmDelete, dgCancelOnExit});
    LayoutChanged();
}

TDBGrid::~TDBGrid()
{
    delete FSelectedRows;
    delete FColumns;
}

void TDBGrid::SetDataSource(TDataSource* Value)
{
    if (SetReference(FDataSource, Value)) {
        FSelectedRows->Clear();
        LayoutChanged();
    }
}

void TDBGrid::SetOptions(TDBGridOptions Value)
{
    // Stored first, because LayoutChanged works out the title row from FOptions.
    FOptions = Value;
    TGridOptions lines{goFixedVertLine, goFixedHorzLine};
    if (Value.Contains(dgColLines))
        lines << goVertLine;
    if (Value.Contains(dgRowLines))
        lines << goHorzLine;
    if (Value.Contains(dgRowSelect))
        lines << goRowSelect;
    TCustomGrid::SetOptions(lines);
    LayoutChanged();
}

void TDBGrid::LayoutChanged()
{
    SetColCount(std::max(1, FColumns->Count()));
    for (int c = 0; c < FColumns->Count(); ++c)
        SetColWidths(c, FColumns->Items(c)->Width());
    TDataSet* data = DataSet();
    const int records = data && data->Active() ? data->RecordCount() : 0;
    // The title row's height is read before the row count changes and written back afterwards, so
    // it survives a new layout. With titles, 5 records give 6 rows and no records give 2.
    const int titleHeight = BaseRowCount() > 0 && FixedRows() > 0 ? RowHeights(0) : DefaultRowHeight();
    // A grid keeps one row below the titles even with no record, as an empty line.
    SetBaseRowCount(titleRows() + std::max(1, records));
    SetFixedRows(titleRows());
    if (titleRows() > 0)
        SetRowHeights(0, titleHeight);
    Invalidate();
}

bool TDBGrid::moveToRow(int row) const
{
    TDataSet* data = DataSet();
    const int record = row - titleRows();
    if (!data || !data->Active() || record < 0 || record >= data->RecordCount())
        return false;
    // The record is reached by stepping from the first: with titles, grid row 3 is record 2 and
    // takes two Next calls. The title row gives -1 and was refused above, before the cursor moved.
    data->First();
    for (int i = 0; i < record; ++i)
        data->Next();
    return true;
}

void TDBGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    TCanvas* canvas = Canvas();
    // Covers the single column the grid keeps when no columns are defined.
    if (col >= FColumns->Count()) {
        canvas->FillRect(rect);
        return;
    }
    const TColumn* column = FColumns->Items(col);
    UnicodeString text;
    TAlignment alignment = column->Alignment();
    if (row < titleRows()) {
        canvas->Font()->Assign(column->Title()->Font());
        canvas->Brush()->SetColor(column->Title()->Color());
        text = column->TitleText();
        alignment = column->Title()->Alignment();
    } else {
        canvas->Font()->Assign(column->Font());
        canvas->Brush()->SetColor(column->Color());
        TDataSet* data = DataSet();
        const QVariant mark = data ? data->GetBookmark() : QVariant();
        // Painting walks the records; a data set that cannot come back to its record keeps it,
        // and its rows stay blank.
        if (mark.isValid() && moveToRow(row)) {
            // CurrentRowSelected asks about the cursor's record, so it is valid for this row only
            // after moveToRow.
            if (FSelectedRows->CurrentRowSelected() || (state.Contains(gdSelected) && !state.Contains(gdFocused))) {
                canvas->Brush()->SetColor(clHighlight);
                canvas->Font()->SetColor(clHighlightText);
            }
            if (TField* field = data->FindField(column->FieldName()))
                text = field->DisplayText();
            // Drawing leaves the user's record where it was.
            data->GotoBookmark(mark);
        }
    }
    canvas->FillRect(rect);
    // The clear brush lets the text go over the filled background; solid is restored below for the
    // next fill.
    canvas->Brush()->SetStyle(bsClear);
    const int textWidth = canvas->TextWidth(text);
    int x = rect.Left + 2;
    // In a cell from 0 to 64 with text 20 wide, x is 42 right-aligned, 22 centred and 2
    // left-aligned.
    if (alignment == taRightJustify)
        x = rect.Right - 2 - textWidth;
    else if (alignment == taCenter)
        x = rect.Left + (rect.Right - rect.Left - textWidth) / 2;
    canvas->TextRect(rect, x, rect.Top + 2, text);
    canvas->Brush()->SetStyle(bsSolid);
}

bool TDBGrid::SelectCell(int col, int row)
{
    (void)col;
    // The result is ignored: on a title or blank row the cursor stays put, yet the cell may still
    // be selected.
    moveToRow(row);
    Invalidate();
    return true;
}

void TDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomGrid::MouseDown(button, shift, x, y);
    if (button != mbLeft || !shift.Contains(ssCtrl) || !FOptions.Contains(dgMultiSelect))
        return;
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    // The toggle acts on the cursor's record, so it happens only if the clicked row really shows
    // one.
    if (moveToRow(row))
        FSelectedRows->SetCurrentRowSelected(!FSelectedRows->CurrentRowSelected());
}

void TDBGrid::Notification(TComponent* component, TOperation operation)
{
    TCustomGrid::Notification(component, operation);
    if (operation == opRemove && component == FDataSource) {
        // Cleared before LayoutChanged, which would otherwise reach the data set through the
        // departing source.
        FDataSource = nullptr;
        FSelectedRows->Clear();
        LayoutChanged();
    }
}
