#include "FormatRange.h"

#include "TextMeasure.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

// Where the layout copy keeps what a run was written with: its face name and point size.
constexpr int FaceProperty = QTextFormat::UserProperty + 1;
constexpr int PointsProperty = QTextFormat::UserProperty + 2;

constexpr double TwipsPer96Pixel = 15.0;  // 1440 / 96

// The font a run of the source document asks for; what the run leaves open comes from the
// document's default font. Its height counts pixels of a device of `ppi` pixels per inch.
void fillFont(TFont& font, const QTextCharFormat& format, const QFont& fallback, int ppi)
{
    QString face = format.property(FaceProperty).toString();
    if (face.isEmpty()) {
        const QStringList families = format.fontFamilies().toStringList();
        face = !families.isEmpty() ? families.first() : fallback.family();
    }
    double points = format.hasProperty(PointsProperty) ? format.doubleProperty(PointsProperty)
                    : format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                      : fallback.pointSizeF();
    if (points <= 0)
        points = 10;
    font.SetPixelsPerInch(ppi);
    font.SetName(face);
    font.SetHeight(-std::max(1, int(std::lround(points * ppi / 72.0))));
    TFontStyles style;
    const bool bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold : fallback.bold();
    if (bold)
        style << fsBold;
    if (format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : fallback.italic())
        style << fsItalic;
    if (format.hasProperty(QTextFormat::TextUnderlineStyle) ? format.fontUnderline() : fallback.underline())
        style << fsUnderline;
    if (format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : fallback.strikeOut())
        style << fsStrikeOut;
    font.SetStyle(style);
}

// The source format with its font replaced by the one that draws it at 96 pixels per inch, and
// the face and size as written kept beside it.
QTextCharFormat measuredFormat(QTextCharFormat format, const QFont& fallback)
{
    TFont font;
    fillFont(font, format, fallback, ScreenPixelsPerInch);
    const double points = -font.Height() * 72.0 / ScreenPixelsPerInch;
    format.setProperty(PointsProperty, format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                       : fallback.pointSizeF() > 0                    ? fallback.pointSizeF()
                                                                                      : points);
    format.setProperty(FaceProperty, font.Name());
    format.clearProperty(QTextFormat::FontPointSize);
    format.setFont(font.ToQFont(), QTextCharFormat::FontPropertiesAll);
    return format;
}

TColor fromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// A line of the layout copy with its place in the document.
struct PlacedLine {
    QTextBlock block;
    QTextLine line;
    double top = 0;     // document y of the line's top, 96 per inch
    double bottom = 0;  // document y of the line's bottom
    int end = 0;        // first character after the line (its paragraph end included)
};

PlacedLine place(const QTextBlock& block, const QTextLine& line)
{
    const QTextLayout* layout = block.layout();
    PlacedLine p{block, line, layout->position().y() + line.y(), 0, 0};
    p.bottom = p.top + line.height();
    const bool last = line.lineNumber() == layout->lineCount() - 1;
    p.end = last ? block.position() + block.length() : block.position() + line.textStart() + line.textLength();
    return p;
}

// The next line after `p`, in its paragraph or the next non-empty one; invalid at the end.
bool nextLine(PlacedLine& p)
{
    if (p.line.lineNumber() + 1 < p.block.layout()->lineCount()) {
        p = place(p.block, p.block.layout()->lineAt(p.line.lineNumber() + 1));
        return true;
    }
    for (QTextBlock b = p.block.next(); b.isValid(); b = b.next()) {
        if (b.layout()->lineCount() > 0) {
            p = place(b, b.layout()->lineAt(0));
            return true;
        }
    }
    return false;
}

// Draws one line's runs: highlight fills first, then the text piece by piece (tabs and line
// separators are gaps, not glyphs).
void drawLine(TCanvas& canvas, const PlacedLine& p, double startY, int leftPx, int topPx, double scale,
              const QFont& fallback, TColor defaultColor)
{
    const int ppi = canvas.PixelsPerInch();
    const QTextLayout* layout = p.block.layout();
    const double originX = layout->position().x();
    const int lineStart = p.line.textStart();
    const int lineEnd = lineStart + p.line.textLength();
    const double baseline = p.top + p.line.ascent() - startY;
    const int lineTopPx = topPx + int(std::lround((p.top - startY) * scale));
    const int lineBottomPx = topPx + int(std::lround((p.bottom - startY) * scale));
    const QString text = p.block.text();
    TFont font;
    for (QTextBlock::iterator it = p.block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int fStart = fragment.position() - p.block.position();
        const int from = std::max(fStart, lineStart);
        const int to = std::min(fStart + fragment.length(), lineEnd);
        if (from >= to)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        auto xAt = [&](int pos) { return leftPx + int(std::lround((originX + p.line.cursorToX(pos)) * scale)); };
        if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
            canvas.Brush()->SetStyle(bsSolid);
            canvas.Brush()->SetColor(fromQColor(format.background().color()));
            canvas.FillRect(TRect{xAt(from), lineTopPx, xAt(to), lineBottomPx});
        }
        fillFont(font, format, fallback, ppi);
        font.SetColor(format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush
                          ? fromQColor(format.foreground().color())
                          : defaultColor);
        canvas.SetFont(&font);
        const int ascent = canvas.Font()->Measure().Metrics().ascent();
        const int y = topPx + int(std::lround(baseline * scale)) - ascent;
        int pieceStart = from;
        for (int i = from; i <= to; ++i) {
            const bool gap = i == to || text[i] == u'\t' || text[i] == QChar::LineSeparator || text[i] == QChar::ParagraphSeparator;
            if (!gap)
                continue;
            if (i > pieceStart) {
                canvas.Brush()->SetStyle(bsClear);
                canvas.TextOut(xAt(pieceStart), y, text.mid(pieceStart, i - pieceStart));
            }
            pieceStart = i + 1;
        }
    }
}

} // namespace

