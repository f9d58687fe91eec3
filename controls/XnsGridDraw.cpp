// Cell drawing of the item grid.
#include "XnsGrid.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <memory>

namespace {

// All four edges count as inside, so the block {2, 3, 2, 3} holds just the cell in column 2, row
// 3. A block whose Left exceeds its Right, or Top its Bottom, holds nothing.
bool inBlock(int col, int row, const TGridRect& b)
{
    return col >= b.Left && col <= b.Right && row >= b.Top && row <= b.Bottom;
}

} // namespace

// Settles the cell's attributes first (record, selection colour, then OnCellAttr, which has the
// last word), and only then draws. OnUserDrawCell can turn the built-in drawing off;
// OnAfterDrawCell runs either way.
void XnsGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    // Stored records live in their own allocations, so this one stays valid while drawing adds more.
    XnsGridCellAttr* attr = FindCellAttr(row, col, false);
    // Cells without a record share the one scratch record, so its values hold only until
    // GetDefaultCellAttr is called for another cell.
    if (!attr)
        attr = GetDefaultCellAttr(row, col);
    // The current cell of a grid with the focus is the one that takes the keys: it shows the
    // active colour, not the selection's.
    if (state.Contains(gdSelected) && !state.Contains(gdFocused))
        attr->BackColor = selectCellColor_;
    else if (col == Col() && row == Row())
        attr->BackColor = activeCellColor_;
    VARIANT_BOOL merge = attr->CellMerge ? -1 : 0;
    VARIANT_BOOL image = attr->ImgView ? -1 : 0;
    if (OnCellAttr)
        OnCellAttr(this, row, col, attr->BackColor, attr->FontNumber, attr->PosX, attr->PosY, merge, attr->cmLeft, attr->cmRight,
                   attr->cmTop, attr->cmBottom, image, attr->ImgID);
    // Only -1 counts as true: a handler that answers 1 leaves the merge or the picture switched
    // off.
    attr->CellMerge = merge == -1;
    attr->ImgView = image == -1;
    bool defaultDraw = true;
    // A copy the handlers may change: what OnUserDrawCell does to it also moves the built-in
    // drawing and the rectangle OnAfterDrawCell gets.
    TRect r = rect;
    if (OnUserDrawCell)
        OnUserDrawCell(this, defaultDraw, col, row, r, state);
    if (defaultDraw)
        DrawCellContent(col, row, r, state, *attr);
    if (OnAfterDrawCell)
        OnAfterDrawCell(this, col, row, r, state);
    // Asked last, when the picture has been drawn. The map owns the graphic, so erasing the entry
    // destroys it, and later cells with this ImgID get only background and frame.
    if (attr->ImgView && OnImageFree) {
        bool isFree = false;
        const int id = attr->ImgID;
        OnImageFree(this, id, isFree);
        if (isFree)
            images_.erase(id);
    }
}

