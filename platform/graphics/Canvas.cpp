#include "Canvas.h"

#include "Graphic.h"

#include "TextMeasure.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

std::span<const int> PenDashRuns(TPenStyle style)
{
    static constexpr int dash[] = {18, 6};
    static constexpr int dot[] = {3, 3};
    static constexpr int dashDot[] = {9, 6, 3, 6};
    static constexpr int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case psDash: return dash;
    case psDot: return dot;
    case psDashDot: return dashDot;
    case psDashDotDot: return dashDotDot;
    default: return {};
    }
}

namespace {

// A position in the pattern taken back into its first round, so that it never overflows.
int wrappedDash(std::span<const int> pattern, long long pos)
{
    long long total = 0;
    for (int run : pattern)
        total += run;
    return total > 0 ? int(pos % total) : 0;
}

bool patternOn(std::span<const int> pattern, int pos)
{
    if (pattern.empty())
        return true;
    int total = 0;
    for (int run : pattern)
        total += run;
    pos %= total;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pos < pattern[i])
            return i % 2 == 0;
        pos -= pattern[i];
    }
    return true;
}

// True where the transform moves points by whole pixels only, so that a point stays one pixel.
bool shiftsByWholePixels(const QTransform& transform)
{
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
           transform.dy() == std::floor(transform.dy());
}

// Calls run(first, last) for each straight run of neighbouring points along a row or a column,
// in order; a point with no such neighbour is a run of its own (first == last).
template <typename Run>
void forEachRun(const std::vector<QPoint>& points, Run run)
{
    size_t first = 0;
    for (size_t i = 1; i <= points.size(); ++i) {
        const bool continues = i < points.size() && (points[i] - points[i - 1]).manhattanLength() == 1 &&
                               (i - first < 2 || points[i] - points[i - 1] == points[first + 1] - points[first]);
        if (continues)
            continue;
        run(points[first], points[i - 1]);
        first = i;
    }
}

// Curved shapes are left to the painter: the pen (cosmetic when one pixel wide) and the brush.
void setShapeTools(QPainter* painter, const TPen& pen, const TBrush& brush)
{
    painter->setPen(pen.Style() == psClear ? QPen(Qt::NoPen) : QPen(ToQColor(pen.Color()), pen.Width() <= 1 ? 0 : pen.Width()));
    painter->setBrush(brush.Style() == bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush.Color())));
}

} // namespace

struct TCanvas::SavedState {
    TPen pen;
    TBrush brush;
    TFont font;
    TPoint penPos;
    std::uint32_t textAlign;
    std::uint32_t bkMode;
};

TCanvas::TCanvas() : pen_(new TPen), brush_(new TBrush), font_(new TFont) {}

TCanvas::~TCanvas()
{
    delete pen_;
    delete brush_;
    delete font_;
}

void TCanvas::SetPixelsPerInch(int value)
{
    const int before = font_->PixelsPerInch();
    const int points = font_->Size();
    font_->SetPixelsPerInch(value);
    if (font_->PixelsPerInch() != before)
        font_->SetSize(points);
}

void TCanvas::Attach(QPainter* painter)
{
    painter_ = painter;
    if (painter_)
        painter_->setRenderHint(QPainter::Antialiasing, false);
}

void TCanvas::applyPenMode()
{
    switch (pen_->Mode()) {
    case pmCopy: painter_->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    case pmNot: painter_->setCompositionMode(QPainter::RasterOp_NotDestination); break;
    case pmXor: painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case pmNotXor: painter_->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    }
}

// One-pixel lines are plotted here, point by point, so that the end point and the dot pattern
// come out exactly as the class library draws them.
void TCanvas::plotLine(int x0, int y0, int x1, int y1, bool includeEnd)
{
    const long long steps = std::max(std::llabs(static_cast<long long>(x1) - x0),
                                     std::llabs(static_cast<long long>(y1) - y0));
    if (steps > LongestPlottedLine)
        plotLongLine(x0, y0, x1, y1, includeEnd, steps);
    else
        plotSteps(x0, y0, x1, y1, includeEnd);
}

