/*
 * Lays out, paints and drives a scrolling grid of cells, with a text editor that sits over the
 * current cell. Positions come from the column and row sizes together with topLeft_, the first
 * scrolling cell shown; painting, hit testing, the scroll bars and the editor's place derive from
 * them. Keys and mouse presses become a target cell that passes through moveCurrent, which may be
 * refused by SelectCell and otherwise updates current_ and anchor_, scrolls and re-places the
 * editor. The editor's text belongs to inplace_, which can differ from current_ while a move is
 * under way, so hiding the editor writes back to the right cell. The derived grids turn the
 * drawing, selection and text hooks into events, and the string grid adds storage for the texts.
 */
#include "Grids.h"

#include "Application.h"
#include "InplaceEdit.h"
#include "ScrollBox.h"
#include "VirtualKeys.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <algorithm>

// Keys and input-method text of the grid's window: the grid's KeyDown and KeyPress run first,
// and characters they let through while the editor shows are typed into the editor.
class GridWidget : public QObject {
public:
    // As a child of the grid's widget the filter is destroyed with that widget, so nothing else
    // has to delete it.
    explicit GridWidget(TCustomGrid* grid) : QObject(grid->Widget()), grid_(grid) { grid->Widget()->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* e = static_cast<QKeyEvent*>(event);
            int key = e->key();
            QString text = e->text();
            GuardedCall([&] {
                // Read before the handlers run, because the key itself may open the editor;
                // deliverTyped needs to know whether it was open beforehand.
                const bool shown = grid_->editorShown();
                grid_->WidgetKey(e, &key, &text);
                grid_->deliverTyped(text, shown);
            });
            // Every key press ends here, handled or not, so the widget's own key handling does not
            // run a second time after the grid's.
            return true;
        }
        if (event->type() == QEvent::InputMethod) {
            auto* e = static_cast<QInputMethodEvent*>(event);
            QString commit = e->commitString();
            if (!commit.isEmpty()) {
                GuardedCall([&] {
                    const bool shown = grid_->editorShown();
                    // Text from an input method first announces itself as the process key.
                    WORD key = VK_PROCESSKEY;
                    // KeyDown has no case for this key, so it moves nothing in the grid; it gives
                    // handlers the same notice before the text as an ordinary key does.
                    grid_->KeyDown(key, {});
                    commit = grid_->WidgetInputMethod(commit);
                    grid_->deliverTyped(commit, shown);
                });
            }
            e->accept();
            return true;
        }
        return false;
    }

private:
    TCustomGrid* grid_;
};

namespace {

// The function keys have consecutive virtual key codes, so F2 follows F1.
constexpr WORD keyF2 = VK_F1 + 1;

// The lower bound wins if the bounds cross. The callers keep at least one scrolling cell, so for
// them lo never exceeds hi.
int clampTo(int v, int lo, int hi)
{
    return std::max(lo, std::min(v, hi));
}

} // namespace

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner)
{
    // Both directions need their cells before anything asks for the layout. Until the loop below
    // has made both bars, updateScrollBars returns at once and ClientWidth and ClientHeight
    // subtract nothing.
    cols_.Resize(DefaultLineCount, defaultColWidth_);
    rows_.Resize(DefaultLineCount, defaultRowHeight_);
    options_ = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 320, 120);
    new GridWidget(this);
    for (QScrollBar** bar : {&horzBar_, &vertBar_}) {
        const bool vertical = bar == &vertBar_;
        *bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, Widget());
        (*bar)->setFocusPolicy(Qt::NoFocus);
        (*bar)->hide();
        // Bar values are column or row indexes, so they go straight to SetLeftCol or SetTopRow.
        // Only changes made through the bar arrive here, as updateScrollBars blocks the signals
        // while it writes the values.
        QObject::connect(*bar, &QAbstractSlider::valueChanged, *bar, [this, vertical](int value) {
            GuardedCall([&] { vertical ? SetTopRow(value) : SetLeftCol(value); });
        });
    }
    updateScrollBars();
}

TCustomGrid::~TCustomGrid()
{
    // The pointer is cleared after the delete because the grid's methods take a null editor_ to
    // mean that there is no editor.
    delete editor_;
    editor_ = nullptr;
}

// ---- layout

void TCustomGrid::SetColCount(int count)
{
    // Keeps at least one column, and at least one that scrolls. With 3 fixed columns a count of 2
    // lowers fixedCols_ to 1, and the current, anchor and first shown columns are all clamped to
    // column 1, the only one left to scroll.
    count = std::max(count, 1);
    if (count <= fixedCols_)
        fixedCols_ = count - 1;
    cols_.Resize(count, defaultColWidth_);
    current_.X = clampTo(current_.X, fixedCols_, count - 1);
    anchor_.X = clampTo(anchor_.X, fixedCols_, count - 1);
    topLeft_.X = clampTo(topLeft_.X, fixedCols_, count - 1);
    updateScrollBars();
    Invalidate();
}

