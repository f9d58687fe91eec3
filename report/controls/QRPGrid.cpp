/*
 * Keeps a two-dimensional store of cells and draws it as a table, either on the design canvas or
 * on a report's output device, with copies sent to an export filter while one is running. Cells
 * live column by column in FCellColumns, which SetColumns and SetRows keep in step with FColumns
 * and FRows; the painting loops index by those counts. Paint and Print take their geometry from
 * columnWidths and rowHeights, in pixels and in report units respectively. Print works in layers:
 * background, cell fills and pictures, inner lines, texts through printTexts, and the frame last,
 * so later layers lie over earlier ones.
 */
#include "report/controls/QRPGrid.h"

#include "report/core/QRExportServices.h"
#include "report/core/QRRunCleanup.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include <memory>

namespace {

constexpr TColor white = TColor(0xFFFFFF);

// An entry of a size list as a whole number; anything else counts 20.
int entryPixels(const UnicodeString& entry, bool* ok = nullptr)
{
    // Blanks around the number are dropped first, so " 30 " gives 30. An empty entry, "12.5" or
    // "40px" does not parse and gives 20. A minus sign parses, so a negative size passes through.
    bool good = false;
    const int v = entry.trimmed().toInt(&good);
    if (ok)
        *ok = good;
    return good ? v : 20;
}

} // namespace

// -- TQRPGridCell --------------------------------------------------------------------------------

TQRPGridCell::TQRPGridCell() : Font(new TFont), Brush(new TBrush) {}

TQRPGridCell::~TQRPGridCell()
{
    delete Font;
    delete Brush;
}

// -- TQRPGrid ------------------------------------------------------------------------------------

TQRPGrid::TQRPGrid(TComponent* owner)
    : TQRPrintable(owner), FBrush(new TBrush), FPen(new TPen), FColumnSizes(new TStringList),
      FRowSizes(new TStringList), FLinebmp(new TBitmap)
{
    SetBounds(Left(), Top(), 65, 65);
    FBrush->SetColor(white);
    // The handlers are set after the colour, so the white brush does not ask for a repaint through
    // them during construction. They capture this, which holds because the grid owns both objects
    // and deletes them in its destructor.
    FPen->OnChange = [this](TObject*) { Invalidate(); };
    FBrush->OnChange = [this](TObject*) { Invalidate(); };
    // With no columns yet this just stores the row count; SetColumns then builds 3 columns of
    // FRows cells, 9 in total.
    SetRows(3);
    SetColumns(3);
    SetTransparent(false);
}

TQRPGrid::~TQRPGrid()
{
    // The vectors hold plain pointers, so the cells are deleted one by one; destroying the vectors
    // would not free them.
    for (auto& column : FCellColumns)
        for (TQRPGridCell* cell : column)
            delete cell;
    delete FPen;
    delete FBrush;
    delete FColumnSizes;
    delete FRowSizes;
    delete FLinebmp;
}

TQRPGridCell* TQRPGrid::Cells(int ACol, int ARow) const
{
    // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
    // The limits are the vectors' real sizes, not FColumns and FRows. The cell stays owned by the
    // grid, and its pointer dangles once SetColumns or SetRows removes it.
    if (ACol < 0 || ACol >= int(FCellColumns.size()) || ARow < 0 || ARow >= int(FCellColumns[size_t(ACol)].size()))
        return nullptr;
    return FCellColumns[size_t(ACol)][size_t(ARow)];
}

void TQRPGrid::SetColumns(int Value)
{
    // Shrinking drops trailing columns with their contents and cuts the size list to the new
    // count. Growing keeps the existing cells and appends default ones: going from 3 to 5 columns
    // with 4 rows adds 8 cells.
    FColumns = std::clamp(Value, 0, 0xFFFF);
    while (FColumnSizes->Count() > FColumns)
        FColumnSizes->Delete(FColumnSizes->Count() - 1);
    while (int(FCellColumns.size()) > FColumns) {
        for (TQRPGridCell* cell : FCellColumns.back())
            delete cell;
        FCellColumns.pop_back();
    }
    while (int(FCellColumns.size()) < FColumns) {
        std::vector<TQRPGridCell*> column;
        for (int r = 0; r < FRows; ++r)
            column.push_back(new TQRPGridCell);
        FCellColumns.push_back(std::move(column));
    }
    Invalidate();
}