TFormatRange::TFormatRange(const QTextDocument* source) : source_(source), device96_(1, 1, QImage::Format_RGB32)
{
    // 96 pixels per inch: 3780 dots per metre.
    device96_.setDotsPerMeterX(3780);
    device96_.setDotsPerMeterY(3780);
}

TFormatRange::~TFormatRange() = default;

void TFormatRange::Release()
{
    layout_.reset();
    width96_ = -1;
}

int TFormatRange::TextLength() const
{
    return source_ ? std::max(0, source_->characterCount() - 1) : 0;
}

void TFormatRange::layOut(double width96)
{
    if (!layout_) {
        layout_.reset(source_->clone());
        layout_->setUndoRedoEnabled(false);
        layout_->setDocumentMargin(0);
        // A null page size keeps the layout from working until the formats and the width are
        // final: otherwise every format change below would lay its paragraph out again.
        layout_->setPageSize(QSizeF(0, 0));
        layout_->documentLayout()->setPaintDevice(&device96_);
        // Each run measured in the very font that will draw it at 96 pixels per inch. One edit
        // block, so that the cursor does not place itself in a laid-out line at every move.
        const QFont fallback = layout_->defaultFont();
        QTextCursor cursor(layout_.get());
        cursor.beginEditBlock();
        for (QTextBlock b = layout_->begin(); b.isValid(); b = b.next()) {
            cursor.setPosition(b.position());
            cursor.setBlockCharFormat(measuredFormat(b.charFormat(), fallback));
            struct Run {
                int position, length;
                QTextCharFormat format;
            };
            std::vector<Run> runs;  // read first: changing formats renumbers the fragments
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
                runs.push_back({it.fragment().position(), it.fragment().length(), it.fragment().charFormat()});
            for (const Run& r : runs) {
                cursor.setPosition(r.position);
                cursor.setPosition(r.position + r.length, QTextCursor::KeepAnchor);
                cursor.setCharFormat(measuredFormat(r.format, fallback));
            }
        }
        cursor.endEditBlock();
        width96_ = -1;
    }
    if (width96 != width96_) {
        layout_->setTextWidth(width96);
        width96_ = width96;
    }
    layout_->documentLayout()->documentSize();  // lays the whole document out now
}

int TFormatRange::DocumentHeightTwips(int widthTwips)
{
    if (!source_)
        return 0;
    layOut(std::max(1.0, widthTwips / TwipsPer96Pixel));
    return int(std::ceil(layout_->documentLayout()->documentSize().height() * TwipsPer96Pixel));
}

int TFormatRange::Format(bool render, const TFormatRangeRequest& request)
{
    if (!source_)
        return -1;
    layOut(std::max(1.0, request.rc.Width() / TwipsPer96Pixel));
    const int count = layout_->characterCount();
    const int cpMin = std::max(0, request.cpMin);
    if (cpMin >= count)
        return count;
    const QTextBlock first = layout_->findBlock(cpMin);
    if (!first.isValid() || first.layout()->lineCount() == 0)
        return count;
    QTextLine line = first.layout()->lineForTextPosition(cpMin - first.position());
    if (!line.isValid())
        line = first.layout()->lineAt(0);
    PlacedLine p = place(first, line);
    const double startY = p.top;
    const double height96 = request.rc.Height() / TwipsPer96Pixel;

    // The lines that fit, at least one when asked.
    std::vector<PlacedLine> lines;
    for (;;) {
        const bool fits = p.bottom - startY <= height96 + 1e-6;
        if (!fits && !(lines.empty() && request.atLeastOneLine))
            break;
        lines.push_back(p);
        if (!fits || !nextLine(p))
            break;
    }
    if (lines.empty())
        return cpMin;

    if (render && request.hdc) {
        TCanvas& canvas = *request.hdc;
        const int ppi = canvas.PixelsPerInch();
        const double scale = ppi / double(ScreenPixelsPerInch);
        const int leftPx = MulDiv(request.rc.Left, ppi, 1440);
        const int topPx = MulDiv(request.rc.Top, ppi, 1440);
        TFont savedFont;
        savedFont.SetPixelsPerInch(ppi);
        savedFont.Assign(canvas.Font());
        const TBrushStyle savedBrushStyle = canvas.Brush()->Style();
        const TColor savedBrushColor = canvas.Brush()->Color();
        const std::uint32_t savedAlign = canvas.TextAlign();
        const std::uint32_t savedMode = canvas.BkMode();
        canvas.SetTextAlign(TA_LEFT);
        canvas.SetBkMode(TRANSPARENT);
        const bool clip = lines.back().bottom - startY > height96 + 1e-6;
        if (clip) {
            canvas.SaveState();
            canvas.IntersectClipRect(TRect{leftPx, topPx, MulDiv(request.rc.Right, ppi, 1440), MulDiv(request.rc.Bottom, ppi, 1440)});
        }
        const QFont fallback = source_->defaultFont();
        for (const PlacedLine& l : lines)
            drawLine(canvas, l, startY, leftPx, topPx, scale, fallback, defaultColor_);
        if (clip)
            canvas.RestoreState();
        canvas.SetFont(&savedFont);
        canvas.Brush()->SetStyle(savedBrushStyle);
        canvas.Brush()->SetColor(savedBrushColor);
        canvas.SetTextAlign(savedAlign);
        canvas.SetBkMode(savedMode);
    }
    return lines.back().end;
}
