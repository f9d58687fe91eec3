// The item grid: its keys, the normalising of typed figures, the display of each figure by its
// option slot, the digit boxes, column widths, and the chain from a row's amount to the
// billed amount.
#include "MainForm.h"

#include "FieldFit.h"
#include "FigureRules.h"
#include "LeftOutRows.h"
#include "PageRecords.h"

#include "controls/BorderEdit.h"
#include "controls/ResizeCtrl.h"
#include "controls/XnsGrid.h"
#include "model/CatalogueLookup.h"
#include "model/DocFileLimits.h"
#include "model/Globals.h"
#include "model/MessageBoxes.h"
#include "platform/gui/InplaceEdit.h"
#include "platform/gui/VirtualKeys.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// Grid columns of the figures.
constexpr int QuantityCol = 2;
constexpr int UnitCol = 3;
constexpr int UnitPriceCol = 4;
constexpr int AmountCol = 5;

// The fields of the total chain, from the subtotal to the billed amount.
constexpr const char* TotalFieldNames[] = {"SubtotalEdit", "TaxEdit", "TotalEdit", "MoneyEdit"};

// The option slot of a figure column, or 0 for a text column.
int columnSlot(int col)
{
    switch (col) {
    case QuantityCol: return QuantitySlot;
    case UnitPriceCol: return UnitPriceSlot;
    case AmountCol: return AmountSlot;
    default: return 0;
    }
}

} // namespace

TBorderEdit* TMainForm::findField(const char* name) const
{
    return dynamic_cast<TBorderEdit*>(FindPageControl(QString::fromLatin1(name)));
}

void TMainForm::setFieldText(const char* name, const UnicodeString& text)
{
    if (TBorderEdit* field = findField(name))
        field->SetText(text);
}

UnicodeString TMainForm::fieldText(const char* name) const
{
    TBorderEdit* field = findField(name);
    return field ? field->Text() : UnicodeString();
}

void TMainForm::GridKeyDown(TObject*, WORD& Key, TShiftState Shift)
{
    // Page objects being laid out take no typing.
    if (SelectedFrames.GetCount() > 0) {
        Key = 0;
        return;
    }
    const int firstRow = Grid->FixedRows();
    const int lastRow = Grid->RowCount() - 1;
    const int firstCol = Grid->FixedCols();
    const int lastCol = Grid->ColCount() - 1;
    const int row = Grid->Row();
    const int col = Grid->Col();
    // Tab moves between the cells (the grid's own step); past the last cell, and before the
    // first, it goes on along the page's tab order instead of going round the grid again.
    if (Key == VK_TAB && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
        const bool back = Shift.Contains(ssShift);
        if (back ? row == firstRow && col == firstCol : row == lastRow && col == lastCol) {
            SelectNext(Grid, !back, true);
            Key = 0;
        }
        return;
    }
    if (Grid->EditorMode())
        return;
    auto moveTo = [this](int r, int c) {
        Grid->SetRow(r);
        Grid->SetCol(c);
    };
    if ((Key == VK_RETURN && !Shift.Contains(ssCtrl)) || Key == VK_RIGHT) {
        if (col < lastCol)
            moveTo(row, col + 1);
        else if (row < lastRow)
            moveTo(row + 1, firstCol);
        Key = 0;
    } else if (Key == VK_LEFT) {
        if (col > firstCol)
            moveTo(row, col - 1);
        else if (row > firstRow)
            moveTo(row - 1, lastCol);
        Key = 0;
    } else if (Key == VK_UP) {
        if (row == firstRow) {
            if (TBorderEdit* field = findField("MoneyEdit"))
                field->SetFocus();
            Key = 0;
        }
    } else if (Key == VK_DOWN) {
        if (row == lastRow) {
            if (TBorderEdit* field = findField("SubtotalEdit"))
                field->SetFocus();
            Key = 0;
        }
    } else if (Key == VK_BACK || Key == VK_DELETE) {
        Grid->SetCellText(col, row, UnicodeString());
        UnicodeString empty;
        GridAfterEdit(Grid, row, col, empty);
        Grid->Invalidate();
    } else if (Shift.Contains(ssCtrl) && Shift.Contains(ssShift)) {
        Grid->StartEdit(false);
    }
}