void TQRPGrid::SetRows(int Value)
{
    FRows = std::clamp(Value, 0, 0xFFFF);
    while (FRowSizes->Count() > FRows)
        FRowSizes->Delete(FRowSizes->Count() - 1);
    // Every column is brought to FRows cells, so the store stays rectangular and Cells(c, r) is
    // non-null for indexes below the two counts. Paint and Print dereference it there without a
    // test.
    for (auto& column : FCellColumns) {
        while (int(column.size()) > FRows) {
            delete column.back();
            column.pop_back();
        }
        while (int(column.size()) < FRows)
            column.push_back(new TQRPGridCell);
    }
    Invalidate();
}

void TQRPGrid::SetColumnSizes(const TStrings* Value)
{
    // The list is copied and cut to the column count before summing, so surplus entries do not
    // widen the grid.
    FColumnSizes->Assign(*Value);
    while (FColumnSizes->Count() > FColumns)
        FColumnSizes->Delete(FColumnSizes->Count() - 1);
    int sum = 0;
    for (int i = 0; i < FColumnSizes->Count(); ++i) {
        bool ok = false;
        // The default is written back so that sizes(), which reads the same text with StrToFloat
        // when printing, meets a number. The list "30", "x", "40" sums to 90 and is stored as
        // "30", "20", "40".
        sum += entryPixels(FColumnSizes->Get(i), &ok);
        if (!ok)
            FColumnSizes->Put(i, QStringLiteral("20"));
    }
    // A partial list leaves the width alone, and sizes() shares out the rest. A full one sets it:
    // 90 pixels of columns with a 1-pixel frame on both sides make a width of 92.
    if (FColumnSizes->Count() == FColumns) {
        const int frame = (FFrame->DrawLeft() ? FFrame->Width() : 0) + (FFrame->DrawRight() ? FFrame->Width() : 0);
        SetBounds(Left(), Top(), sum + frame, Height());
    }
    Invalidate();
}

void TQRPGrid::SetRowSizes(const TStrings* Value)
{
    FRowSizes->Assign(*Value);
    while (FRowSizes->Count() > FRows)
        FRowSizes->Delete(FRowSizes->Count() - 1);
    int sum = 0;
    for (int i = 0; i < FRowSizes->Count(); ++i) {
        bool ok = false;
        sum += entryPixels(FRowSizes->Get(i), &ok);
        if (!ok)
            FRowSizes->Put(i, QStringLiteral("20"));
    }
    // The same rule for the height: the rows plus the drawn top and bottom frame edges, with the
    // width passed back unchanged.
    if (FRowSizes->Count() == FRows) {
        const int frame = (FFrame->DrawTop() ? FFrame->Width() : 0) + (FFrame->DrawBottom() ? FFrame->Width() : 0);
        SetBounds(Left(), Top(), Width(), sum + frame);
    }
    Invalidate();
}

void TQRPGrid::SetDrawFirstRowLine(bool Value)
{
    FDrawFirstRowLine = Value;
    Invalidate();
}

void TQRPGrid::SetFirstColumnJoined(bool Value)
{
    FFirstColumnJoined = Value;
    Invalidate();
}

void TQRPGrid::SetFirstRowJoined(bool Value)
{
    FFirstRowJoined = Value;
    Invalidate();
}

TColor TQRPGrid::FirstCellColor() const
{
    const TQRPGridCell* cell = Cells(0, 0);
    return cell ? cell->Brush->Color() : white;
}

TColor TQRPGrid::FirstRowColor() const
{
    // The last column is sampled because column 0 of this row belongs to the first cell's colour.
    // With a single column the two are the same cell; with none the index is -1 and Cells gives
    // nullptr, hence white.
    const TQRPGridCell* cell = Cells(FColumns - 1, 0);
    return cell ? cell->Brush->Color() : white;
}