// Any cell of a merged block paints the whole block, with the text and record of the block's top
// left cell. The background goes first because it fills the rectangle; the frame goes last, over
// the text.
void XnsGrid::DrawCellContent(int ACol, int ARow, const TRect& ARect, TGridDrawState AState, XnsGridCellAttr& attr)
{
    XnsGridCellAttr* rec = &attr;
    TGridRect block{ACol, ARow, ACol, ARow};
    TRect rect = ARect;
    if (attr.CellMerge) {
        // A block given backwards or reaching outside the grid is put in order and cut to the grid.
        const int lastCol = ColCount() - 1;
        const int lastRow = RowCount() - 1;
        // With four columns, cmLeft 5 and cmRight 2 become columns 2 to 3. The clamp needs at
        // least one column and one row, or its upper bound would be -1.
        block.Left = std::clamp(std::min(attr.cmLeft, attr.cmRight), 0, lastCol);
        block.Right = std::clamp(std::max(attr.cmLeft, attr.cmRight), 0, lastCol);
        block.Top = std::clamp(std::min(attr.cmTop, attr.cmBottom), 0, lastRow);
        block.Bottom = std::clamp(std::max(attr.cmTop, attr.cmBottom), 0, lastRow);
        rect = BoxRect(block.Left, block.Top, block.Right, block.Bottom);
        // Asking for creation means there is a record to draw from even if the top left cell never
        // had one.
        rec = FindCellAttr(block.Top, block.Left, true);
    }
    PaintSelection(*rec, block, rect, AState);
    UnicodeString text = GetCellText(block.Left, block.Top);
    if (OnDispCellStr)
        OnDispCellStr(this, block.Top, block.Left, text);
    TTextFit fit{text};
    if (OnCellFit && !rec->ImgView)
        OnCellFit(this, block.Top, block.Left, fit);

    TCanvas* canvas = Canvas();
    auto savedFont = std::make_unique<TFont>();
    savedFont->Assign(Font());
    // Runs on the normal path and on an exception alike, so the frame is drawn and the canvas goes
    // back to the grid's own Font before the next cell.
    auto finish = [&] {
        DrawCellBorder(block, rect);
        canvas->SetFont(savedFont.get());
    };
    try {
        // The margins are 4 pixels on the left and 2 on each other side: a cell of 100 by 20
        // leaves 94 by 16 for its content.
        const int W = rect.Width() - 6;
        const int H = rect.Height() - 4;
        if (fit.Fitted) {
            // The owner's decision is drawn whole on one line.
            text = fit.Text;
            SetFittedFont(canvas, fontFor(rec->FontNumber), fit, W);
        } else {
            canvas->SetFont(fontFor(rec->FontNumber));
        }
        const TGraphic* graphic = nullptr;
        int cw = 0, ch = 0;
        if (rec->ImgView) {
            if (auto it = images_.find(rec->ImgID); it != images_.end() && it->second) {
                graphic = it->second.get();
                cw = graphic->Width();
                ch = graphic->Height();
            }
        } else {
            // Measured in the font set just above; choosing the font later would align the text by
            // the wrong size.
            cw = canvas->TextWidth(text);
            ch = canvas->TextHeight(text);
        }
        const int X0 = rect.Left + 4;
        const int Y0 = rect.Top + 2;
        // Never negative, so content too large for the cell starts at the left or top margin. With
        // W 94, a centred text 60 wide moves right by 17, one 120 wide by 0.
        const int slackX = std::max(0, W - cw);
        const int slackY = std::max(0, H - ch);
        int dx = 0;
        if (rec->PosX == spCenter || rec->PosX == spCenterWrap)
            dx = slackX / 2;
        else if (rec->PosX == spRight || rec->PosX == spRightWrap)
            dx = slackX;
        int dy = 0;
        if (rec->PosY == spMiddle)
            dy = slackY / 2;
        else if (rec->PosY == spBottom)
            dy = slackY;

        const bool wrap = !fit.Fitted && (rec->PosX == spLeftWrap || rec->PosX == spRightWrap || rec->PosX == spCenterWrap);
        const bool hasLineFeed = text.contains(QChar(u'\n'));
        if (rec->ImgView) {
            if (graphic)
                canvas->Draw(X0 + dx, Y0 + dy, graphic);
        } else if (!wrap || (cw <= W && !hasLineFeed)) {
            if (!text.isEmpty())
                canvas->TextOut(X0 + dx, Y0 + dy, text);
        } else {
            lineBuffer_.Clear();
            if (hasLineFeed) {
                TStringList paragraphs;
                SplitLines(text, &paragraphs);
                TStringList pieces;
                for (int i = 0; i < paragraphs.Count(); ++i) {
                    // WrapText empties the list it is given, so each paragraph is wrapped into its
                    // own list and then appended.
                    WrapText(&pieces, paragraphs[i], W);
                    lineBuffer_.AddStrings(pieces);
                }
            } else {
                WrapText(&lineBuffer_, text, W);
            }
            const int h = canvas->TextHeight(text);
            // Counts the whole lines that fit, but at least one: H 50 and h 12 give 4. Lines
            // beyond that are not drawn. The test on h avoids dividing by zero.
            const int m = h > 0 ? std::max(H / h, 1) : 1;
            const int n = std::min(m, lineBuffer_.Count());
            // With H 50, h 12 and 3 lines, the lines start 7 pixels down for the middle and 14 for
            // the bottom.
            int offset = 0;
            if (rec->PosY == spMiddle)
                offset = (H - n * h) / 2;
            else if (rec->PosY == spBottom)
                offset = H - n * h;
            int y = rect.Top + 2 + offset;
            for (int i = 0; i < n; ++i) {
                const UnicodeString line = lineBuffer_[i];
                int ox = 0;
                if (rec->PosX == spCenterWrap)
                    ox = (W - canvas->TextWidth(line)) / 2;
                else if (rec->PosX == spRightWrap)
                    ox = W - canvas->TextWidth(line);
                if (!Trim(line).isEmpty())
                    canvas->TextOut(X0 + ox, y, line);
                // A blank line is not drawn but still takes up its height.
                y += h;
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Besides painting, this can change the grid's selection and the record's BackColor. It judges the
// selection by Selection() and the current cell, not by the draw state.
void XnsGrid::PaintSelection(XnsGridCellAttr& attr, const TGridRect& block, const TRect& rect, TGridDrawState)
{
    TColor c = attr.BackColor;
    bool halfWhite = false;
    // A top byte of 0x08 is a mark, not part of the colour: 0x080000FF paints 0x0000FF with a
    // white half.
    if ((std::uint32_t(c) >> 24) == 0x08) {
        c &= 0xFFFFFF;
        attr.BackColor = c;
        halfWhite = true;
    }
    const TGridRect sel = Selection();
    const bool holdsCurrent = inBlock(Col(), Row(), block);
    const bool touchesSelection = inBlock(block.Left, block.Top, sel) || inBlock(block.Right, block.Bottom, sel);
    if ((holdsCurrent || touchesSelection) && attr.CellMerge) {
        // The selection grows to cover the block, the current cell staying its moving corner.
        TGridRect u{std::min(sel.Left, block.Left), std::min(sel.Top, block.Top), std::max(sel.Right, block.Right),
                    std::max(sel.Bottom, block.Bottom)};
        // Right and Bottom must name the current cell. With column 2 current and a block over
        // columns 2 to 4, Left becomes 4 and Right 2.
        if (u.Right != Col())
            std::swap(u.Left, u.Right);
        if (u.Bottom != Row())
            std::swap(u.Top, u.Bottom);
        SetSelection(u);
    }
    TCanvas* canvas = Canvas();
    // Rows picked by Ctrl+click get the selection colour here, except in fixed columns and in
    // blocks that hold the current cell or touch the selection, which keep their own colour.
    if (!holdsCurrent && !touchesSelection && IsRowMultiSelected(block.Top) && block.Left >= FixedCols())
        canvas->Brush()->SetColor(selectCellColor_);
    else
        canvas->Brush()->SetColor(c);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
    if (halfWhite) {
        canvas->Pen()->SetColor(clWhite);
        canvas->Brush()->SetColor(clWhite);
        // Covers the half below the diagonal from top right to bottom left. The pen is white too,
        // so the triangle shows no outline.
        canvas->Polygon({Point(rect.Right, rect.Top), Point(rect.Left, rect.Bottom), Point(rect.Right, rect.Bottom)});
    }
    canvas->Brush()->SetStyle(bsSolid);
}

// Positions count from 1: start is the line's first character, last the latest one that still
// fitted. With characters 10 wide and maxWidth 25, "ABCDE" gives "AB", "CD" and "E". A piece
// exactly maxWidth wide does not fit, and an empty text gives no line.
void XnsGrid::WrapText(TStrings* lines, const UnicodeString& text, int maxWidth)
{
    lines->Clear();
    const int length = int(text.size());
    int start = 1;
    int last = 1;
    for (int i = 1; i <= length; ++i) {
        const UnicodeString piece = text.mid(start - 1, i - start + 1);
        if (Canvas()->TextWidth(piece) < maxWidth) {
            if (i != length)
                last = i;
            else
                lines->Add(text.mid(start - 1));
        } else {
            lines->Add(last < start ? UnicodeString() : text.mid(start - 1, last - start + 1));
            start = last + 1;
            if (i == length)
                lines->Add(text.mid(last));
        }
    }
}

bool XnsGrid::SplitLines(const UnicodeString& text, TStrings* lines)
{
    // Through the ANSI code page, as stored texts go: characters it lacks become its default one.
    const AnsiString bytes = UnicodeToAnsi(text);
    lines->Clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0)
            break;
        lines->Add(AnsiToUnicode(bytes.mid(start, lf - start)));
        start = lf + 1;
    }
    // Text after the last line feed is a line only if there is some: "a\nb\n" gives two lines,
    // while "a\n\nb" gives three, the middle one empty.
    if (start < bytes.size())
        lines->Add(AnsiToUnicode(bytes.mid(start)));
    return true;
}

void XnsGrid::DrawCellBorder(const TGridRect& block, const TRect& rect)
{
    int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    // Keeps the bottom line within the control as well: with Height 180, a B of 200 becomes 179
    // and a B of 100 becomes 99.
    if (block.Bottom == RowCount() - 1)
        B = B < Height() ? B - 1 : Height() - 1;
    if (block.Right == ColCount() - 1)
        R = R - 1;
    TCanvas* canvas = Canvas();
    // The pen is changed in place, so a copy is kept to give the canvas its former pen back.
    auto saved = std::make_unique<TPen>();
    saved->Assign(canvas->Pen());
    canvas->Pen()->SetColor(cellBorderColor_);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Polyline({Point(L, T), Point(R, T), Point(R, B), Point(L, B), Point(L, T)});
    canvas->SetPen(saved.get());
}

// The store takes the column first, the event the row first. The handler changes only this copy,
// not the stored text.
UnicodeString XnsGrid::GetDispCellStr(int ARow, int ACol)
{
    UnicodeString text = GetCellText(ACol, ARow);
    if (OnDispCellStr)
        OnDispCellStr(this, ARow, ACol, text);
    return text;
}

// Takes the cell as given: for a merged block, pass its top left cell to get what DrawCellContent
// asks about.
TTextFit XnsGrid::GetCellFit(int ARow, int ACol)
{
    TTextFit fit{GetDispCellStr(ARow, ACol)};
    if (OnCellFit)
        OnCellFit(this, ARow, ACol, fit);
    return fit;
}