// A line far longer than any surface (a damaged file can ask for one billions of pixels long) is
// cut to the part the surface can show, and the dot pattern moved on as if the rest had been
// walked, so that drawing it costs what the surface holds, not what the file says. Within the
// surface its points may lie a pixel off the uncut line's.
void TCanvas::plotLongLine(int x0, int y0, int x1, int y1, bool includeEnd, long long steps)
{
    const std::span<const int> pattern = PenDashRuns(pen_->Style());
    const long long start = dashPos_;
    const QPaintDevice* device = painter_->device();
    QRectF shown(0, 0, device->width(), device->height());
    bool invertible = false;
    const QTransform toLogical = painter_->combinedTransform().inverted(&invertible);
    if (invertible)
        shown = toLogical.mapRect(shown);
    shown.adjust(-2, -2, 2, 2);
    // Liang-Barsky: the part of the line from t0 to t1 lies within the shown area.
    const double dx = double(x1) - x0, dy = double(y1) - y0;
    double t0 = 0, t1 = 1;
    const auto within = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (within(-dx, x0 - shown.left()) && within(dx, shown.right() - x0) && within(-dy, y0 - shown.top()) &&
        within(dy, shown.bottom() - y0)) {
        dashPos_ = wrappedDash(pattern, start + std::llround(t0 * double(steps)));
        plotSteps(int(std::lround(x0 + t0 * dx)), int(std::lround(y0 + t0 * dy)), int(std::lround(x0 + t1 * dx)),
                  int(std::lround(y0 + t1 * dy)), includeEnd || t1 < 1);
    }
    dashPos_ = wrappedDash(pattern, start + steps + (includeEnd ? 1 : 0));
}