TColor TQRPGrid::FirstColumnColor() const
{
    const TQRPGridCell* cell = Cells(0, FRows - 1);
    return cell ? cell->Brush->Color() : white;
}

void TQRPGrid::SetFirstCellColor(TColor Value)
{
    if (TQRPGridCell* cell = Cells(0, 0))
        cell->Brush->SetColor(Value);
    Invalidate();
}

// A grid without rows has no first row, and one without columns no first column: there is no
// cell to colour then.
void TQRPGrid::SetFirstRowColor(TColor Value)
{
    for (int c = 1; c < FColumns; ++c)
        if (TQRPGridCell* cell = Cells(c, 0))
            cell->Brush->SetColor(Value);
    Invalidate();
}

void TQRPGrid::SetFirstColumnColor(TColor Value)
{
    // Row 0 is left to SetFirstCellColor, so in a grid of one row nothing is recoloured here.
    for (int r = 1; r < FRows; ++r)
        if (TQRPGridCell* cell = Cells(0, r))
            cell->Brush->SetColor(Value);
    Invalidate();
}

void TQRPGrid::SetBrush(const TBrush* Value)
{
    // The old colour is taken before Assign overwrites it. A header part whose sampled cell still
    // has that colour follows the brush to the new one, while a part coloured differently keeps
    // its own. Cells outside the header row and column are not touched, and with either header
    // joined no cell is.
    const TColor current = FBrush->Color();
    if (!FFirstColumnJoined && !FFirstRowJoined && Value->Color() != current) {
        if (FirstCellColor() == current)
            SetFirstCellColor(Value->Color());
        if (FirstColumnColor() == current)
            SetFirstColumnColor(Value->Color());
        if (FirstRowColor() == current)
            SetFirstRowColor(Value->Color());
    }
    FBrush->Assign(Value);
    Invalidate();
}

std::vector<Extended> TQRPGrid::sizes(const TStrings* list, int count, Extended available, bool printing) const
{
    // Report units are tenths of a millimetre, 254 to the inch, so at 96 pixels per inch a listed
    // 48 becomes 127 units.
    const Extended perPixel = Extended(254) / QRScreenPixelsPerInch;
    std::vector<Extended> listed;
    Extended sum = 0;
    // Entries beyond count are ignored, so n is at most count, and the division by count - n below
    // is reached only while an unlisted column or row remains.
    for (int i = 0; i < list->Count() && i < count; ++i) {
        const Extended v = printing ? StrToFloat(list->Get(i)) * perPixel : entryPixels(list->Get(i));
        listed.push_back(v);
        sum += v;
    }
    std::vector<Extended> out;
    const int n = int(listed.size());
    // Listed sizes come first, then the unlisted ones share what remains equally: with 100
    // available, 3 columns and one entry of 40, the result is 40, 30, 30. Equal shares in the
    // design view without a list are whole pixels, so 65 over 3 gives 21 each and 2 pixels stay
    // over. A count of 0 returns an empty result without dividing.
    for (int i = 0; i < count; ++i) {
        if (i < n)
            out.push_back(listed[size_t(i)]);
        else if (n == 0)
            out.push_back(printing ? available / count : Extended(int(available) / count));
        else
            out.push_back(printing ? (available - sum) / (count - n) : QRRound((available - sum) / (count - n)));
    }
    return out;
}

std::vector<Extended> TQRPGrid::columnWidths(bool printing, Extended& FL, Extended& AW) const
{
    // The frame width is in pixels; for printing it is rounded to whole units, so 1 pixel at 96
    // per inch becomes 3 rather than 2.65. FL is where the first column starts inside the grid, AW
    // the width left between the drawn frame edges.
    const Extended fw = printing ? QRRound(Extended(FFrame->Width()) / QRScreenPixelsPerInch * 254) : FFrame->Width();
    FL = FFrame->DrawLeft() ? fw : 0;
    AW = (printing ? FSize->Width() : Width()) - (FFrame->DrawLeft() ? fw : 0) - (FFrame->DrawRight() ? fw : 0);
    return sizes(FColumnSizes, FColumns, AW, printing);
}

