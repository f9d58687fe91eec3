/*
 * Extends the string grid with its own text store, attribute records for cells and columns, extra
 * picked rows, in-place editing and tab-separated clipboard exchange. Text from the editor, from
 * ClearCells and from a paste is reported to OnSetEditText before it is stored. An edit runs from
 * StartEdit or a double click through CanEditShow, which fills the editor, to EndEdit, which takes
 * the text back and offers it to OnAfterEdit. Moving to another cell or leaving the grid ends the
 * edit. The selected rows are the base selection joined with multiSelected_.
 */
#include "XnsGrid.h"

#include "InplaceEditEX.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/VirtualKeys.h"
#include "platform/rtl/CodePage.h"

#include <QWidget>

#include <algorithm>
#include <chrono>

// Milliseconds of a steady clock cut to 32 bits, so the count wraps after about 49.7 days. It is
// meant for differences, not as a time of day.
std::function<std::uint32_t()> XnsGrid::TickCount = [] {
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
};

XnsGrid::XnsGrid(TComponent* owner) : TStringGrid(owner)
{
    CreateParams();
}

XnsGrid::~XnsGrid()
{
    // Set before the editor loses its focus: DoExit and EndEdit return at once when they see it,
    // so no edit handler of the owner is called from a grid being torn down.
    destroying_ = true;
    // The editor goes first, while the grid can still answer for its focus.
    if (TInplaceEdit* editor = InplaceEditor())
        editor->Widget()->clearFocus();
    for (auto& font : customFonts_)
        font.reset();
    lineBuffer_.Clear();
}

void XnsGrid::CreateParams()
{
    TGridOptions o = Options();
    o >> goFixedVertLine >> goFixedHorzLine >> goVertLine >> goHorzLine;
    SetOptions(o);
}

void XnsGrid::Loaded()
{
    // Loading may set the options anew, so the grid lines are taken out a second time afterwards.
    TStringGrid::Loaded();
    CreateParams();
}

// ---- cell store

void XnsGrid::growStore(int ACol, int ARow)
{
    // Rows grow one by one and never shrink here, so their lengths can differ. In an empty store,
    // asking for column 3 of row 5 makes six rows, of which row 5 has four cells and the others
    // none. Callers must rule out negative indexes first, since the casts to size_t would turn
    // them into huge sizes.
    if (store_.size() <= size_t(ARow))
        store_.resize(size_t(ARow) + 1);
    auto& row = store_[size_t(ARow)];
    if (row.size() <= size_t(ACol))
        row.resize(size_t(ACol) + 1);
}

void XnsGrid::SetCellText(int ACol, int ARow, const UnicodeString& text)
{
    if (ACol < 0 || ARow < 0)
        return;
    growStore(ACol, ARow);
    store_[size_t(ARow)][size_t(ACol)] = text;
    InvalidateCell(ACol, ARow);
}

// Replaces the first cells of the row and leaves those beyond the end of the list as they are;
// OnSetEditText is not called.
void XnsGrid::SetRowTexts(int ARow, const std::vector<UnicodeString>& texts)
{
    if (ARow < 0 || texts.empty())
        return;
    growStore(int(texts.size()) - 1, ARow);
    std::copy(texts.begin(), texts.end(), store_[size_t(ARow)].begin());
    InvalidateRowCells(ARow, int(texts.size()));
}

UnicodeString XnsGrid::GetCellText(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return {};
    // Reading grows the store as well, so a cell that was never written answers with empty text
    // instead of an index out of range.
    growStore(ACol, ARow);
    return store_[size_t(ARow)][size_t(ACol)];
}

// Takes the row first, unlike SetCellText, which takes the column first.
bool XnsGrid::SetCell(int ARow, int ACol, const UnicodeString& text)
{
    SetCellText(ACol, ARow, text);
    return true;
}

bool XnsGrid::SetCellTextNotify(int ARow, int ACol, const UnicodeString& text)
{
    // Called before the store changes, so a handler that reads the cell still gets the old text.
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, text);
    SetCellText(ACol, ARow, text);
    return true;
}

// Both ends of the rectangle are included, and the owner is told of each cell separately.
void XnsGrid::ClearCells(const TGridRect& cells)
{
    for (int r = cells.Top; r <= cells.Bottom; ++r) {
        for (int c = cells.Left; c <= cells.Right; ++c)
            SetCellTextNotify(r, c, {});
    }
}