// The Bresenham walk itself, for a line short enough to walk.
void TCanvas::plotSteps(int x0, int y0, int x1, int y1, bool includeEnd)
{
    const std::span<const int> pattern = PenDashRuns(pen_->Style());
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // A solid line along a row or a column, most lines of a page, is one run of points: drawn as
    // such without walking it, when the surface takes the run as one line.
    if (pattern.empty() && (dx == 0 || dy == 0) && (dx != 0 || dy != 0 || includeEnd) && plainPixels()) {
        const int count = std::max(dx, -dy) + (includeEnd ? 1 : 0);
        dashPos_ += count;
        const QPoint from(x0, y0);
        const QPoint to = includeEnd ? QPoint(x1, y1) : QPoint(x1 - (dx ? sx : 0), y1 - (dy ? sy : 0));
        // Copied over what is there, the run is a rectangle one pixel across: filled as such, it
        // needs no pen made and set for it, which cost more than the filling.
        if (pen_->Mode() == pmCopy && painter_->compositionMode() == QPainter::CompositionMode_SourceOver) {
            const QRect run(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                            QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
            painter_->fillRect(run, ToQColor(pen_->Color()));
            return;
        }
        painter_->save();
        applyPenMode();
        painter_->setPen(QPen(ToQColor(pen_->Color()), 0));
        if (count == 1)
            painter_->drawPoints(&from, 1);
        else {
            const QLine run(from, to);
            painter_->drawLines(&run, 1);
        }
        painter_->restore();
        return;
    }
    // Kept from line to line: a page of dotted lines would otherwise allocate for every one.
    thread_local std::vector<QPoint> points;
    points.clear();
    int err = dx + dy;
    int x = x0, y = y0;
    for (;;) {
        const bool atEnd = x == x1 && y == y1;
        if (atEnd && !includeEnd)
            break;
        if (patternOn(pattern, dashPos_))
            points.emplace_back(x, y);
        ++dashPos_;
        if (atEnd)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    if (points.empty())
        return;
    painter_->save();
    applyPenMode();
    painter_->setPen(QPen(ToQColor(pen_->Color()), 0));
    drawPlotted(points);
    painter_->restore();
}

// True where drawPlotted draws runs of points as lines: the painter neither scales nor shifts by
// part of a pixel, and a pixel of the surface is one of its device.
bool TCanvas::plainPixels() const
{
    const QPaintDevice* device = painter_->device();
    return shiftsByWholePixels(painter_->combinedTransform()) && !(device && device->devicePixelRatioF() > 1);
}

// A one-pixel line covers the same pixels as its points only where the painter does not scale or
// shift by part of a pixel; there, runs of neighbouring points go as lines, far fewer to draw.
void TCanvas::drawPlotted(const std::vector<QPoint>& points)
{
    const QTransform transform = painter_->combinedTransform();
    // Through a painter that enlarges, each pixel of the page is filled whole, so a line keeps
    // the page's weight and dots their look.
    if (transform.type() >= QTransform::TxScale && std::fabs(transform.m11()) > 1 && std::fabs(transform.m22()) > 1) {
        fillPlotted(points);
        return;
    }
    // On a screen of more device pixels than it has pixels (a scale of 1.5 or 2), a cosmetic
    // point is one device pixel, so a line of them would come out thin and broken: each point
    // fills the whole screen pixel it falls in instead, as it lights one pixel at a scale of 1.
    const QPaintDevice* device = painter_->device();
    if (device && device->devicePixelRatioF() > 1) {
        fillScreenPixels(points, transform);
        return;
    }
    if (!shiftsByWholePixels(transform)) {
        painter_->drawPoints(points.data(), int(points.size()));
        return;
    }
    thread_local std::vector<QLine> runs;
    thread_local std::vector<QPoint> single;
    runs.clear();
    single.clear();
    forEachRun(points, [](const QPoint& first, const QPoint& last) {
        if (first == last)
            single.push_back(first);
        else
            runs.emplace_back(first, last);
    });
    if (!runs.empty())
        painter_->drawLines(runs.data(), int(runs.size()));
    if (!single.empty())
        painter_->drawPoints(single.data(), int(single.size()));
}

namespace {

// Rectangles covering the points, a straight run along a row or a column as one each.
void runRects(const std::vector<QPoint>& points, std::vector<QRect>& rects)
{
    rects.clear();
    forEachRun(points, [&rects](const QPoint& first, const QPoint& last) { rects.push_back(QRect(first, last).normalized()); });
}

} // namespace

void TCanvas::fillPlotted(const std::vector<QPoint>& points)
{
    thread_local std::vector<QRect> rects;
    runRects(points, rects);
    const QColor colour = painter_->pen().color();
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(colour);
    painter_->drawRects(rects.data(), int(rects.size()));
}

void TCanvas::fillScreenPixels(const std::vector<QPoint>& points, const QTransform& transform)
{
    // Each point's middle taken to the screen's pixels; neighbours that fall in one pixel count once.
    thread_local std::vector<QPoint> pixels;
    pixels.clear();
    for (const QPoint& p : points) {
        const QPointF at = transform.map(QPointF(p.x() + 0.5, p.y() + 0.5));
        const QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
        if (pixels.empty() || pixels.back() != pixel)
            pixels.push_back(pixel);
    }
    thread_local std::vector<QRect> rects;
    runRects(pixels, rects);
    const QColor colour = painter_->pen().color();
    painter_->setWorldMatrixEnabled(false);
    painter_->setViewTransformEnabled(false);
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(colour);
    painter_->drawRects(rects.data(), int(rects.size()));
}

// Pens wider than one pixel are geometric: round caps and joins, centred on the path.
void TCanvas::strokeWide(const std::vector<TPoint>& points, bool closed)
{
    if (points.size() < 2)
        return;
    QPainterPath path(QPointF(points[0].X + 0.5, points[0].Y + 0.5));
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i].X + 0.5, points[i].Y + 0.5);
    if (closed)
        path.closeSubpath();
    QPen pen(ToQColor(pen_->Color()), pen_->Width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (pen_->Style()) {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    painter_->save();
    applyPenMode();
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawPath(path);
    painter_->restore();
}

void TCanvas::MoveTo(int x, int y)
{
    penPos_ = {x, y};
    dashPos_ = 0;
}

void TCanvas::LineTo(int x, int y)
{
    if (recorder_) {
        if (pen_->Style() != psClear)
            recorder_->RecordLine(*this, penPos_, {x, y});
        penPos_ = {x, y};
        return;
    }
    if (painter_ && pen_->Style() != psClear) {
        dashPos_ = 0;
        if (pen_->Width() <= 1)
            plotLine(penPos_.X, penPos_.Y, x, y, false);
        else
            strokeWide({penPos_, {x, y}}, false);
    }
    penPos_ = {x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    if (points.empty())
        return;
    if (recorder_ && pen_->Style() != psClear)
        recorder_->RecordPoly(*this, points, false);
    if (painter_ && !recorder_ && pen_->Style() != psClear) {
        dashPos_ = 0;
        if (pen_->Width() <= 1) {
            for (size_t i = 1; i < points.size(); ++i)
                plotLine(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y, false);
        } else {
            strokeWide(points, false);
        }
    }
    penPos_ = points.back();
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    if (recorder_) {
        if (points.size() >= 2)
            recorder_->RecordPoly(*this, points, true);
        return;
    }
    if (!painter_ || points.size() < 2)
        return;
    if (brush_->Style() != bsClear) {
        QPolygon poly;
        for (const TPoint& p : points)
            poly << QPoint(p.X, p.Y);
        painter_->save();
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(ToQColor(brush_->Color()));
        painter_->drawPolygon(poly, Qt::OddEvenFill);
        painter_->restore();
    }
    if (pen_->Style() == psClear)
        return;
    strokeClosed(points);
}

void TCanvas::strokeClosed(const std::vector<TPoint>& points)
{
    dashPos_ = 0;
    if (pen_->Width() > 1) {
        strokeWide(points, true);
        return;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        const TPoint& a = points[i];
        const TPoint& b = points[(i + 1) % points.size()];
        plotLine(a.X, a.Y, b.X, b.Y, false);
    }
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (recorder_) {
        recorder_->RecordShape(*this, csRectangle, {left, top, right, bottom}, 0, 0);
        return;
    }
    if (!painter_)
        return;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (pen_->Style() == psClear) {
        if (brush_->Style() != bsClear)
            painter_->fillRect(QRect(left, top, right - left - 1, bottom - top - 1), ToQColor(brush_->Color()));
        return;
    }
    if (brush_->Style() != bsClear)
        painter_->fillRect(QRect(left, top, right - left, bottom - top), ToQColor(brush_->Color()));
    if (right - left < 1 || bottom - top < 1)
        return;
    strokeClosed({{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}});
    // A one-pixel-wide or -high rectangle still shows its single row or column.
    if (pen_->Width() <= 1 && (right - left == 1 || bottom - top == 1))
        plotLine(left, top, right - 1, bottom - 1, true);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    if (recorder_) {
        recorder_->RecordShape(*this, csEllipse, {left, top, right, bottom}, 0, 0);
        return;
    }
    if (!painter_)
        return;
    painter_->save();
    applyPenMode();
    setShapeTools(painter_, *pen_, *brush_);
    painter_->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    painter_->restore();
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int w, int h)
{
    if (recorder_) {
        recorder_->RecordShape(*this, csRoundRect, {left, top, right, bottom}, w, h);
        return;
    }
    if (!painter_)
        return;
    painter_->save();
    applyPenMode();
    setShapeTools(painter_, *pen_, *brush_);
    painter_->drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), w / 2.0, h / 2.0);
    painter_->restore();
}

void TCanvas::FillRect(const TRect& r)
{
    if (recorder_) {
        if (brush_->Style() != bsClear)
            recorder_->RecordFill(*this, r);
        return;
    }
    if (!painter_ || brush_->Style() == bsClear)
        return;
    painter_->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(brush_->Color()));
}