std::vector<Extended> TQRPGrid::rowHeights(bool printing, Extended& FT, Extended& AH) const
{
    // The same computation down the page: FT is the start of the first row, AH the height between
    // the top and bottom edges.
    const Extended fw = printing ? QRRound(Extended(FFrame->Width()) / QRScreenPixelsPerInch * 254) : FFrame->Width();
    FT = FFrame->DrawTop() ? fw : 0;
    AH = (printing ? FSize->Height() : Height()) - (FFrame->DrawTop() ? fw : 0) - (FFrame->DrawBottom() ? fw : 0);
    return sizes(FRowSizes, FRows, AH, printing);
}

void TQRPGrid::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->SetPen(FPen);
    canvas->SetBrush(FBrush);
    Extended FL, AW, FT, AH;
    const std::vector<Extended> colW = columnWidths(false, FL, AW);
    const std::vector<Extended> rowH = rowHeights(false, FT, AH);
    const auto px = [](Extended v) { return int(v); };
    // Cells are filled before the lines are drawn, because a fill reaches up to the neighbouring
    // cell's edge and would cover a line there.
    if (!Transparent()) {
        Extended x = 0;
        for (int c = 0; c < FColumns; ++c) {
            Extended y = 0;
            for (int r = 0; r < FRows; ++r) {
                canvas->SetBrush(Cells(c, r)->Brush);
                canvas->FillRect(Rect(px(x + FL), px(y + FT), px(x + colW[size_t(c)] + FL), px(y + rowH[size_t(r)] + FT)));
                y += rowH[size_t(r)];
            }
            x += colW[size_t(c)];
        }
    }
    if (FRows > 1) {
        Extended y = 0;
        for (int i = 1; i < FRows; ++i) {
            y += rowH[size_t(i - 1)];
            // y has already moved past the row above, so leaving out the line under row 0 does not
            // shift the others.
            if (i > 1 || FDrawFirstRowLine) {
                // With a joined first column the line starts at that column's right edge. The
                // count test guards colW[0], since a grid can have rows but no columns here.
                canvas->MoveTo(FFirstColumnJoined && FColumns > 0 ? px(colW[0] + FL) : 0, px(y + FT));
                canvas->LineTo(Width(), px(y + FT));
            }
        }
    }
    if (FColumns > 1) {
        Extended x = 0;
        for (int j = 1; j < FColumns; ++j) {
            x += colW[size_t(j - 1)];
            canvas->MoveTo(px(x + FL), FFirstRowJoined && FRows > 0 ? px(rowH[0] + FT) : 0);
            canvas->LineTo(px(x + FL), Height());
        }
    }
    PaintCorners();
    // Pixels per report unit at the current zoom: 96 / 254, about 0.378, at zoom 100. The frame
    // rectangle ends one pixel short of the control's size so that its right and bottom edges fall
    // inside.
    const Extended factor = Extended(Zoom()) / 100 * QRScreenPixelsPerInch / 254;
    FFrame->PaintIt(canvas, Rect(0, 0, Width() - 1, Height() - 1), factor, factor);
}

void TQRPGrid::exportShape(TQRShapeType kind, TColor penColor, TColor brushColor, bool clearPen, bool clearBrush,
                           int width, int height, Extended x, Extended y)
{
    TQRExportFilter* filter = FParentReport ? FParentReport->ExportFilter() : nullptr;
    if (!filter)
        return;
    // The shape is a carrier for one call: it is destroyed on return, so its pointer is valid only
    // while AcceptGraphic runs. Width and height are pixels, and the callers take x and y from the
    // device's XPos and YPos.
    const std::unique_ptr<TQRShape> shape = std::make_unique<TQRShape>(this);
    shape->SetShape(kind);
    shape->Pen()->SetStyle(clearPen ? psClear : psSolid);
    shape->Pen()->SetWidth(1);
    shape->Pen()->SetColor(penColor);
    shape->Brush()->SetStyle(clearBrush ? bsClear : bsSolid);
    shape->Brush()->SetColor(brushColor);
    shape->SetBounds(0, 0, width, height);
    filter->AcceptGraphic(x, y, shape.get());
}