void TCustomGrid::SetBaseRowCount(int count)
{
    count = std::max(count, 1);
    if (count <= fixedRows_)
        fixedRows_ = count - 1;
    rows_.Resize(count, defaultRowHeight_);
    current_.Y = clampTo(current_.Y, fixedRows_, count - 1);
    anchor_.Y = clampTo(anchor_.Y, fixedRows_, count - 1);
    topLeft_.Y = clampTo(topLeft_.Y, fixedRows_, count - 1);
    // Must come before maxTopRow is asked: with fewer rows a bar may disappear, which enlarges the
    // client area that maxTopRow measures against.
    updateScrollBars();
    // Fewer rows leave no empty space below the last one while earlier rows are scrolled away.
    if (topLeft_.Y > maxTopRow())
        setTopLeft(topLeft_.X, maxTopRow());
    Invalidate();
}

void TCustomGrid::SetFixedCols(int count)
{
    // ColCount is at least 1, so the upper bound is never negative and one column is always left
    // to scroll.
    fixedCols_ = clampTo(count, 0, ColCount() - 1);
    resetToFirstCell();
}

void TCustomGrid::SetFixedRows(int count)
{
    fixedRows_ = clampTo(count, 0, BaseRowCount() - 1);
    resetToFirstCell();
}

void TCustomGrid::resetToFirstCell()
{
    // A new count of fixed cells starts again at the first scrolling cell, as a fresh grid does.
    topLeft_ = {fixedCols_, fixedRows_};
    current_ = topLeft_;
    anchor_ = topLeft_;
    updateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int width)
{
    defaultColWidth_ = std::max(width, 0);
    // Overwrites widths that were set for single columns as well.
    cols_.Fill(defaultColWidth_);
    updateScrollBars();
    ColWidthsChanged();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int height)
{
    defaultRowHeight_ = std::max(height, 0);
    rows_.Fill(defaultRowHeight_);
    updateScrollBars();
    RowHeightsChanged();
    Invalidate();
}

int TCustomGrid::ColWidths(int col) const
{
    // Reading outside the grid gives the default width, whereas SetColWidths throws for the same
    // index.
    return col >= 0 && col < ColCount() ? cols_.Size(col) : defaultColWidth_;
}

void TCustomGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= ColCount())
        throw EInvalidOperation(QStringLiteral("Grid index out of range"));
    cols_.Set(col, std::max(width, 0));
    updateScrollBars();
    ColWidthsChanged();
    Invalidate();
}

int TCustomGrid::RowHeights(int row) const
{
    return row >= 0 && row < BaseRowCount() ? rows_.Size(row) : defaultRowHeight_;
}

void TCustomGrid::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= BaseRowCount())
        throw EInvalidOperation(QStringLiteral("Grid index out of range"));
    rows_.Set(row, std::max(height, 0));
    updateScrollBars();
    RowHeightsChanged();
    Invalidate();
}

void TCustomGrid::SetRowHeightsFrom(int first, int count, int height)
{
    // Compares count with the rows left after first instead of adding the two, which could
    // overflow. With 10 rows, first 8 and count 3 fail because 3 is more than 2; a first past the
    // end leaves a negative remainder, which fails for any count.
    if (first < 0 || count < 0 || count > BaseRowCount() - first)
        throw EInvalidOperation(QStringLiteral("Grid index out of range"));
    rows_.SetRun(first, count, std::max(height, 0));
    // Once for the whole run, which is what makes this cheaper than calling SetRowHeights for each
    // row.
    updateScrollBars();
    RowHeightsChanged();
    Invalidate();
}

void TCustomGrid::SetGridLineWidth(int width)
{
    gridLineWidth_ = std::max(width, 0);
    updateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor color)
{
    fixedColor_ = color;
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions options)
{
    options_ = options;
    // An open editor cannot outlive goEditing; HideEditor writes its text back before it goes.
    if (!options_.Contains(goEditing) && editorMode_)
        HideEditor();
    // The line options decide whether room is kept between cells, so changing them changes the
    // total size the bars are measured by.
    updateScrollBars();
    Invalidate();
}

int TCustomGrid::colLineWidth() const
{
    // Either option gives every column the line, fixed and scrolling alike, so a single width
    // serves the whole layout.
    return options_.Contains(goVertLine) || options_.Contains(goFixedVertLine) ? gridLineWidth_ : 0;
}

int TCustomGrid::rowLineWidth() const
{
    return options_.Contains(goHorzLine) || options_.Contains(goFixedHorzLine) ? gridLineWidth_ : 0;
}

GridLayout TCustomGrid::colLayout() const
{
    // Made afresh for each question, so it follows the latest scroll position and bars. It holds a
    // reference to cols_, not a copy, and must not be kept beyond the grid.
    return {cols_, fixedCols_, topLeft_.X, colLineWidth(), ClientWidth()};
}

GridLayout TCustomGrid::rowLayout() const
{
    return {rows_, fixedRows_, topLeft_.Y, rowLineWidth(), ClientHeight()};
}

int TCustomGrid::colLeft(int col) const
{
    return colLayout().Start(col);
}