void XnsGrid::SetRowCount(int count)
{
    // Picks are bare row numbers, which may not exist under the new count.
    ClearMultiSelection();
    TStringGrid::SetRowCount(count);
}

// ---- attribute records

void XnsGrid::InitCellAttr(int ARow, int ACol, XnsGridCellAttr& attr)
{
    attr = XnsGridCellAttr{};
    attr.Row = ARow;
    attr.Col = ACol;
    attr.BackColor = ARow < FixedRows() || ACol < FixedCols() ? FixedColor() : defaultCellBackColor_;
    attr.PosX = DefaultCellX;
    attr.PosY = DefaultCellY;
}

// A linear search. The records are held by unique_ptr, so a returned pointer stays valid while the
// vector grows or is sorted.
XnsGridCellAttr* XnsGrid::FindCellAttr(int ARow, int ACol, bool create)
{
    for (auto& attr : cellAttrs_) {
        if (attr->Row == ARow && attr->Col == ACol)
            return attr.get();
    }
    if (!create)
        return nullptr;
    auto attr = std::make_unique<XnsGridCellAttr>();
    InitCellAttr(ARow, ACol, *attr);
    cellAttrs_.push_back(std::move(attr));
    return cellAttrs_.back().get();
}

// Hands out one shared record that the next call overwrites: copy what must last, and use
// FindCellAttr with create to keep a change.
XnsGridCellAttr* XnsGrid::GetDefaultCellAttr(int ARow, int ACol)
{
    InitCellAttr(ARow, ACol, scratch_);
    return &scratch_;
}

XnsGridColumnAttr* XnsGrid::FindColumnAttr(int ACol, bool create)
{
    for (auto& attr : columnAttrs_) {
        if (attr->Col == ACol)
            return attr.get();
    }
    if (!create)
        return nullptr;
    columnAttrs_.push_back(std::make_unique<XnsGridColumnAttr>(XnsGridColumnAttr{ACol, true, 0}));
    return columnAttrs_.back().get();
}

XnsGridColumnAttr* XnsGrid::GetDefaultColumnAttr(int ACol)
{
    defaultColumn_.Col = ACol;
    defaultColumn_.InputKind = 0;
    return &defaultColumn_;
}

// For a column without a record of its own the reference is to the shared default, which the next
// such call renumbers.
const XnsGridColumnAttr& XnsGrid::columnAttrOf(int ACol)
{
    if (XnsGridColumnAttr* attr = FindColumnAttr(ACol, false))
        return *attr;
    return *GetDefaultColumnAttr(ACol);
}

void XnsGrid::RowMoved(int fromIndex, int toIndex)
{
    TStringGrid::RowMoved(fromIndex, toIndex);
    for (auto& attr : cellAttrs_) {
        if (attr->Row == fromIndex)
            attr->Row = toIndex;
    }
    std::stable_sort(cellAttrs_.begin(), cellAttrs_.end(),
                     [](const auto& a, const auto& b) { return a->Row != b->Row ? a->Row < b->Row : a->Col < b->Col; });
}

void XnsGrid::TopLeftChanged()
{
    TStringGrid::TopLeftChanged();
}

void XnsGrid::ColWidthsChanged()
{
    TStringGrid::ColWidthsChanged();
    if (OnColWidthsChanged)
        OnColWidthsChanged(this);
}

// ---- properties

TFont* XnsGrid::customFont(int index)
{
    auto& font = customFonts_[index];
    // The first request copies the grid's font; later changes of the grid's font do not reach the
    // copy.
    if (!font) {
        font = std::make_unique<TFont>();
        font->Assign(Font());
    }
    return font.get();
}

void XnsGrid::setCustomFont(int index, const TFont* source)
{
    auto& font = customFonts_[index];
    if (!font)
        font = std::make_unique<TFont>();
    font->Assign(source);
}

TFont* XnsGrid::fontFor(int fontNumber) const
{
    // Font numbers run from 1 to 4 and the slots from 0 to 3. Any other number, or a slot nobody
    // has filled, falls back to the grid's font.
    if (fontNumber >= 1 && fontNumber <= 4 && customFonts_[fontNumber - 1])
        return customFonts_[fontNumber - 1].get();
    return Font();
}

