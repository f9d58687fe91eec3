#include "PrintControls.h"

#include "FieldFit.h"
#include "MainForm.h"
#include "PageRecords.h"

#include "controls/XnsGrid.h"
#include "model/Catalogue.h"
#include "platform/graphics/Picture.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"
#include "report/core/QRBands.h"

#include <algorithm>

namespace {

// Box edges of digit box i of count over [left, left + width].
Extended boxEdge(Extended left, Extended width, int i, int count)
{
    return left + width * i / count;
}

} // namespace

TAlignment RecordAlignment(int alignment)
{
    switch (alignment) {
    case 1: return taRightJustify;
    case 2: return taCenter;
    default: return taLeftJustify;
    }
}

TQRShape* AddProbeShape(TQRBand* band)
{
    auto* probe = new TQRShape(band);
    probe->SetParent(band);
    probe->SetName(QLatin1String(ProbeShapeName));
    probe->SetBounds(0, 0, 5, 5);
    return probe;
}

TReportControlBuilder::TReportControlBuilder(TQRBand* band) : band_(band)
{
    for (int i = 0; i < band_->ControlCount(); ++i)
        if (auto* shape = dynamic_cast<TQRShape*>(band_->Controls(i)); shape && shape->Name() == QLatin1String(ProbeShapeName))
            probe_ = shape;
}

void TReportControlBuilder::place(TQRPrintable* control, Extended left, Extended top, Extended width, Extended height)
{
    control->Size()->SetValues(height, left, top, width);
}

TQRShape* TReportControlBuilder::AddFrame(Extended left, Extended top, Extended width, Extended height, bool clearBrush)
{
    auto* frame = new TQRShape(band_);
    frame->SetParent(band_);
    frame->Brush()->SetStyle(clearBrush ? bsClear : bsSolid);
    place(frame, left, top, width, height);
    if (probe_) {
        probe_->Size()->SetValue(TQRSizeValue::Left, left + width);
        probe_->Size()->SetValue(TQRSizeValue::Top, top + height);
        frame->SetWidth(std::max(probe_->Left() - frame->Left(), 1));
        frame->SetHeight(std::max(probe_->Top() - frame->Top(), 1));
    }
    return frame;
}

TQRShape* TReportControlBuilder::AddShape(const typDocCompo& record)
{
    if (record.ObjectType != otCLine)
        return AddFrame(record.Left, record.Top, record.Width, record.Height);
    auto* line = new TQRShape(band_);
    line->SetParent(band_);
    place(line, record.Left, record.Top, record.Width, LineHeightMM);
    line->SetShape(qrsHorLine);
    return line;
}

TQRLabel* TReportControlBuilder::measuredLabel(const typFontInfo& font, TAlignment alignment,
                                               const UnicodeString& text, Extended* height)
{
    auto* label = new TQRLabel(band_);
    label->SetParent(band_);
    label->SetAutoSize(true);
    // Japanese text has no blanks to break at: a line breaks between any two characters.
    label->SetWrapStyle(BreakAnywhere);
    // The text sets the height: start below any text, so the label grows to the text alone.
    label->SetHeight(0);
    ApplyFontInfo(font, label->Font(), false);
    label->SetAlignment(alignment);
    label->SetCaption(text);
    *height = label->Size()->Height();
    label->SetAutoSize(false);
    return label;
}

void TReportControlBuilder::keepOneLine(TQRLabel* label, TAlignment alignment, Extended inset, Extended& left, Extended& width)
{
    // The page sets its text on whole pixels with hinted advances, the printer and the PDF at the
    // exact size: a text that just fits its box on the page is a little wider there.
    const Extended needed = label->Size()->Width() + OneLineSlackMM;
    const Extended room = width - 2 * inset;
    if (needed <= room)
        return;
    const Extended extra = needed - room;
    left -= alignment == taRightJustify ? extra : alignment == taCenter ? extra / 2 : 0;
    width += extra;
    label->SetTransparent(true);
}

TQRLabel* TReportControlBuilder::AddText(Extended left, Extended top, Extended width, Extended height,
                                         const typFontInfo& font, int alignment, const UnicodeString& text,
                                         bool framed, TTallText tall, bool shownWhole)
{
    Extended h = 0;
    TQRLabel* label = measuredLabel(font, RecordAlignment(alignment), text, &h);
    const Extended oneLine = h;
    const Extended inset = framed ? TextInsetMM : 0;
    if (shownWhole)
        keepOneLine(label, RecordAlignment(alignment), inset, left, width);
    // A label's text wider than its box breaks into lines and takes the whole box from its top,
    // so the lines after the first are not cut off by a box one line high. A field keeps one line.
    if (tall == TTallText::KeepBox) {
        label->Size()->SetValue(TQRSizeValue::Width, width - 2 * inset);
        label->SetCaption(text);
        if (label->FormattedLines()->Count() > 1)
            h = height;
    }
    Extended placedTop = top;
    Extended placedHeight = height;
    if (h < height) {
        placedHeight = h;
        placedTop = top + (height - h) * 0.5;
        // Room below the text within the box, the text staying where it is.
        placedHeight += std::min(LineRoomMM, (height - h) * 0.5);
    } else if (h > height && tall == TTallText::GrowUpward) {
        placedHeight = h + LineRoomMM;
        placedTop = top - (h - height) - LineRoomMM;
    }
    // A box lower than one line would print nothing at all: the first line overflows it instead.
    if (placedHeight < oneLine)
        placedHeight = oneLine + LineRoomMM;
    place(label, left + inset, placedTop, width - 2 * inset, placedHeight);
    return label;
}