int TCustomGrid::rowTop(int row) const
{
    return rowLayout().Start(row);
}

int TCustomGrid::VisibleColCount() const
{
    return colLayout().WholeCount();
}

int TCustomGrid::VisibleRowCount() const
{
    return rowLayout().WholeCount();
}

TRect TCustomGrid::CellRect(int col, int row) const
{
    const int x = colLeft(col);
    const int y = rowTop(row);
    // A cell that is out of range or scrolled away has no position in one direction, and then the
    // whole rectangle is empty; callers test its width for that.
    if (x < 0 || y < 0)
        return {};
    // The line after the cell is not included. With columns 50 wide and a line of 1, column 1
    // covers x from 51 up to 101, and its line is drawn at 101.
    return Rect(x, y, x + cols_.Size(col), y + rows_.Size(row));
}

TRect TCustomGrid::BoxRect(int left, int top, int right, int bottom) const
{
    // The swap comes before the limits, so a right of -1 with a left of 0 becomes the range -1 to
    // 0 and ends up as column 0, not as an empty box. Callers that pass a count minus one have to
    // rule out a count of zero themselves.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, ColCount() - 1);
    bottom = std::min(bottom, BaseRowCount() - 1);
    int x0 = -1, x1 = -1, y0 = -1, y1 = -1;
    for (int c = left; c <= right; ++c) {
        const int x = colLeft(c);
        // Cells scrolled away between the fixed ones and the first one shown are passed over, so
        // the box reaches from the first showing cell to the last showing one.
        if (x < 0)
            continue;
        if (x0 < 0)
            x0 = x;
        x1 = x + cols_.Size(c);
    }
    for (int r = top; r <= bottom; ++r) {
        const int y = rowTop(r);
        if (y < 0)
            continue;
        if (y0 < 0)
            y0 = y;
        y1 = y + rows_.Size(r);
    }
    if (x0 < 0 || y0 < 0)
        return {};
    return Rect(x0, y0, x1, y1);
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    const TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

// Finds column and row independently, so one can be -1 while the other is valid.
TGridCoord TCustomGrid::MouseCoord(int x, int y) const
{
    TGridCoord result{-1, -1};
    const int lw = colLineWidth();
    for (int c = 0; c < ColCount(); ++c) {
        const int left = colLeft(c);
        // The line after a cell counts as part of it, so a press on a line still hits something. A
        // column starting at 51 and 50 wide with a line of 1 takes x from 51 to 101.
        if (left >= 0 && x >= left && x < left + cols_.Size(c) + lw) {
            result.X = c;
            break;
        }
    }
    const int lh = rowLineWidth();
    for (int r = 0; r < BaseRowCount(); ++r) {
        const int top = rowTop(r);
        if (top >= 0 && y >= top && y < top + rows_.Size(r) + lh) {
            result.Y = r;
            break;
        }
    }
    return result;
}

void TCustomGrid::InvalidateCell(int col, int row)
{
    // A window that does not show ignores updates: filling a hidden grid need not place its cells.
    if (!Widget()->isVisible())
        return;
    const TRect r = CellRect(col, row);
    if (r.Width() > 0 && r.Height() > 0)
        Widget()->update(r.Left, r.Top, r.Width(), r.Height());
}

void TCustomGrid::InvalidateRowCells(int row, int count)
{
    // Tested here as well, so that a hidden grid skips the whole loop and not just each cell's
    // update.
    if (!Widget()->isVisible())
        return;
    for (int col = 0; col < count; ++col)
        InvalidateCell(col, row);
}

// ---- current cell, selection, scrolling

TGridRect TCustomGrid::Selection() const
{
    // With row selection the columns of anchor_ and current_ do not matter: the range covers all
    // the scrolling columns of the rows between them.
    if (options_.Contains(goRowSelect))
        return {fixedCols_, std::min(anchor_.Y, current_.Y), ColCount() - 1, std::max(anchor_.Y, current_.Y)};
    // The anchor may lie on any side of the current cell, so the corners are sorted. An anchor at
    // column 3, row 5 and a current cell at column 1, row 2 give columns 1 to 3 and rows 2 to 5.
    return {std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y), std::max(anchor_.X, current_.X),
            std::max(anchor_.Y, current_.Y)};
}

void TCustomGrid::SetSelection(const TGridRect& selection)
{
    // Left and Top become the anchor, Right and Bottom the current cell. Unlike moveCurrent this
    // neither asks SelectCell nor scrolls, and the limits start at 0, so fixed cells are accepted.
    const TGridCoord anchor{clampTo(selection.Left, 0, ColCount() - 1), clampTo(selection.Top, 0, BaseRowCount() - 1)};
    const TGridCoord current{clampTo(selection.Right, 0, ColCount() - 1), clampTo(selection.Bottom, 0, BaseRowCount() - 1)};
    if (anchor == anchor_ && current == current_)
        return;
    anchor_ = anchor;
    current_ = current;
    Invalidate();
}