void TQRPGrid::exportImage(const UnicodeString& name, const TGraphic* graphic, Extended x, Extended y)
{
    TQRExportFilter* filter = FParentReport ? FParentReport->ExportFilter() : nullptr;
    if (!filter || !graphic)
        return;
    // This image also lives for one call. The line pictures reuse a single name for many lines,
    // and the previous image is gone before the next one takes that name.
    const std::unique_ptr<TQRImage> image = std::make_unique<TQRImage>(this);
    // A grid without a name hands over an unnamed picture rather than an invalid name.
    if (!name.isEmpty())
        image->SetName(name);
    image->SetBounds(0, 0, graphic->Width(), graphic->Height());
    image->Picture()->Assign(graphic);
    filter->AcceptGraphic(x, y, image.get());
}

void TQRPGrid::Print(int OfsX, int OfsY)
{
    // Returning here also ensures that colW[0] and rowH[0], used for the joined headers below,
    // exist.
    if (FColumns == 0 || FRows == 0)
        return;
    // Stands ahead of the reads of FSize, so a position or height the follower changes is the one
    // used below. It lives until Print returns.
    const TQRBandFollower follow(this, FFixBottomPosition, FStretchHeightWithBand, OfsY);
    TCustomRororAvu* report = FParentReport;
    TQRPrinter* device = FQRPrinter ? FQRPrinter : report ? report->QRPrinter() : nullptr;
    TCanvas* canvas = device ? device->GetCanvas() : nullptr;
    if (!canvas || !Enabled())
        return;
    const bool exporting = report->Exporting() && report->ExportFilter();
    const Extended L = FSize->Left() + OfsX, T = FSize->Top() + OfsY;
    const Extended W = FSize->Width(), H = FSize->Height();
    Extended FL, AW, FT, AH;
    // From here on positions are kept in report units and turned into device pixels by XPos and
    // YPos when something is drawn; XFactor and YFactor convert plain lengths.
    const std::vector<Extended> colW = columnWidths(true, FL, AW);
    const std::vector<Extended> rowH = rowHeights(true, FT, AH);

    // The canvas belongs to the device, not to the grid, so its background mode is put back after
    // the texts.
    const std::uint32_t savedMode = canvas->BkMode();
    canvas->SetBkMode(Transparent() ? TRANSPARENT : OPAQUE);
    canvas->SetBrush(FBrush);
    canvas->SetPen(FPen);
    if (!Transparent()) {
        // Covers the full area including the strip under the frame, which the cell fills below do
        // not reach. A white background is not sent to the filter, and neither are white cells.
        canvas->FillRect(Rect(device->XPos(L), device->YPos(T), device->XPos(L + W), device->YPos(T + H)));
        if (exporting && FBrush->Color() != white)
            exportShape(qrsRectangle, clBlack, FBrush->Color(), true, false, Width(), Height(), device->XPos(L),
                        device->YPos(T));
        Extended colX = 0;
        for (int c = 0; c < FColumns; ++c) {
            Extended rowY = 0;
            for (int r = 0; r < FRows; ++r) {
                TQRPGridCell* cell = Cells(c, r);
                canvas->SetBrush(cell->Brush);
                // Both edges are converted from running totals in units instead of adding up
                // rounded pixel widths, so rounding does not build up across a wide grid and
                // neighbouring cells meet at a common edge.
                const Extended cl = L + colX + FL, ct = T + rowY + FT;
                TRect cr = Rect(device->XPos(cl), device->YPos(ct), device->XPos(cl + colW[size_t(c)]),
                                device->YPos(ct + rowH[size_t(r)]));
                canvas->FillRect(cr);
                if (exporting && cell->Brush->Color() != white)
                    exportShape(qrsRectangle, clBlack, cell->Brush->Color(), true, false,
                                QRRound(colW[size_t(c)] * device->XFactor()), QRRound(rowH[size_t(r)] * device->YFactor()),
                                device->XPos(cl), device->YPos(ct));
                // Runs after the fill and before the cell's own picture, so the application's
                // drawing lies over the background and under that picture. A change to cr has no
                // later effect, as the picture is placed from cl and ct.
                if (OnPrintImage)
                    OnPrintImage(cell, c, r, cr, canvas);
                const TGraphic* graphic = cell->Picture ? cell->Picture->Graphic() : nullptr;
                if (graphic && !graphic->Empty()) {
                    // Natural size and offsets are screen pixels, converted as the image control's.
                    const Extended perPixel = Extended(254) / QRScreenPixelsPerInch;
                    const int x = device->XPos(cl + cell->PicXoff * perPixel);
                    const int y = device->YPos(ct + cell->PicYoff * perPixel);
                    const TRect pr = Bounds(x, y, QRRound(graphic->Width() * perPixel * device->XFactor()),
                                            QRRound(graphic->Height() * perPixel * device->YFactor()));
                    try {
                        canvas->StretchDraw(pr, graphic);
                    } catch (const std::exception&) {
                        // A picture that cannot be drawn leaves the cell without it.
                    }
                    // The picture is handed over even if drawing it failed. In a grid named
                    // "Stock" the one in column 2, row 0 is called "Stock20".
                    if (exporting)
                        exportImage(Name().isEmpty() ? UnicodeString() : Name() + QString::number(c) + QString::number(r),
                                    graphic, x, y);
                }
                rowY += rowH[size_t(r)];
            }
            colX += colW[size_t(c)];
        }
    }
    // The cell handlers were given the canvas and may have left another pen on it.
    canvas->SetPen(FPen);
    // Inner lines, each offered to OnDrawLine first.
    const auto offerLine = [&](double x1, double y1, double x2, double y2, bool& done, bool& useBmp) {
        // Size and flags are reset for each line, so the previous answer does not carry over. The
        // handler receives FLinebmp by reference: a bitmap it puts there is kept for later lines
        // and deleted with the grid.
        FLinebmp->SetSize(Width(), 1);
        done = false;
        useBmp = false;
        if (OnDrawLine)
            OnDrawLine(this, x1, y1, x2, y2, canvas, FLinebmp, done, useBmp);
    };
    if (FRows > 1) {
        Extended lineY = 0;
        for (int i = 1; i < FRows; ++i) {
            // The position advances before the first line may be skipped, so the later lines stay
            // in place.
            lineY += rowH[size_t(i - 1)];
            if (i == 1 && !FDrawFirstRowLine)
                continue;
            const int y = device->YPos(T + lineY + FT);
            const int x0 = FFirstColumnJoined ? device->XPos(L + colW[0] + FL) : device->XPos(L);
            canvas->MoveTo(x0, y);
            bool done, useBmp;
            offerLine(device->XPos(L), y, x0, y, done, useBmp);
            // useBmp is tested first, so done has no effect once a bitmap is wanted.
            if (useBmp) {
                canvas->Draw(device->XPos(L), y, FLinebmp);
                if (exporting)
                    exportImage(QStringLiteral("LineImage_H"), FLinebmp, x0, y);
            } else if (!done) {
                // The handler may have changed the pen or moved the drawing position, so both are
                // set again before the default line.
                canvas->SetPen(FPen);
                canvas->MoveTo(x0, y);
                canvas->LineTo(device->XPos(L + W), y);
                // The second rounded term is 1 for a device at screen resolution, where XFactor
                // equals 96 / 254, and drops to 0 at much higher resolutions. The filter gets a
                // black line of pen width 1, whatever FPen holds.
                if (exporting)
                    exportShape(qrsHorLine, clBlack, clWhite, false, true,
                                QRRound(AW * device->XFactor()) + QRRound(QRScreenPixelsPerInch / 254.0 / device->XFactor()),
                                1, x0, y);
            }
        }
    }
    if (FColumns > 1) {
        Extended lineX = 0;
        for (int j = 1; j < FColumns; ++j) {
            // Columns mirror the rows, except that no setting leaves out the first line. With a
            // joined first row the line starts at that row's lower edge.
            lineX += colW[size_t(j - 1)];
            const int x = device->XPos(L + lineX + FL);
            const int y0 = FFirstRowJoined ? device->YPos(T + rowH[0] + FT) : device->YPos(T);
            canvas->MoveTo(x, y0);
            bool done, useBmp;
            offerLine(x, device->YPos(T), x, y0, done, useBmp);
            if (useBmp) {
                canvas->Draw(x, device->YPos(T), FLinebmp);
                if (exporting)
                    exportImage(QStringLiteral("LineImage_V"), FLinebmp, x, y0);
            } else if (!done) {
                canvas->SetPen(FPen);
                canvas->MoveTo(x, y0);
                canvas->LineTo(x, device->YPos(T + H));
                if (exporting)
                    exportShape(qrsVertLine, clBlack, clWhite, false, true, 1, Height(), x, y0);
            }
        }
    }
    // Texts follow the fills and lines so that neither covers them.
    printTexts(canvas, device, L, T, FL, FT, colW, rowH);
    canvas->SetBkMode(savedMode);
    // An export hands the frame to the filter on its pass, as the text controls do.
    if ((report->FinalPass() || exporting) && FFrame->AnyFrame())
        FFrame->PaintIt(canvas, Rect(device->XPos(L), device->YPos(T), device->XPos(L + W), device->YPos(T + H)),
                        device->XFactor(), device->YFactor());
}

