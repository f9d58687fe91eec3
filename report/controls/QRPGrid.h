// The drawn table control: columns and rows of cells printed on a band, with inner lines, a
// header row and column that can be coloured and joined, and events that let the application
// draw cells, lines and pictures itself.
#pragma once

#include "report/controls/QRPCtrls.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"

#include <functional>
#include <vector>

// Horizontal and vertical alignment of a cell; None takes the grid's.
enum THorizAlignment { haNone, haLeft, haCenter, haRight };
enum TVertAlignment { vaNone, vaTop, vaCenter, vaBottom };

// One cell: text, font, background, alignment and an optional picture (not owned).
class TQRPGridCell : public TObject {
public:
    TQRPGridCell();
    ~TQRPGridCell() override;
    TQRPGridCell(const TQRPGridCell&) = delete;
    TQRPGridCell& operator=(const TQRPGridCell&) = delete;

    UnicodeString Caption;
    TFont* Font;
    TBrush* Brush;
    // Measure and draw in the grid's font instead of the cell's.
    bool ParentFont = true;
    TVertAlignment VertAlignment = vaNone;
    THorizAlignment HorizAlignment = haNone;
    // Drawn at its natural size in the cell, moved by the offsets (screen pixels); not owned.
    TPicture* Picture = nullptr;
    int PicXoff = 0, PicYoff = 0;
    TExportType ExportType = exptText;
    TXLNumFormat XLNumFormat = nfGeneral;
};

// Called for a cell: its column and row, its rectangle in device pixels and the output canvas.
using TCPEventHandler = std::function<void(TObject* Sender, int Xp, int Yp, TRect& cellRect, TCanvas* pCanvas)>;
// Called for an inner line in device pixels: useBmp draws lbmp instead, Done alone draws nothing.
using TDLEventHandler = std::function<void(TObject* Sender, double X1, double Y1, double X2, double Y2, TCanvas* pCanvas,
                                           TBitmap*& lbmp, bool& Done, bool& useBmp)>;

// The spreadsheet column of the first column is the printable's XLColumn.
class TQRPGrid : public TQRPrintable, public TQRBandFollowing {
public:
    // A 65 x 65 grid of 3 columns and 3 rows on a white brush.
    explicit TQRPGrid(TComponent* owner);
    ~TQRPGrid() override;

    // Alignment of cells whose own is None.
    THorizAlignment CellHorizAlignment() const { return FCellHorizAlignment; }
    void SetCellHorizAlignment(THorizAlignment Value) { FCellHorizAlignment = Value; }
    TVertAlignment CellVertAlignment() const { return FCellVertAlignment; }
    void SetCellVertAlignment(TVertAlignment Value) { FCellVertAlignment = Value; }
    // Number of columns and rows; cells are added or freed to match.
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    int Rows() const { return FRows; }
    void SetRows(int Value);
    // Widths of the leading columns and heights of the leading rows in screen pixels; a list
    // covering every column (row) sets the grid's width (height).
    TStrings* ColumnSizes() const { return FColumnSizes; }
    void SetColumnSizes(const TStrings* Value);
    TStrings* RowSizes() const { return FRowSizes; }
    void SetRowSizes(const TStrings* Value);
    // The line under the first row.
    bool DrawFirstRowLine() const { return FDrawFirstRowLine; }
    void SetDrawFirstRowLine(bool Value);
    // Header colours, kept in the cells' brushes; white without such cells.
    TColor FirstRowColor() const;
    void SetFirstRowColor(TColor Value);
    TColor FirstColumnColor() const;
    void SetFirstColumnColor(TColor Value);
    TColor FirstCellColor() const;
    void SetFirstCellColor(TColor Value);
    // No inner lines cross the first column (row).
    bool FirstColumnJoined() const { return FFirstColumnJoined; }
    void SetFirstColumnJoined(bool Value);
    bool FirstRowJoined() const { return FFirstRowJoined; }
    void SetFirstRowJoined(bool Value);
    // The grid's background and its inner lines (owned).
    TBrush* Brush() const { return FBrush; }
    void SetBrush(const TBrush* Value);
    TPen* Pen() const { return FPen; }
    void SetPen(const TPen* Value) { FPen->Assign(Value); }
    // The cell, or nullptr outside the grid.
    TQRPGridCell* Cells(int ACol, int ARow) const;

    TCPEventHandler OnDrawCell, OnPaintCell, OnPrintImage;
    TDLEventHandler OnDrawLine;

    // Prints background, cells, lines and texts on the run's device and hands them to a filter.
    void Print(int OfsX, int OfsY) override;
    // The grid hands its own background to a filter, not through its frame.
    bool FrameExportsBackground() const override { return false; }

protected:
    void Paint() override;

private:
    // Column widths and row heights: design pixels, or report units when printing.
    std::vector<Extended> columnWidths(bool printing, Extended& FL, Extended& AW) const;
    std::vector<Extended> rowHeights(bool printing, Extended& FT, Extended& AH) const;
    std::vector<Extended> sizes(const TStrings* list, int count, Extended available, bool printing) const;
    void exportShape(TQRShapeType kind, TColor penColor, TColor brushColor, bool clearPen, bool clearBrush, int width,
                     int height, Extended x, Extended y);
    void exportImage(const UnicodeString& name, const TGraphic* graphic, Extended x, Extended y);
    void printTexts(TCanvas* canvas, TQRPrinter* device, Extended L, Extended T, Extended FL, Extended FT,
                    const std::vector<Extended>& colW, const std::vector<Extended>& rowH);
    void exportCell(int c, int r, Extended TX, Extended TY, TFont* font);

    THorizAlignment FCellHorizAlignment = haNone;
    TVertAlignment FCellVertAlignment = vaNone;
    TBrush* FBrush;
    TPen* FPen;
    int FRows = 0, FColumns = 0;
    bool FDrawFirstRowLine = true;
    bool FFirstColumnJoined = false, FFirstRowJoined = false;
    TStringList* FColumnSizes;
    TStringList* FRowSizes;
    std::vector<std::vector<TQRPGridCell*>> FCellColumns;
    TBitmap* FLinebmp;
};