void TCustomGrid::FocusCell(int col, int row, bool moveAnchor)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= BaseRowCount())
        throw EInvalidOperation(QStringLiteral("Grid index out of range"));
    moveCurrent(col, row, moveAnchor);
}

void TCustomGrid::moveCurrent(int col, int row, bool moveAnchor)
{
    // The hook is asked before anything changes, so a refused move leaves the selection, scroll
    // position and editor as they were.
    if (!SelectCell(col, row))
        return;
    current_ = {col, row};
    // current_ has already moved, but hideEdit writes the text to inplace_, which is still the
    // cell that was being edited.
    if (!options_.Contains(goAlwaysShowEditor) && editorMode_)
        HideEditor();
    // Without range selection the anchor always follows, which keeps the selection to one cell.
    if (moveAnchor || !options_.Contains(goRangeSelect))
        anchor_ = current_;
    // Has to precede updateEdit, which places the editor by the cell's rectangle; that is empty
    // while the cell is scrolled out of view.
    scrollIntoView(col, row);
    Invalidate();
    // Editor mode is still on here only with goAlwaysShowEditor; the editor then changes over to
    // the new cell.
    if (editorMode_)
        updateEdit();
    // The cell that takes the next key stays in view in a scroll box around the grid too.
    if (Widget()->hasFocus() || (editor_ && editor_->Widget()->hasFocus()))
        ScrollFocusInView(this);
}

void TCustomGrid::scrollIntoView(int col, int row)
{
    // Both directions are worked out first and applied together, so a diagonal move scrolls once
    // and sends one TopLeftChanged.
    int left = topLeft_.X;
    int top = topLeft_.Y;
    // Scroll on until the cell ends inside the client area (or is the first one shown).
    if (col >= fixedCols_)
        left = col < left ? col : colLayout().FirstShowingWhole(left, col);
    // A fixed row always shows and needs no scrolling. Going up, the row becomes the first one
    // shown; going down, the grid scrolls as little as possible. With one fixed row, rows 20 high,
    // a line of 1 and a client height of 100, going from top row 1 to row 6 makes row 4 the first,
    // since rows 4 to 6 end at 83 and rows 3 to 6 would end at 104.
    if (row >= fixedRows_)
        top = row < top ? row : rowLayout().FirstShowingWhole(top, row);
    setTopLeft(left, top);
}

void TCustomGrid::setTopLeft(int col, int row)
{
    col = clampTo(col, fixedCols_, ColCount() - 1);
    row = clampTo(row, fixedRows_, BaseRowCount() - 1);
    // Nothing is repainted or announced unless the position really changes.
    if (col == topLeft_.X && row == topLeft_.Y)
        return;
    topLeft_ = {col, row};
    updateScrollBars();
    Invalidate();
    if (editor_ && editor_->Visible() && editorMode_) {
        // current_ keeps its place in the grid while the view moves, so the editor has to follow
        // it; an empty rectangle means that the cell has left the view.
        const TRect r = CellRect(current_.X, current_.Y);
        if (r.Width() > 0)
            editor_->Move(r);
        else
            editor_->Hide();
    }
    TopLeftChanged();
}

void TCustomGrid::SetTopRow(int row)
{
    setTopLeft(topLeft_.X, row);
}

void TCustomGrid::SetLeftCol(int col)
{
    setTopLeft(col, topLeft_.Y);
}

void TCustomGrid::MoveRow(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= BaseRowCount() || toIndex >= BaseRowCount())
        throw EInvalidOperation(QStringLiteral("Grid index out of range"));
    if (fromIndex == toIndex)
        return;
    // The size travels with the row before the hook runs, so RowMoved sees the new heights.
    // current_ and anchor_ keep their indexes.
    rows_.Move(fromIndex, toIndex);
    RowMoved(fromIndex, toIndex);
    Invalidate();
}

void TCustomGrid::MoveColumn(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= ColCount() || toIndex >= ColCount())
        throw EInvalidOperation(QStringLiteral("Grid index out of range"));
    if (fromIndex == toIndex)
        return;
    cols_.Move(fromIndex, toIndex);
    ColumnMoved(fromIndex, toIndex);
    Invalidate();
}

// ---- hooks

void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}

bool TCustomGrid::SelectCell(int, int)
{
    return true;
}

bool TCustomGrid::CanEditShow()
{
    // Includes editorMode_, so that must be set before this is asked. Fixed cells are never
    // edited, and row selection rules out the editor altogether.
    return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && editorMode_ && current_.X >= fixedCols_ &&
           current_.Y >= fixedRows_;
}

TInplaceEdit* TCustomGrid::CreateEditor()
{
    return new TInplaceEdit(this);
}

UnicodeString TCustomGrid::GetEditText(int, int)
{
    return {};
}

void TCustomGrid::SetEditText(int, int, const UnicodeString&) {}

void TCustomGrid::ColWidthsChanged()
{
    // Changing any column's width can shift the current cell, so a visible editor is placed again.
    if (editor_ && editor_->Visible())
        editor_->Move(CellRect(current_.X, current_.Y));
}