void TQRPGrid::printTexts(TCanvas* canvas, TQRPrinter* device, Extended L, Extended T, Extended FL, Extended FT,
                          const std::vector<Extended>& colW, const std::vector<Extended>& rowH)
{
    TCustomRororAvu* report = FParentReport;
    const bool exporting = report->Exporting() && report->ExportFilter();
    // Texts keep a margin of the pen width plus 5 units at the sides, and plus 3 above and below.
    // With a pen width of 1, a column 200 units wide holds text from 6 to 194: TX starts 6 in, and
    // the rectangle is 200 - 12 = 188 wide.
    const int PW = canvas->Pen()->Width();
    Extended colX = PW + 5;
    for (int c = 0; c < FColumns; ++c) {
        Extended rowY = PW + 3;
        const Extended cw = colW[size_t(c)];
        for (int r = 0; r < FRows; ++r) {
            TQRPGridCell* cell = Cells(c, r);
            const Extended rh = rowH[size_t(r)];
            Extended TX = L + colX + FL, TY = T + rowY + FT;
            // An empty cell is offered to OnDrawCell with a slightly different rectangle and sends
            // no text to a filter; a cell with a caption goes to OnPaintCell instead.
            if (cell->Caption.isEmpty()) {
                TRect er = Rect(device->XPos(TX - 2), device->YPos(TY), device->XPos(TX + cw - 5), device->YPos(TY + rh - 4));
                if (OnDrawCell)
                    OnDrawCell(this, c, r, er, canvas);
            } else {
                const auto chooseFont = [&] { canvas->SetFont(cell->ParentFont ? Font() : cell->Font); };
                chooseFont();
                // haNone on the cell takes the grid's setting; haNone there as well ends in the
                // default branch, which aligns left.
                const THorizAlignment HA = cell->HorizAlignment == haNone ? FCellHorizAlignment : cell->HorizAlignment;
                TRect tr = Rect(device->XPos(TX), device->YPos(TY), device->XPos(TX + cw - 2 * (PW + 5)),
                                device->YPos(TY + rh - 2 * (PW + 3)));
                switch (HA) {
                case haCenter:
                    // The flag makes TX the middle of the text, so TX moves by half the inner
                    // width, 94 of the 188 units in the margin example.
                    canvas->SetTextAlign(TA_CENTER | TA_TOP);
                    TX += (cw - 2 * (PW + 5)) / 2;
                    break;
                case haRight:
                    canvas->SetTextAlign(TA_RIGHT | TA_TOP);
                    TX += cw - 2 * (PW + 5);
                    // The last slanted letter can lean past the anchor and be cut at the right
                    // edge of tr, so italic text is anchored a space's width further left.
                    if (canvas->Font()->Style().Contains(fsItalic))
                        TX -= report->TextWidth(canvas->Font(), QStringLiteral(" "));
                    break;
                default: canvas->SetTextAlign(TA_LEFT | TA_TOP); break;
                }
                const TVertAlignment VA = cell->VertAlignment == vaNone ? FCellVertAlignment : cell->VertAlignment;
                // spare is in device pixels and TY in report units, hence the division by YFactor.
                // With 60 pixels spare and 2 pixels per unit, centring moves the text down 15
                // units and bottom alignment 30. The height is that of a fixed sample, so captions
                // in the same font line up whatever letters they contain.
                const Extended spare = tr.Bottom - tr.Top - report->TextHeight(canvas->Font(), QStringLiteral("Yy"));
                if (VA == vaCenter)
                    TY += spare / (device->YFactor() * 2);
                else if (VA == vaBottom)
                    TY += spare / device->YFactor();
                // The handler may alter tr, which then clips the text, but TX and TY are already
                // settled. It may also change the brush and font, so both are chosen again below.
                if (OnPaintCell)
                    OnPaintCell(this, c, r, tr, canvas);
                canvas->SetBrush(cell->Brush);
                chooseFont();
                // Clipped to the text rectangle without a fill: the cell is already painted.
                const TBrushStyle style = canvas->Brush()->Style();
                canvas->Brush()->SetStyle(bsClear);
                canvas->TextRect(tr, device->XPos(TX), device->YPos(TY), cell->Caption);
                canvas->Brush()->SetStyle(style);
                if (exporting)
                    exportCell(c, r, TX, TY, canvas->Font());
            }
            rowY += rh;
        }
        colX += cw;
    }
}