TQRLabel* TReportControlBuilder::AddFigureLine(Extended left, Extended top, Extended width, Extended height,
                                               const typFontInfo& font, int alignment, const UnicodeString& text)
{
    Extended h = 0;
    const TAlignment a = RecordAlignment(alignment);
    TQRLabel* label = measuredLabel(font, a, text, &h);
    keepOneLine(label, a, TextInsetMM, left, width);
    // Centred as the page centres it; a box lower than the line lets it overflow on both sides.
    place(label, left + TextInsetMM, top + (height - h) * 0.5, width - 2 * TextInsetMM, h + LineRoomMM);
    return label;
}

TQRImage* TReportControlBuilder::AddImage(Extended left, Extended top, Extended width, Extended height,
                                          const TPicture* picture)
{
    auto* image = new TQRImage(band_);
    image->SetParent(band_);
    image->SetAutoSize(false);
    image->SetCenter(true);
    place(image, left, top, width, height);
    if (picture && picture->Width() > 0 && picture->Height() > 0)
        image->Picture()->Assign(picture);
    return image;
}

void TReportControlBuilder::AddDigitBoxes(Extended left, Extended top, Extended width, Extended height,
                                          const typFontInfo& font, int figures, const UnicodeString& text)
{
    // As many boxes as the screen divides the field or cell into.
    const int count = BoundedDigitBoxes(figures);
    const int n = int(text.size());
    for (int i = 0; i < count; ++i) {
        // Box i carries character n - count + 1 + i (1-based): the text ends in the last box.
        const int character = n - count + i;
        if (character < 0)
            continue;
        Extended h = 0;
        TQRLabel* label = measuredLabel(font, taCenter, text.mid(character, 1), &h);
        Extended placedTop = top;
        if (h < height)
            placedTop = top + (height - h) * 0.5;
        else if (h > height)
            placedTop = top - (h - height);
        place(label, boxEdge(left, width, i, count) + DigitInsetMM, placedTop, width / count - 2 * DigitInsetMM, h);
    }
    for (int k = 1; k < count; ++k) {
        auto* separator = new TQRShape(band_);
        separator->SetParent(band_);
        separator->SetShape(qrsVertLine);
        separator->Pen()->SetStyle(psDot);
        place(separator, boxEdge(left, width, k, count), top, SeparatorWidthMM, height);
    }
    AddFrame(left, top, width, height, true);
}

std::vector<std::pair<int, int>> TReportControlBuilder::AddItemTable(XnsGrid* grid, const typDocCompo& table,
                                                                    const std::vector<const typDocCompo*>& columns)
{
    std::vector<std::pair<int, int>> marked;
    const int cols = grid->ColCount();
    const int rows = grid->RowCount();
    if (cols < 1 || rows < 1)
        return marked;
    // One line of the table's font, for the cells too low to hold one inside their insets.
    Extended line = 0;
    delete measuredLabel(table.Font, taLeftJustify, QStringLiteral("8"), &line);
    const Extended lineBox = line + LineRoomMM;
    for (int c = 0; c < cols; ++c) {
        const typDocCompo* column = size_t(c) < columns.size() ? columns[size_t(c)] : nullptr;
        const Extended x = column ? column->Left : table.Left + table.Width * c / cols;
        const Extended w = CellWidthMM(table, column, cols);
        const int alignment = column ? column->Alignment : 0;
        for (int r = 0; r < rows; ++r) {
            const Extended y = table.Top + table.Height * r / rows;
            // The next row's top, by the same expression, so rows meet without a rounding gap.
            const Extended h = table.Top + table.Height * (r + 1) / rows - y;
            AddFrame(x, y, w, h);
            const UnicodeString text = grid->GetDispCellStr(r, c);
            if (IsFigureCell(r, c)) {
                const TFieldFit fit = FitCell(table.Font, column, w, text);
                if (fit.Marked)
                    marked.emplace_back(r, c);
                // Without a box to divide the cell into, the screen shows the cell as any other one.
                if (column && column->FigureLine && column->Figures >= 1) {
                    AddDigitBoxes(x, y, w, h, table.Font, column->Figures, fit.Text);
                    continue;
                }
                if (!fit.Text.isEmpty()) {
                    typFontInfo font = table.Font;
                    font.Size = fit.Points;
                    AddFigureLine(x, y, w, h, font, alignment, fit.Text);
                    continue;
                }
            }
            TQRLabel* label = new TQRLabel(band_);
            label->SetParent(band_);
            label->SetAutoSize(false);
            ApplyFontInfo(table.Font, label->Font(), false);
            label->SetAlignment(r == 0 ? taCenter : RecordAlignment(alignment));
            label->SetCaption(text);
            if (h - 2 * TextInsetMM >= lineBox) {
                place(label, x + TextInsetMM, y + TextInsetMM, w - 2 * TextInsetMM, h - 2 * TextInsetMM);
            } else {
                // The engine prints no line taller than its label: the line is centred on the
                // cell instead, overflowing it only when the cell is lower than the line.
                place(label, x + TextInsetMM, y + std::max<Extended>(0, (h - lineBox) * 0.5), w - 2 * TextInsetMM, lineBox);
            }
        }
    }
    return marked;
}