void TCanvas::drawTextCell(int x, int y, const QString& text, bool opaque, int refX)
{
    TFontMeasure& measure = font_->Measure();
    const QFontMetrics& fm = measure.Metrics();
    painter_->save();
    // A turned font turns the whole cell about the reference point (refX, y), as the platform's
    // escapement does.
    if (font_->Orientation() % 3600 != 0) {
        painter_->translate(refX, y);
        painter_->rotate(-font_->Orientation() / 10.0);
        x -= refX;
        y = 0;
    }
    if (opaque)
        painter_->fillRect(QRect(x, y, measure.Width(text), fm.height()), ToQColor(brush_->Color()));
    painter_->setFont(measure.Font());
    painter_->setPen(ToQColor(font_->Color()));
    if (measure.Scale() != 1) {
        // Qt sizes a font in whole pixels: a paper font is drawn at its exact height by scaling
        // the text about its baseline origin, so a long line ends where the PDF's does.
        painter_->translate(x, y + fm.ascent());
        painter_->scale(measure.Scale(), measure.Scale());
        painter_->drawText(QPoint(0, 0), text);
    } else {
        painter_->drawText(QPoint(x, y + fm.ascent()), text);
    }
    painter_->restore();
}

int TCanvas::AlignedLeft(int x, const UnicodeString& text) const
{
    if ((textAlign_ & TA_CENTER) == TA_CENTER)
        return x - TextWidth(text) / 2;
    if (textAlign_ & TA_RIGHT)
        return x - TextWidth(text);
    return x;
}