void XnsGrid::SetActiveCellColor(TColor color)
{
    activeCellColor_ = color;
    Repaint();
}

void XnsGrid::SetSelectCellColor(TColor color)
{
    selectCellColor_ = color;
    Repaint();
}

void XnsGrid::SetDefaultCellBackColor(TColor color)
{
    defaultCellBackColor_ = color;
    Repaint();
}

void XnsGrid::SetCellBorderColor(TColor color)
{
    cellBorderColor_ = color;
    Repaint();
}

// ---- row picks

bool XnsGrid::IsRowMultiSelected(int ARow) const
{
    const TGridRect sel = Selection();
    return (ARow >= sel.Top && ARow <= sel.Bottom) || multiSelected_.count(ARow) != 0;
}

bool XnsGrid::ClearMultiSelection()
{
    multiSelected_.clear();
    return true;
}

// Joins the selection's rows with the picks; the set drops duplicates, so selection 2 to 3 with
// picks 3 and 7 gives 2, 3 and 7.
bool XnsGrid::GetSelectedRows(std::set<int>& rows) const
{
    rows.clear();
    const TGridRect sel = Selection();
    for (int r = sel.Top; r <= sel.Bottom; ++r)
        rows.insert(r);
    rows.insert(multiSelected_.begin(), multiSelected_.end());
    return true;
}

bool XnsGrid::AddMultiSelectedRow(int ARow)
{
    multiSelected_.insert(ARow);
    return true;
}

bool XnsGrid::RemoveMultiSelectedRow(int ARow)
{
    multiSelected_.erase(ARow);
    return true;
}

// ---- editing

void XnsGrid::StartEdit(bool ClearText)
{
    const XnsGridColumnAttr& column = columnAttrOf(Selection().Left);
    // Refusal comes before the text is cleared, so a key typed into a column that is not editable
    // does not empty the cell.
    if (!CanEdit || !column.Editable || EditorMode())
        return;
    // goEditing is on only during an edit; EndEdit removes it again.
    SetOptions(Options() << goEditing);
    SetEditorMode(true);
    if (ClearText)
        SetCellText(Col(), Row(), {});
}

void XnsGrid::EndEdit()
{
    if (!EditorMode() || destroying_)
        return;
    TGridOptions o = Options();
    o >> goEditing;
    SetOptions(o);  // hides the editor, which hands its text to SetEditText
    SetEditorMode(false);
    // Read after the editor has handed over its text, so the handler gets what was typed. It works
    // on a copy, and only a changed copy is written back, without another OnSetEditText.
    const UnicodeString t = GetCellText(Col(), Row());
    UnicodeString d = t;
    if (OnAfterEdit)
        OnAfterEdit(this, Row(), Col(), d);
    if (d != t)
        SetCellText(Col(), Row(), d);
}

void XnsGrid::SetEditText(int col, int row, const UnicodeString& value)
{
    if (OnSetEditText)
        OnSetEditText(this, col, row, value);
    SetCellText(col, row, value);
}

bool XnsGrid::CanEditShow()
{
    if (!TStringGrid::CanEditShow())
        return false;
    TInplaceEdit* editor = InplaceEditor();
    if (!editor)
        return true;
    editor->SetColor(EditBackColor);
    UnicodeString t = GetCellText(Col(), Row());
    TImeMode m = imDontCare;
    // The handler may replace the text and the input-method mode before the editor receives them.
    if (OnStartEdit)
        OnStartEdit(this, Row(), Col(), t, m);
    editor->SetImeMode(m);
    editor->SetText(t);
    return true;
}

TInplaceEdit* XnsGrid::CreateEditor()
{
    return new TInplaceEditEX(this);
}

bool XnsGrid::SelectCell(int col, int row)
{
    // Must run while Col and Row still name the edited cell, because EndEdit reads and writes the
    // cell they give.
    EndEdit();
    if (!multiSelected_.empty()) {
        ClearMultiSelection();
        Invalidate();
    }
    return TStringGrid::SelectCell(col, row);
}