void TCustomGrid::RowHeightsChanged()
{
    if (editor_ && editor_->Visible())
        editor_->Move(CellRect(current_.X, current_.Y));
}

void TCustomGrid::TopLeftChanged()
{
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TCustomGrid::RowMoved(int, int) {}

void TCustomGrid::ColumnMoved(int, int) {}

// ---- the editor

void TCustomGrid::SetEditorMode(bool on)
{
    if (!on) {
        HideEditor();
        return;
    }
    ShowEditor();
    // Opened on purpose, the editor starts without a selection, so typing adds to the text.
    // KeyPress selects everything instead when a typed character opens it.
    if (editor_ && editor_->Visible())
        editor_->Deselect();
}

void TCustomGrid::ShowEditor()
{
    // Set first because CanEditShow tests it. It records that editing is wanted and stays on even
    // if no editor may show for the current cell; editorShown tells whether one does.
    editorMode_ = true;
    updateEdit();
}

void TCustomGrid::HideEditor()
{
    editorMode_ = false;
    hideEdit();
}

void TCustomGrid::updateEdit()
{
    if (!CanEditShow())
        return;
    // The editor is made on first need and then reused. If it is already visible on the current
    // cell, neither branch runs and its text is kept; only its place is refreshed.
    if (!editor_) {
        editor_ = CreateEditor();
        editor_->SetParent(this);
        updateEditorContents();
    } else if (inplace_ != current_ || !editor_->Visible()) {
        // Writes the text back to the cell the editor is leaving, before updateEditorContents
        // replaces that text.
        hideEdit();
        updateEditorContents();
    }
    // Asked again because writing back and fetching text call hooks, whose handlers may have
    // changed the options, the mode or the current cell.
    if (editor_ && CanEditShow())
        editor_->Move(CellRect(current_.X, current_.Y));
}

void TCustomGrid::updateEditorContents()
{
    // Remembers which cell the text belongs to; hideEdit relies on this instead of current_, which
    // may have moved on by then.
    inplace_ = current_;
    editor_->SetText(GetEditText(current_.X, current_.Y));
}

void TCustomGrid::hideEdit()
{
    if (!editor_)
        return;
    const TGridCoord cell = inplace_;
    // Cleared before SetEditText runs, so a handler that hides the editor again finds no cell and
    // the text is not written twice.
    inplace_ = {-1, -1};
    // Noted before the handler and the hiding below can take the focus away.
    const bool hadFocus = editor_->Widget()->hasFocus();
    if (cell.X >= 0 && cell.Y >= 0 && editor_->Visible())
        SetEditText(cell.X, cell.Y, editor_->Text());
    // The grid takes the focus while the editor still shows, so that the keyboard stays with the
    // grid when the editor disappears.
    if (hadFocus && Widget()->isVisible())
        Widget()->setFocus(Qt::OtherFocusReason);
    editor_->Hide();
    Invalidate();
}

bool TCustomGrid::editorShown() const
{
    return editor_ && editor_->Visible();
}

void TCustomGrid::deliverTyped(const QString& text, bool editorWasShown)
{
    QString typed;
    for (QChar c : text) {
        // Drops control characters such as Enter, Tab and Backspace, as well as Delete (0x7F),
        // which arrive as text along with their keys.
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            typed += c;
    }
    if (typed.isEmpty() || !editorMode_)
        return;
    // A key that opened the editor places it once more, so the editor takes the cell's text as
    // the key left it (emptied when typing replaces the cell).
    if (!editorWasShown)
        updateEdit();
    if (editor_ && editor_->Visible())
        editor_->InsertTyped(typed);
}

// ---- painting

void TCustomGrid::Paint()
{
    TCanvas* canvas = Canvas();
    // The editor having the focus counts as the grid having it, so the current cell keeps its
    // focused state during editing.
    const bool focused = Widget()->hasFocus() || (editor_ && editor_->Widget()->hasFocus());
    const bool editorShown = editor_ && editor_->Visible();
    const TGridRect sel = Selection();
    std::vector<int> rows, cols;
    // Fixed rows come first, then those from topLeft_ until the first one without a position, so
    // the drawing work depends on what shows and not on the size of the grid.
    for (int r = 0; r < fixedRows_; ++r)
        rows.push_back(r);
    for (int r = topLeft_.Y; r < BaseRowCount() && rowTop(r) >= 0; ++r)
        rows.push_back(r);
    for (int c = 0; c < fixedCols_; ++c)
        cols.push_back(c);
    for (int c = topLeft_.X; c < ColCount() && colLeft(c) >= 0; ++c)
        cols.push_back(c);
    for (int r : rows) {
        for (int c : cols) {
            // The editor covers this cell.
            if (editorShown && c == current_.X && r == current_.Y)
                continue;
            TGridDrawState state;
            // A fixed cell is never marked as selected, even when a selection set through
            // SetSelection includes it.
            const bool fixed = c < fixedCols_ || r < fixedRows_;
            if (fixed)
                state << gdFixed;
            else if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom)
                state << gdSelected;
            if (focused && c == current_.X && r == current_.Y)
                state << gdFocused;
            // Font and brush are set again for every cell, as the previous DrawCell may have
            // changed them.
            canvas->SetFont(Font());
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(fixed ? fixedColor_ : Color());
            // A selected row is highlighted before its cells draw on it.
            if (options_.Contains(goRowSelect) && state.Contains(gdSelected)) {
                canvas->Brush()->SetColor(clHighlight);
                canvas->Font()->SetColor(clHighlightText);
                canvas->FillRect(CellRect(c, r));
            }
            DrawCell(c, r, CellRect(c, r), state);
        }
    }
    // Drawn last, so that a cell that paints beyond its rectangle does not cover the lines.
    paintLines();
}