void TCanvas::TextOut(int x, int y, const UnicodeString& text)
{
    const int left = AlignedLeft(x, text);
    if (recorder_)
        recorder_->RecordText(*this, x, y, text, nullptr);
    else if (painter_)
        drawTextCell(left, y, text, bkMode_ == OPAQUE && brush_->Style() != bsClear, x);
    penPos_ = {left + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const UnicodeString& text)
{
    if (recorder_) {
        recorder_->RecordText(*this, x, y, text, &r);
        return;
    }
    if (!painter_)
        return;
    painter_->save();
    const QRect clip(r.Left, r.Top, r.Width(), r.Height());
    if (brush_->Style() != bsClear)
        painter_->fillRect(clip, ToQColor(brush_->Color()));
    painter_->setClipRect(clip, Qt::IntersectClip);
    drawTextCell(AlignedLeft(x, text), y, text, false, x);
    painter_->restore();
}

int TCanvas::TextWidth(const UnicodeString& text) const
{
    return font_->Measure().Width(text);
}

int TCanvas::TextHeight(const UnicodeString&) const
{
    return font_->Measure().Metrics().height();
}

void TCanvas::Draw(int x, int y, const TGraphic* graphic)
{
    if (!graphic || graphic->Empty())
        return;
    if (recorder_ || graphic->PlaysThroughCanvas()) {
        StretchDraw({x, y, x + graphic->Width(), y + graphic->Height()}, graphic);
        return;
    }
    if (!painter_)
        return;
    const QImage image = graphic->ImageForDrawing();
    if (image.isNull())
        return;
    // A picture held at a reduced scale still covers the size it states.
    if (image.size() == QSize(graphic->Width(), graphic->Height()))
        painter_->drawImage(QPoint(x, y), image);
    else
        StretchDraw({x, y, x + graphic->Width(), y + graphic->Height()}, graphic);
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic* graphic)
{
    if (!graphic || graphic->Empty() || r.Width() == 0 || r.Height() == 0)
        return;
    // Vector pictures replay their drawing calls on this canvas, so they stay sharp at any scale.
    if (graphic->PlaysThroughCanvas()) {
        graphic->PlayOn(*this, r);
        return;
    }
    if (!painter_ && !recorder_)
        return;
    const QImage image = graphic->ImageForDrawing();
    if (image.isNull())
        return;
    if (recorder_) {
        recorder_->RecordImage(*this, r, image);
        return;
    }
    painter_->save();
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_->drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), image);
    painter_->restore();
}

void TCanvas::IntersectClipRect(const TRect& r)
{
    if (recorder_)
        recorder_->RecordClip(*this, &r);
    else if (painter_)
        // A clip that was removed stays in the painter's state: intersecting with it would hide
        // what comes next (a logo printed after a stamp), on a recorded page when it is played.
        painter_->setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()),
                              painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TCanvas::RemoveClip()
{
    if (recorder_)
        recorder_->RecordClip(*this, nullptr);
    else if (painter_)
        painter_->setClipping(false);
}

void TCanvas::SaveState()
{
    SavedState& state = saved_.emplace_back();
    // The saved font counts the canvas's pixels, so restoring it gives back the very height.
    state.font.SetPixelsPerInch(font_->PixelsPerInch());
    state.pen.Assign(pen_);
    state.brush.Assign(brush_);
    state.font.Assign(font_);
    state.penPos = penPos_;
    state.textAlign = textAlign_;
    state.bkMode = bkMode_;
    if (recorder_)
        recorder_->RecordSaveState(*this);
    else if (painter_)
        painter_->save();
}

void TCanvas::RestoreState()
{
    if (saved_.empty())
        return;
    const SavedState& state = saved_.back();
    pen_->Assign(&state.pen);
    brush_->Assign(&state.brush);
    font_->Assign(&state.font);
    penPos_ = state.penPos;
    textAlign_ = state.textAlign;
    bkMode_ = state.bkMode;
    saved_.pop_back();
    if (recorder_)
        recorder_->RecordRestoreState(*this);
    else if (painter_)
        painter_->restore();
}