void TQRPGrid::exportCell(int c, int r, Extended TX, Extended TY, TFont* font)
{
    TQRExportFilter* filter = FParentReport->ExportFilter();
    TQRPGridCell* cell = Cells(c, r);
    // Other filters get the caption with the cell's own brush colour, without the header colours
    // looked up below.
    if (!AsXLSXDocumentFilter(filter)) {
        filter->TextOut(TX, TY, font, cell->Brush->Color(), taLeftJustify, cell->Caption);
        return;
    }
    // A spreadsheet gets one cell per grid cell, in the grid's columns, placed in the same units
    // as the text controls' records so that rows sort with the rest of the page.
    TExportInfoRec rec;
    rec.Xpos = TX;
    rec.Ypos = TY;
    rec.Font = font;
    const TColor white = TColor(0xFFFFFF);
    // White counts as not set and falls through: a white corner cell tries the first row's colour,
    // then the first column's, then its own brush. FirstRowColor reads the last column's cell, so
    // that colour, unless white, stands for the rest of the header row.
    if (c == 0 && r == 0 && FirstCellColor() != white)
        rec.BGColor = FirstCellColor();
    else if (r == 0 && FirstRowColor() != white)
        rec.BGColor = FirstRowColor();
    else if (c == 0 && FirstColumnColor() != white)
        rec.BGColor = FirstColumnColor();
    else
        rec.BGColor = cell->Brush->Color();
    rec.Alignment = cell->HorizAlignment == haCenter  ? taCenter
                    : cell->HorizAlignment == haRight ? taRightJustify
                                                      : taLeftJustify;
    rec.Text = cell->Caption;
    // With an XLColumn of 2, the third grid column, c = 2, goes to spreadsheet column 4.
    rec.Column = XLColumn + c;
    rec.ExportAs = cell->ExportType;
    rec.XLNumFormat = cell->XLNumFormat;
    filter->TextOutRec(rec);
}