void TCustomGrid::SetScrollBars(TScrollStyle scrollBars)
{
    scrollBars_ = scrollBars;
    updateScrollBars();
    Invalidate();
}

int TCustomGrid::ClientWidth() const
{
    // Asks isHidden, not isVisible: in a window that is not shown yet no bar is visible, but one
    // that is not hidden will still take up room.
    const bool shown = vertBar_ && !vertBar_->isHidden();
    return std::max(0, Width() - (shown ? vertBar_->width() : 0));
}

int TCustomGrid::ClientHeight() const
{
    const bool shown = horzBar_ && !horzBar_->isHidden();
    return std::max(0, Height() - (shown ? horzBar_->height() : 0));
}

void TCustomGrid::Resize()
{
    // Done before the inherited Resize, so that it runs with the bars and client size already up
    // to date.
    updateScrollBars();
    TCustomControl::Resize();
}

int TCustomGrid::maxTopRow() const
{
    // The smallest top row that still shows the last row whole. Ten rows 20 high with a line of 1,
    // none fixed, in a client height of 100 give row 6: rows 6 to 9 need 83, while rows 5 to 9
    // would need 104.
    return rowLayout().FirstShowingWhole(fixedRows_, BaseRowCount() - 1);
}

int TCustomGrid::maxLeftCol() const
{
    return colLayout().FirstShowingWhole(fixedCols_, ColCount() - 1);
}

void TCustomGrid::updateScrollBars()
{
    if (!horzBar_ || !vertBar_)
        return;
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vertBar_);
    // The line after the last row needs no room, so it is taken off the total.
    const long long rowsHeight = rows_.Span(0, BaseRowCount(), rowLineWidth()) - rowLineWidth();
    const long long colsWidth = cols_.Span(0, ColCount(), colLineWidth()) - colLineWidth();
    const bool mayVert = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const bool mayHorz = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    // A bar that shows narrows the other direction, which may call for the other bar too.
    bool vert = mayVert && rowsHeight > Height();
    const bool horz = mayHorz && colsWidth > Width() - (vert ? extent : 0);
    // With a height of 100, a bar 16 thick and rows of 90 in total, the vertical bar is not needed
    // at first, but a horizontal one leaves only 84 and calls for it. The horizontal bar is
    // already on then, so no third check is needed.
    if (horz && !vert)
        vert = mayVert && rowsHeight > Height() - extent;
    // Visibility and geometry are settled before the ranges, because maxTopRow and VisibleRowCount
    // measure the client area, which depends on which bars show and how thick they are.
    vertBar_->setHidden(!vert);
    horzBar_->setHidden(!horz);
    vertBar_->setGeometry(Width() - extent, 0, extent, std::max(0, Height() - (horz ? extent : 0)));
    horzBar_->setGeometry(0, Height() - extent, std::max(0, Width() - (vert ? extent : 0)), extent);
    const bool tracking = options_.Contains(goThumbTracking);
    // Setting a range or value would otherwise report a change, scroll the grid and come back into
    // this method.
    const QSignalBlocker vertBlocker(vertBar_);
    const QSignalBlocker horzBlocker(horzBar_);
    vertBar_->setTracking(tracking);
    // The range runs over row indexes, from the first scrolling row to the last useful top row, so
    // the bar's value is the top row itself.
    vertBar_->setRange(fixedRows_, maxTopRow());
    vertBar_->setPageStep(VisibleRowCount());
    vertBar_->setValue(topLeft_.Y);
    horzBar_->setTracking(tracking);
    horzBar_->setRange(fixedCols_, maxLeftCol());
    horzBar_->setPageStep(VisibleColCount());
    horzBar_->setValue(topLeft_.X);
}

void TCustomGrid::paintLines()
{
    const int lw = colLineWidth();
    const int lh = rowLineWidth();
    if (lw <= 0 && lh <= 0)
        return;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clSilver);
    // Limits the lines to the part that holds cells, so they do not run on into the empty area
    // after the last row or column.
    const TRect all = BoxRect(0, 0, ColCount() - 1, BaseRowCount() - 1);
    for (int c = 0; c < ColCount() && lw > 0; ++c) {
        const int x = colLeft(c);
        if (x >= 0)
            canvas->FillRect(Rect(x + cols_.Size(c), 0, x + cols_.Size(c) + lw, all.Bottom + lh));
    }
    for (int r = 0; r < BaseRowCount() && lh > 0; ++r) {
        const int y = rowTop(r);
        if (y >= 0)
            canvas->FillRect(Rect(0, y + rows_.Size(r), all.Right + lw, y + rows_.Size(r) + lh));
    }
}