void XnsGrid::KeyDown(WORD& key, TShiftState shift)
{
    // An open editor keeps its keys: the clipboard shortcuts and Backspace below act on whole
    // cells and would otherwise take them away from the text being typed.
    if (EditorMode()) {
        TStringGrid::KeyDown(key, shift);
        return;
    }
    const bool ctrl = shift.Contains(ssCtrl);
    const TGridRect sel = Selection();
    if (key == 'C' && EnableCtrlC && ctrl) {
        CopyToClipboard(sel.Left, sel.Right, sel.Top, sel.Bottom);
        return;
    }
    if (key == 'V' && EnableCtrlV && ctrl) {
        PasteFromClipboard(sel.Top, sel.Left);
        return;
    }
    if (key == 'X' && ctrl && CanEdit) {
        CutToClipboard(sel.Left, sel.Right, sel.Top, sel.Bottom);
        return;
    }
    // Empties the current cell without opening the editor; the key then still goes on to the base
    // grid.
    if (key == VK_BACK && CanEdit) {
        SetCellTextNotify(Row(), Col(), {});
        Invalidate();
    }
    // A key that types a character starts editing and replaces the cell's text. Keys held with
    // Ctrl or Alt type nothing, so they leave the cell alone (the owner may open the editor itself).
    const bool printable = (key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A) || (key >= 0x60 && key <= 0x6F) ||
                           (key >= 0x92 && key <= 0xEF);
    if (printable && !ctrl && !shift.Contains(ssAlt)) {
        StartEdit(true);
        // This key code means an input method is composing, so the editor starts empty for the
        // text to come.
        if (key == VK_PROCESSKEY && CanEdit && InplaceEditor())
            InplaceEditor()->SetText({});
    }
    TStringGrid::KeyDown(key, shift);
}

void XnsGrid::KeyPress(char16_t& key)
{
    TWinControl::KeyPress(key);  // OnKeyPress only: the base grid's character handling is not used
    if (!EditorMode() || key == 0)
        return;
    // Control characters such as Backspace pass, or a numeric column could not be corrected.
    if (key < 0x20)
        return;
    const int kind = columnAttrOf(Selection().Left).InputKind;
    // Input kinds 2 and 3 accept digits, minus and point. Setting the key to 0 swallows it; the
    // check sees single characters, not whether the whole text is a number.
    if ((kind == 2 || kind == 3) && !((key >= u'0' && key <= u'9') || key == u'-' || key == u'.'))
        key = 0;
}

void XnsGrid::DblClick()
{
    // Opens the editor on the text the cell already has; the base handler runs only when editing
    // is not allowed or already under way.
    if (CanEdit && !EditorMode()) {
        SetOptions(Options() << goEditing);
        SetEditorMode(true);
        return;
    }
    TStringGrid::DblClick();
}

void XnsGrid::DoExit()
{
    if (destroying_)
        return;
    EndEdit();
    TStringGrid::DoExit();
}

// ---- mouse and wheel

void XnsGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    const TGridCoord cell = MouseCoord(x, y);
    const int c = cell.X;
    const int r = cell.Y;
    if (button == mbLeft) {
        lastPressTime_ = TickCount();
        // A plain press, or any press without MultiSelect, is left to the base grid.
        if (!shift.Contains(ssCtrl) || !MultiSelect) {
            TStringGrid::MouseDown(button, shift, x, y);
            return;
        }
        if (c < FixedCols() || r < FixedRows())
            return;
        std::set<int> rows;
        // Gathered before the cursor moves, because SelectCell empties the picks. With row 2
        // selected, a Ctrl press on row 5 moves the cursor there and puts 2 and 5 into the picks.
        GetSelectedRows(rows);
        if (IsRowMultiSelected(r)) {
            RemoveMultiSelectedRow(r);
        } else {
            SetRow(r);
            SetCol(c);
            for (int row : rows)
                AddMultiSelectedRow(row);
            AddMultiSelectedRow(r);
        }
        Invalidate();
        return;
    }
    // Another button pressed on a row already selected keeps the whole group, so a command can
    // apply to all of it. The cursor still moves to the pressed cell, hence the rows are saved
    // first and added again after.
    if (MultiSelect && c >= FixedCols() && r >= FixedRows() && IsRowMultiSelected(r)) {
        std::set<int> rows;
        GetSelectedRows(rows);
        SetRow(r);
        SetCol(c);
        TStringGrid::MouseDown(button, shift, x, y);
        for (int row : rows)
            AddMultiSelectedRow(row);
        Invalidate();
        return;
    }
    TStringGrid::MouseDown(button, shift, x, y);
}

void XnsGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Unsigned subtraction stays right across the counter's wrap: a press at 4294967290 and a
    // release at 4 give 10.
    const std::uint32_t elapsed = TickCount() - lastPressTime_;
    if (elapsed > LongMouseUpTime && OnLongMouseUp)
        OnLongMouseUp(this, button, shift, x, y);
    TStringGrid::MouseUp(button, shift, x, y);
}

bool XnsGrid::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    return TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos);
}

bool XnsGrid::wheelStep(bool down, TShiftState shift, TPoint mousePos)
{
    const bool handled = down ? TStringGrid::DoMouseWheelDown(shift, mousePos) : TStringGrid::DoMouseWheelUp(shift, mousePos);
    // Steps only when the base grid did not handle the wheel. whNormal scrolls the view and leaves
    // the cursor; the other setting moves the current row. Both stop at the first row below the
    // fixed ones and at the last row.
    if (!handled) {
        if (wheelType_ == whNormal) {
            if (down && TopRow() < RowCount() - 1)
                SetTopRow(TopRow() + 1);
            else if (!down && TopRow() > FixedRows())
                SetTopRow(TopRow() - 1);
        } else {
            if (down && Row() < RowCount() - 1)
                SetRow(Row() + 1);
            else if (!down && Row() > FixedRows())
                SetRow(Row() - 1);
        }
    }
    // Reported as handled even at either end, where nothing moved.
    return true;
}

bool XnsGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    return wheelStep(true, shift, mousePos);
}

bool XnsGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    return wheelStep(false, shift, mousePos);
}

// ---- clipboard

bool XnsGrid::CopyToClipboard(int Left, int Right, int Top, int Bottom)
{
    UnicodeString text;
    for (int r = Top; r <= Bottom; ++r) {
        for (int c = Left; c <= Right; ++c) {
            // Copies the text as displayed, which need not equal the stored text. Tabs and line
            // feeds stand only between cells and rows, so a block of two by two has two tabs and
            // one line feed.
            text += GetDispCellStr(r, c);
            if (c != Right)
                text += QChar(u'\t');
        }
        if (r < Bottom)
            text += QChar(u'\n');
    }
    Clipboard()->SetAsText(Top > Bottom ? UnicodeString() : text);
    return true;
}

bool XnsGrid::PasteFromClipboard(int ARow, int ACol)
{
    TStringList lines;
    lines.SetText(Clipboard()->AsText());
    int right = ACol;
    // Pasting() answers true while the lines are reported, also when a handler throws.
    struct Pasting {
        bool& flag;
        explicit Pasting(bool& f) : flag(f) { flag = true; }
        ~Pasting() { flag = false; }
    } pasting(pasting_);
    for (int i = 0; i < lines.Count(); ++i) {
        const UnicodeString line = lines[i];
        // A blank line writes nothing but still uses up its row: three lines with an empty second
        // one, pasted at row 4, fill rows 4 and 6 and leave row 5 alone.
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QChar(u'\t'));
        for (int j = 0; j < fields.size(); ++j) {
            SetCellTextNotify(ARow + i, ACol + j, fields[j]);
            InvalidateCell(ACol + j, ARow + i);
        }
        // Lines may differ in length; the widest sets the right edge reported to OnPasteDone.
        right = std::max(right, ACol + int(fields.size()) - 1);
        // Told after the whole line is in, so that the owner sees the row as it now stands.
        if (OnCellsPasted)
            OnCellsPasted(this, TGridRect{ACol, ARow + i, ACol + int(fields.size()) - 1, ARow + i});
    }
    // Cleared before OnPasteDone, so that handler already sees the paste as finished; the
    // destructor covers a handler that throws earlier.
    pasting_ = false;
    if (OnPasteDone && lines.Count() > 0)
        OnPasteDone(this, TGridRect{ACol, ARow, right, ARow + lines.Count() - 1});
    return true;
}

bool XnsGrid::CutToClipboard(int Left, int Right, int Top, int Bottom)
{
    // Copied before clearing, or the clipboard would receive emptied cells.
    CopyToClipboard(Left, Right, Top, Bottom);
    const TGridRect cut = Selection();
    ClearCells(cut);
    // A cut is reported like a paste, once for the whole rectangle, after its cells are empty.
    if (OnCellsPasted)
        OnCellsPasted(this, cut);
    return true;
}