void TMainForm::GridAfterEdit(TObject*, int ARow, int ACol, UnicodeString& DispStr)
{
    applyCellEdit(ARow, ACol, DispStr);
    if (columnSlot(ACol) != 0)
        RecalcSubtotal();
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::applyCellEdit(int row, int col, const UnicodeString& text)
{
    if (col == QuantityCol || col == UnitPriceCol) {
        Grid->SetCellText(col, row, NormalizeCellFigure(text));
        // The amount follows the figures as shown, each rounded by its own slot.
        Grid->SetCellText(AmountCol, row, computedAmount(row));
        Grid->Invalidate();
    } else if (col == AmountCol) {
        Grid->SetCellText(col, row, NormalizeCellFigure(text));
    }
}

UnicodeString TMainForm::computedAmount(int row)
{
    return RowAmountText(Grid->GetDispCellStr(row, QuantityCol), Grid->GetDispCellStr(row, UnitPriceCol));
}

void TMainForm::GridCellsPasted(TObject*, const TGridRect& Cells)
{
    const int top = std::max(Cells.Top, Grid->FixedRows());
    // The grid's store keeps cells below its last row; they go on to the kind's rows as far as
    // a kind holds rows.
    const int bottom = std::min(Cells.Bottom, Grid->FixedRows() + MaxDocRows - 1);
    for (int r = std::max(top, bottom + 1); r <= Cells.Bottom; ++r) {
        for (int c = Cells.Left; c <= Cells.Right; ++c)
            Grid->SetCellText(c, r, UnicodeString());
        pasteRefused_.push_back(r);
    }
    bool figures = false;
    for (int r = top; r <= bottom; ++r) {
        // Each cell counts as typed, left to right; the texts are taken first, since a
        // quantity or price writes the amount beside it.
        std::vector<UnicodeString> texts;
        for (int c = Cells.Left; c <= Cells.Right; ++c)
            texts.push_back(Grid->GetCellText(c, r));
        const bool figuresBeforeAmount = Cells.Left <= UnitPriceCol && Cells.Right >= QuantityCol;
        for (int c = Cells.Left; c <= Cells.Right; ++c) {
            const UnicodeString& text = texts[size_t(c - Cells.Left)];
            // A blank amount pasted beside its figures leaves the amount they give.
            if (c == AmountCol && figuresBeforeAmount && text.trimmed().isEmpty() && !computedAmount(r).isEmpty())
                continue;
            applyCellEdit(r, c, text);
            figures = figures || columnSlot(c) != 0;
        }
        if (r >= Grid->RowCount())
            storeGridRow(Document.CurrentData(), r);
    }
    // A paste recomputes the totals once, at its end: a line at a time over thousands of rows
    // would take minutes.
    pasteFigures_ = pasteFigures_ || figures;
    if (figures && !Grid->Pasting())
        RecalcSubtotal();
    Grid->Invalidate();
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::GridPasteDone(TObject*, const TGridRect& Cells)
{
    if (std::exchange(pasteFigures_, false))
        RecalcSubtotal();
    if (pasteRefused_.empty())
        return;
    std::vector<int> lines;
    for (const int r : pasteRefused_)
        lines.push_back(r - Cells.Top + 1);
    pasteRefused_.clear();
    ShowErrorMessage(Widget(), "明細は%d行までのため、貼り付けた%sは貼り付けられませんでした。", MaxDocRows,
                     RowNumbersText(lines).toUtf8().constData());
}

void TMainForm::GridDispCellStr(TObject*, int ARow, int ACol, UnicodeString& DispStr)
{
    const int slot = columnSlot(ACol);
    if (ARow < Grid->FixedRows() || slot == 0)
        return;
    const UnicodeString text = Grid->GetCellText(ACol, ARow).trimmed();
    DispStr = text.isEmpty() ? UnicodeString() : SlotFigureText(ReadFigure(text), slot);
}

void TMainForm::GridCellFit(TObject*, int ARow, int ACol, TTextFit& Fit)
{
    // An empty cell draws nothing whatever its room.
    if (ARow < Grid->FixedRows() || !IsFigureCell(ARow, ACol) || Fit.Text.isEmpty())
        return;
    const typDocCompo* table = FindCompo(QStringLiteral("Grid"));
    if (!table)
        return;
    const typDocCompo* column = FindCompo(GridColumnName(0, ACol));
    const TFieldFit fit = FitCell(table->Font, column, CellWidthMM(*table, column, Grid->ColCount()), Fit.Text);
    Fit.Text = fit.Text;
    Fit.Scale = fit.Scale();
    Fit.Fitted = true;
}

void TMainForm::GridCellAttr(TObject*, int ARow, int ACol, TColor&, int&, StrPosX& PosX, StrPosY& PosY, VARIANT_BOOL&, int&, int&,
                             int&, int&, VARIANT_BOOL&, int&)
{
    PosY = spMiddle;
    if (ARow < Grid->FixedRows()) {
        PosX = spCenter;
        return;
    }
    // A column without its record takes the catalogue's alignment.
    const typDocCompo* column = FindCompo(GridColumnName(0, ACol));
    const int alignment = column ? column->Alignment : GridColumnAlignment(ACol);
    PosX = alignment == 2 ? spCenterWrap : alignment == 1 ? spRightWrap : spLeftWrap;
}

void TMainForm::GridStartEdit(TObject*, int, int ACol, UnicodeString&, TImeMode&)
{
    if (TInplaceEdit* editor = Grid->InplaceEditor()) {
        const bool right = ACol == QuantityCol || ACol == UnitCol || ACol == UnitPriceCol;
        editor->SetAlignment(right ? taRightJustify : taLeftJustify);
    }
}

void TMainForm::GridUserDrawCell(TObject*, bool& DefaultDraw, int ACol, int ARow, TRect& ARect, TGridDrawState)
{
    if (ARow < Grid->FixedRows())
        return;
    const bool focused = Grid->Focused() || (Grid->InplaceEditor() && Grid->InplaceEditor()->Focused());
    if (focused && ACol == Grid->Col() && ARow == Grid->Row())
        return;
    const typDocCompo* column = FindCompo(GridColumnName(0, ACol));
    // Without boxes to divide the cell into, it is drawn as any other cell.
    if (!column || !column->FigureLine || column->Figures < 1)
        return;

    TCanvas* canvas = Grid->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Grid->Color());
    canvas->FillRect(ARect);
    Grid->DrawCellBorder(TGridRect{ACol, ARow, ACol, ARow}, ARect);

    const int boxes = BoundedDigitBoxes(column->Figures);
    const int width = ARect.Width();
    const int height = ARect.Height();
    std::vector<int> edges(size_t(boxes) + 1, ARect.Left);
    for (int i = 0; i < boxes; ++i)
        edges[size_t(i) + 1] = edges[size_t(i)] + width / boxes + (i < width % boxes ? 1 : 0);
    canvas->Pen()->SetColor(Grid->CellBorderColor());
    canvas->Pen()->SetStyle(psDot);
    for (int i = 1; i < boxes; ++i) {
        canvas->MoveTo(edges[size_t(i)], ARect.Top);
        canvas->LineTo(edges[size_t(i)], ARect.Bottom);
    }

    // The figure as paper shows it, one character a box from the right, or the mark of a
    // figure that has more characters than the boxes.
    const UnicodeString text = Grid->GetCellFit(ARow, ACol).Text;
    canvas->SetFont(Grid->Font());
    canvas->Brush()->SetStyle(bsClear);
    const int shown = std::min<int>(boxes, int(text.size()));
    for (int k = 0; k < shown; ++k) {
        const int box = boxes - 1 - k;
        const UnicodeString ch = text.mid(text.size() - 1 - k, 1);
        const int left = edges[size_t(box)];
        const int boxWidth = edges[size_t(box) + 1] - left;
        const int tw = canvas->TextWidth(ch);
        const int th = canvas->TextHeight(ch);
        const int x = tw < boxWidth ? left + (boxWidth - tw) / 2 : left;
        const int y = th < height ? ARect.Top + (height - th) / 2 - 1 : ARect.Top;
        canvas->TextRect(Rect(left + 1, ARect.Top + 1, left + boxWidth - 1, ARect.Bottom - 1), x, y, ch);
    }
    canvas->Pen()->SetStyle(psSolid);
    DefaultDraw = false;
}

void TMainForm::GridEnter(TObject*)
{
    Grid->SetActiveCellColor(EditingColor);
}

void TMainForm::GridExit(TObject*)
{
    Grid->SetActiveCellColor(clWhite);
}

void TMainForm::GridColWidthsChanged(TObject*)
{
    int width = 0;
    for (int c = 0; c < Grid->ColCount(); ++c)
        width += Grid->ColWidths(c);
    Grid->SetWidth(width);
    StoreControlToCompo(Grid);
    Document.Modified = true;
    UpdateCaption();
}

UnicodeString TMainForm::shownRowAmount(int index)
{
    const int shownRows = Grid->RowCount() - Grid->FixedRows();
    if (index < shownRows && AmountCol < Grid->ColCount())
        return Grid->GetDispCellStr(Grid->FixedRows() + index, AmountCol);
    // A row the grid does not show is counted from the document, rounded as the grid would show it.
    const typDocRow* row = Document.CurrentData().Rows[index];
    return row ? SlotFigureText(row->Amount, AmountSlot) : UnicodeString();
}

bool TMainForm::anyRowAmount()
{
    const int rows = std::max(Grid->RowCount() - Grid->FixedRows(), int(Document.CurrentData().Rows.GetCount()));
    for (int i = 0; i < rows; ++i)
        if (!IsNullAmount(ReadFigure(shownRowAmount(i))))
            return true;
    return false;
}

void TMainForm::RecalcSubtotal()
{
    bool any = false;
    typNullAmount sum = 0;
    // Every item row of the kind counts, also those below the grid's last row: a smaller paper
    // or grid hides rows, it does not take them off the bill.
    const int rows = std::max(Grid->RowCount() - Grid->FixedRows(), int(Document.CurrentData().Rows.GetCount()));
    for (int i = 0; i < rows; ++i) {
        const typNullAmount amount = ReadFigure(shownRowAmount(i));
        if (IsNullAmount(amount))
            continue;
        sum += amount;
        any = true;
    }
    if (!any) {
        for (const char* name : TotalFieldNames)
            setFieldText(name, UnicodeString());
        return;
    }
    setFieldText("SubtotalEdit", SlotFigureText(sum, AmountSlot));
    RecalcTax();
}

void TMainForm::RecalcTax()
{
    const typNullAmount subtotal = ReadFigure(fieldText("SubtotalEdit"));
    // A missing or unreadable tax ratio leaves the tax as the user typed it.
    const typNullAmount ratio = ReadFigure(Document.CurrentData().TaxRatio);
    if (!IsNullAmount(ratio)) {
        if (IsNullAmount(subtotal))
            setFieldText("TaxEdit", UnicodeString());
        else
            setFieldText("TaxEdit", SlotFigureText(subtotal * ratio / 100, TaxSlot));
    }
    RecalcTotal();
}

void TMainForm::RecalcTotal()
{
    const typNullAmount subtotal = ReadFigure(fieldText("SubtotalEdit"));
    const typNullAmount tax = ReadFigure(fieldText("TaxEdit"));
    if (IsNullAmount(subtotal) && IsNullAmount(tax)) {
        setFieldText("TotalEdit", UnicodeString());
        setFieldText("MoneyEdit", UnicodeString());
        return;
    }
    const typNullAmount total = (IsNullAmount(subtotal) ? 0 : subtotal) + (IsNullAmount(tax) ? 0 : tax);
    const UnicodeString text = SlotFigureText(total, TotalSlot);
    setFieldText("TotalEdit", text);
    setFieldText("MoneyEdit", text);
}

void TMainForm::CopyTotalToBilled()
{
    setFieldText("MoneyEdit", fieldText("TotalEdit"));
}

std::array<UnicodeString, 4> TMainForm::totalTexts() const
{
    std::array<UnicodeString, 4> texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = fieldText(TotalFieldNames[i]);
    return texts;
}

void TMainForm::ChangeFigureRules(const std::function<void()>& change)
{
    const std::array<UnicodeString, 4> totalsBefore = totalTexts();
    typDocData& data = Document.CurrentData();
    const int firstRow = Grid->FixedRows();
    const int shownRows = Grid->RowCount() - firstRow;
    const bool amountsShown = AmountCol < Grid->ColCount();
    auto hiddenAmount = [](const typDocRow& row) {
        return RowAmountText(SlotFigureText(row.Quantity, QuantitySlot), SlotFigureText(row.UnitPrice, UnitPriceSlot));
    };

    // An amount that its quantity and price gave follows them under the new rules; one the
    // user typed over them stays as typed.
    std::vector<int> following;
    for (int r = firstRow; amountsShown && r < Grid->RowCount(); ++r) {
        const UnicodeString computed = computedAmount(r);
        if (!computed.isEmpty() && NormalizeCellFigure(Grid->GetCellText(AmountCol, r)) == computed)
            following.push_back(r);
    }
    std::vector<typDocRow*> followingHidden;
    for (int i = std::max(shownRows, 0); i < data.Rows.GetCount(); ++i) {
        typDocRow* row = data.Rows[i];
        const UnicodeString computed = row ? hiddenAmount(*row) : UnicodeString();
        if (!computed.isEmpty() && PlainFigureText(row->Amount) == computed)
            followingHidden.push_back(row);
    }

    if (change)
        change();

    bool changed = false;
    for (int r : following) {
        const UnicodeString amount = computedAmount(r);
        changed = changed || amount != Grid->GetCellText(AmountCol, r);
        Grid->SetCellText(AmountCol, r, amount);
    }
    for (typDocRow* row : followingHidden) {
        const typNullAmount amount = ReadFigure(hiddenAmount(*row));
        changed = changed || PlainFigureText(amount) != PlainFigureText(row->Amount);
        row->Amount = amount;
    }
    // Totals typed into a document without item amounts are the user's, not the rows'.
    if (anyRowAmount())
        RecalcSubtotal();
    refreshFigures(changed || totalTexts() != totalsBefore);
}

void TMainForm::FollowTaxRatio(const UnicodeString& previousRatio)
{
    const typNullAmount before = ReadFigure(previousRatio);
    const typNullAmount now = ReadFigure(Document.CurrentData().TaxRatio);
    if (before == now)
        return;
    const std::array<UnicodeString, 4> totalsBefore = totalTexts();
    RecalcTax();
    refreshFigures(totalTexts() != totalsBefore);
}

void TMainForm::refreshFigures(bool changed)
{
    // The texts may stand while the way they are shown changed.
    Grid->Invalidate();
    for (const char* name : TotalFieldNames)
        if (TBorderEdit* field = findField(name))
            field->Invalidate();
    if (changed) {
        Document.Modified = true;
        UpdateCaption();
    }
}

bool TMainForm::ConfirmRowsLeftOut()
{
    const std::vector<int> rows = RowsLeftOut(Document.CurrentData(), Grid->RowCount() - Grid->FixedRows());
    if (rows.empty())
        return true;
    return AskYesNo(Widget(),
                    "表に入りきらない明細[%s]は出力されません、よろしいですか？\n"
                    "出力するには、表を右クリックして「表の設定」で行数を増やしてください。",
                    RowNumbersText(rows).toUtf8().constData()) == AnswerYes;
}