// ---- keys, mouse, wheel

void TCustomGrid::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // A handler that sets the key to 0 has used it up, and the grid then does nothing with it.
    if (key == 0)
        return;
    int c = current_.X;
    int r = current_.Y;
    const bool ctrl = shift.Contains(ssCtrl);
    switch (key) {
    case VK_UP: --r; break;
    case VK_DOWN: ++r; break;
    case VK_LEFT: --c; break;
    case VK_RIGHT: ++c; break;
    // Pages by the rows that show whole, at least one. Overshooting is fine because the target is
    // clamped below: from row 95 of 100, a page of 10 gives 105, which becomes 99.
    case VK_PRIOR: r -= VisibleRowCount(); break;
    case VK_NEXT: r += VisibleRowCount(); break;
    case VK_HOME:
        if (ctrl)
            r = fixedRows_;
        c = fixedCols_;
        break;
    case VK_END:
        if (ctrl)
            r = BaseRowCount() - 1;
        c = ColCount() - 1;
        break;
    case VK_TAB:
        if (!options_.Contains(goTabs))
            return;
        // Tab goes through the scrolling cells line by line and wraps round. With 4 columns and 5
        // rows, one of each fixed, Tab at column 3, row 4 leads to column 1, row 1, and Shift+Tab
        // leads back.
        if (shift.Contains(ssShift)) {
            if (--c < fixedCols_) {
                c = ColCount() - 1;
                if (--r < fixedRows_)
                    r = BaseRowCount() - 1;
            }
        } else if (++c >= ColCount()) {
            c = fixedCols_;
            if (++r >= BaseRowCount())
                r = fixedRows_;
        }
        break;
    case keyF2:
        SetEditorMode(true);
        return;
    case VK_ESCAPE:
        if (editorMode_ && editor_ && editor_->Visible())
            editor_->Reset();
        return;
    default:
        return;
    }
    // Keeps the target among the scrolling cells, so FocusCell cannot throw for a key.
    c = clampTo(c, fixedCols_, ColCount() - 1);
    r = clampTo(r, fixedRows_, BaseRowCount() - 1);
    // Shift keeps the anchor in place and so extends the selection, except with Tab, where Shift
    // only reverses the direction.
    if (c != current_.X || r != current_.Y)
        FocusCell(c, r, !(shift.Contains(ssShift) && key != VK_TAB));
}

void TCustomGrid::KeyPress(char16_t& key)
{
    TCustomControl::KeyPress(key);
    if (key == u'\r' && !options_.Contains(goAlwaysShowEditor)) {
        SetEditorMode(!editorMode_);
        // The key is used up, so Enter toggles the editor and nothing more.
        key = 0;
        return;
    }
    // A printable character opens the editor with its text selected, ready to be replaced. The
    // character itself is not entered here; deliverTyped does that once the key handlers are
    // through.
    if (key >= 0x20 && key != 0x7F && options_.Contains(goEditing) && !editorMode_) {
        ShowEditor();
        if (editor_ && editor_->Visible())
            editor_->SelectAll();
    }
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        if (CanFocus() && Widget()->isVisible() && !Widget()->hasFocus())
            Widget()->setFocus(Qt::MouseFocusReason);
        const TGridCoord cell = MouseCoord(x, y);
        const TRect fixedArea = BoxRect(0, 0, fixedCols_ - 1, fixedRows_ - 1);
        bool sizing = false;
        // Columns are sized by their right edges inside the fixed rows. The count is tested
        // because BoxRect would otherwise return row 0 when there are no fixed rows.
        if (options_.Contains(goColSizing) && fixedRows_ > 0 && y < fixedArea.Bottom) {
            for (int c = 0; c < ColCount(); ++c) {
                const int left = colLeft(c);
                const int edge = left + cols_.Size(c);
                if (left >= 0 && std::abs(x - edge) <= 2) {
                    // The search goes on after a match, so the last edge within 2 pixels wins.
                    // This lets a column of width 0 be pulled open again: with edges at 100 and,
                    // after a line of 1, at 101, a press at 100 takes the second column.
                    sizingCol_ = c;
                    sizingOrigin_ = left;
                    sizing = true;
                }
            }
        } else if (options_.Contains(goRowSizing) && fixedCols_ > 0 && x < fixedArea.Right) {
            for (int r = 0; r < BaseRowCount(); ++r) {
                const int top = rowTop(r);
                const int edge = top + rows_.Size(r);
                if (top >= 0 && std::abs(y - edge) <= 2) {
                    sizingRow_ = r;
                    sizingOrigin_ = top;
                    sizing = true;
                }
            }
        }
        // MouseCoord gives -1 for a press outside the cells, which is below any fixed count and so
        // is ruled out here too.
        if (!sizing && cell.X >= fixedCols_ && cell.Y >= fixedRows_) {
            if (shift.Contains(ssDouble)) {
                // The second press of a double click keeps the cell; it opens the editor when allowed.
                if (options_.Contains(goEditing))
                    SetEditorMode(true);
            } else {
                // A plain press starts a new selection; with Shift and range selection the anchor
                // stays and the range reaches to the pressed cell.
                FocusCell(cell.X, cell.Y, !(shift.Contains(ssShift) && options_.Contains(goRangeSelect)));
                selectingRange_ = options_.Contains(goRangeSelect);
            }
        }
    }
    // The inherited handling comes last, so it runs after the current cell has moved.
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y)
{
    if (sizingCol_ >= 0) {
        // The width is the distance from the column's left edge, never below 0: with the edge at
        // 51 and the pointer at 120 it becomes 69. The scroll bars and ColWidthsChanged wait for
        // MouseUp.
        cols_.Set(sizingCol_, std::max(x - sizingOrigin_, 0));
        Invalidate();
    } else if (sizingRow_ >= 0) {
        rows_.Set(sizingRow_, std::max(y - sizingOrigin_, 0));
        Invalidate();
    } else if (selectingRange_) {
        const TGridCoord cell = MouseCoord(x, y);
        // Movement within the current cell is ignored, so SelectCell is not asked again for each
        // pixel. The anchor stays where the press put it.
        if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && (cell.X != current_.X || cell.Y != current_.Y))
            moveCurrent(cell.X, cell.Y, false);
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (sizingCol_ >= 0) {
        // An index of -1 means that no column is being sized.
        sizingCol_ = -1;
        updateScrollBars();
        ColWidthsChanged();
    } else if (sizingRow_ >= 0) {
        sizingRow_ = -1;
        updateScrollBars();
        RowHeightsChanged();
    }
    selectingRange_ = false;
    TCustomControl::MouseUp(button, shift, x, y);
}

bool TCustomGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheelDown(shift, mousePos))
        return true;
    // The wheel moves the current row, and the view follows only as needed. It counts as handled
    // even on the last row.
    if (current_.Y < BaseRowCount() - 1)
        SetRow(current_.Y + 1);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheelUp(shift, mousePos))
        return true;
    // Stops at the first scrolling row, so the wheel never enters the fixed ones.
    if (current_.Y > fixedRows_)
        SetRow(current_.Y - 1);
    return true;
}

// ---- TDrawGrid

TDrawGrid::TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}

void TDrawGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

bool TDrawGrid::SelectCell(int col, int row)
{
    // Without a handler every cell may be selected; a handler refuses by clearing the flag, and
    // moveCurrent then changes nothing.
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, can);
    return can;
}

UnicodeString TDrawGrid::GetEditText(int col, int row)
{
    UnicodeString value;
    if (OnGetEditText)
        OnGetEditText(this, col, row, value);
    return value;
}

void TDrawGrid::SetEditText(int col, int row, const UnicodeString& value)
{
    if (OnSetEditText)
        OnSetEditText(this, col, row, value);
}

void TDrawGrid::RowMoved(int fromIndex, int toIndex)
{
    if (OnRowMoved)
        OnRowMoved(this, fromIndex, toIndex);
}

void TDrawGrid::ColumnMoved(int fromIndex, int toIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
}

// ---- TStringGrid

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) {}

UnicodeString TStringGrid::Cells(int col, int row) const
{
    // Only texts that were set are stored. Looking up with find keeps reading an unset cell from
    // adding an entry.
    auto it = cells_.find({col, row});
    return it == cells_.end() ? UnicodeString() : it->second;
}

void TStringGrid::SetCells(int col, int row, const UnicodeString& text)
{
    // Indexes are not checked: a text outside the grid is stored too, and InvalidateCell finds no
    // rectangle to repaint for it.
    cells_[{col, row}] = text;
    InvalidateCell(col, row);
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    // A handler takes over the cell's drawing completely, including its background.
    if (OnDrawCell) {
        TDrawGrid::DrawCell(col, row, rect, state);
        return;
    }
    TCanvas* canvas = Canvas();
    // The focused cell keeps the ordinary colours so that it stands out in a selected range. With
    // row selection Paint has already set the highlight colours, so there it is highlighted as
    // well.
    if (state.Contains(gdSelected) && !state.Contains(gdFocused)) {
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
    }
    canvas->FillRect(rect);
    // The background is already filled, so the text is drawn without a brush of its own.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
    canvas->Brush()->SetStyle(bsSolid);
}

UnicodeString TStringGrid::GetEditText(int col, int row)
{
    UnicodeString value = Cells(col, row);
    // The handler receives the stored text and may replace what the editor will show.
    if (OnGetEditText)
        OnGetEditText(this, col, row, value);
    return value;
}

void TStringGrid::SetEditText(int col, int row, const UnicodeString& value)
{
    // The handler hears of the text first; the store follows, so the edited value replaces any
    // text the handler gave this cell.
    TDrawGrid::SetEditText(col, row, value);
    SetCells(col, row, value);
}
