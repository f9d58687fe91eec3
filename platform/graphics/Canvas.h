// A drawing surface with the class library's pixel rules, over a Qt painter.
#pragma once

#include "GraphicsObjects.h"
#include "TextModes.h"

#include "platform/rtl/Types.h"

#include <span>
#include <vector>

class QPainter;
class QPoint;
class QTransform;
class QImage;
class TGraphic;
class TCanvas;

// On/off runs, in pixels and starting with "on", of the pattern a one-pixel pen of the style
// draws; empty for a solid or clear pen.
std::span<const int> PenDashRuns(TPenStyle style);

// Takes a canvas's drawing calls in place of a painter: a metafile canvas records them. Each call
// sees the canvas, so that the recorder can read the pen, brush and font in use.
class TCanvasRecorder {
public:
    virtual ~TCanvasRecorder() = default;
    // A line from `from` to `to`, the end point left out.
    virtual void RecordLine(const TCanvas& canvas, TPoint from, TPoint to) = 0;
    // Connected lines (closed and filled when `polygon` is set).
    virtual void RecordPoly(const TCanvas& canvas, const std::vector<TPoint>& points, bool polygon) = 0;
    // Rectangle, ellipse or (with corner sizes) rounded rectangle in the pen and brush.
    virtual void RecordShape(const TCanvas& canvas, int kind, const TRect& r, int cornerW, int cornerH) = 0;
    // A fill of the rectangle, right and bottom edges excluded, in the brush.
    virtual void RecordFill(const TCanvas& canvas, const TRect& r) = 0;
    // Text at (x, y) as the canvas's text alignment takes it (y the top); `clip` set for text
    // clipped to (and filled in) a rectangle.
    virtual void RecordText(const TCanvas& canvas, int x, int y, const UnicodeString& text, const TRect* clip) = 0;
    // A raster picture scaled into the rectangle.
    virtual void RecordImage(const TCanvas& canvas, const TRect& r, const QImage& image) = 0;
    // Clipping and the saved drawing state: intersect, remove (nullptr), save, restore.
    virtual void RecordClip(const TCanvas& canvas, const TRect* r) = 0;
    virtual void RecordSaveState(const TCanvas& canvas) = 0;
    virtual void RecordRestoreState(const TCanvas& canvas) = 0;
};

// Shape kinds handed to TCanvasRecorder::RecordShape.
enum { csRectangle = 0, csEllipse = 1, csRoundRect = 2 };

// Draws on whatever painter is attached (a control while it paints, an image, a printer page).
// Without a painter the canvas still measures text; drawing calls then do nothing.
// Pixel rules: rectangles and fills exclude their right and bottom edges, a line leaves out its
// end point, one-pixel dotted and dashed pens use the class library's patterns.
class TCanvas : public TObject {
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The pen of lines and outlines (owned by the canvas).
    TPen* Pen() const { return pen_; }
    // The brush of fills and opaque text backgrounds (owned by the canvas).
    TBrush* Brush() const { return brush_; }
    // The font of text (owned by the canvas).
    TFont* Font() const { return font_; }
    // Copies a pen's attributes into the canvas pen.
    void SetPen(const TPen* pen) { pen_->Assign(pen); }
    // Copies a brush's attributes into the canvas brush.
    void SetBrush(const TBrush* brush) { brush_->Assign(brush); }
    // Copies a font's attributes into the canvas font (a font of another resolution keeps its
    // point size).
    void SetFont(const TFont* font) { font_->Assign(font); }
    // The resolution of the canvas's device: 96 for the screen, images and metafile pages, the
    // printer's for a printer page. Its font counts pixels at this resolution, so a font set on
    // it keeps its point size and is measured and drawn in the device's pixels.
    int PixelsPerInch() const { return font_->PixelsPerInch(); }
    // Takes another device resolution; the canvas font keeps its point size.
    void SetPixelsPerInch(int value);

    // Binds the canvas to a painter (not owned) or unbinds it with nullptr.
    void Attach(QPainter* painter);
    // The bound painter, or nullptr.
    QPainter* Painter() const { return painter_; }
    // True while a painter is bound.
    bool HandleAllocated() const { return painter_ != nullptr; }

    // The current position of line drawing.
    TPoint PenPos() const { return penPos_; }
    // Moves the current position without drawing.
    void MoveTo(int x, int y);
    // Draws from the current position to (x, y), leaving out (x, y), and moves there.
    void LineTo(int x, int y);
    // Draws connected lines through the points (the last point is left out).
    void Polyline(const std::vector<TPoint>& points);
    // Fills the closed polygon with the brush and outlines it with the pen.
    void Polygon(const std::vector<TPoint>& points);
    // Fills (unless the brush is clear) and outlines the rectangle on columns left..right-1 and
    // rows top..bottom-1. Without a pen only the fill is drawn, one pixel smaller.
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    // Fills and outlines the ellipse inside the rectangle.
    void Ellipse(int left, int top, int right, int bottom);
    // Fills and outlines a rectangle with corners rounded by an ellipse of w by h pixels.
    void RoundRect(int left, int top, int right, int bottom, int w, int h);
    // Fills the rectangle (right and bottom edges excluded) with the brush.
    void FillRect(const TRect& r);

    // Writes one line at (x, y) in the font's colour: y is the top, x the left edge, right edge
    // or centre as the text alignment says. The cell is filled in the brush colour when the brush
    // is solid and the background mode opaque. Moves the current position to the text's end.
    void TextOut(int x, int y, const UnicodeString& text);
    // Writes text at (x, y) clipped to the rectangle, which is filled first when the brush is solid.
    void TextRect(const TRect& r, int x, int y, const UnicodeString& text);
    // What x of a text call means: TA_LEFT (the default), TA_RIGHT or TA_CENTER, with
    // TA_RTLREADING kept as given. Text is never clipped to anything but TextRect's rectangle.
    std::uint32_t TextAlign() const { return textAlign_; }
    void SetTextAlign(std::uint32_t flags) { textAlign_ = flags; }
    // TRANSPARENT: text never fills its cell; OPAQUE (the default): the brush decides.
    std::uint32_t BkMode() const { return bkMode_; }
    void SetBkMode(std::uint32_t mode) { bkMode_ = mode; }
    // The left edge of text written at x under the text alignment.
    int AlignedLeft(int x, const UnicodeString& text) const;
    // Advance width of the text in the canvas font.
    int TextWidth(const UnicodeString& text) const;
    // Cell height (ascent + descent) of the canvas font.
    int TextHeight(const UnicodeString& text) const;

    // Draws a picture unscaled with its top-left corner at (x, y).
    void Draw(int x, int y, const TGraphic* graphic);
    // Draws a picture scaled into the rectangle.
    void StretchDraw(const TRect& r, const TGraphic* graphic);

    // Narrows the clipping region to the rectangle (undone by RestoreState or RemoveClip).
    void IntersectClipRect(const TRect& r);
    // Drops every clipping region.
    void RemoveClip();
    // Saves pen, brush, font, position and clipping; RestoreState brings back the last saved.
    void SaveState();
    void RestoreState();

    // Sends every drawing call to a recorder (not owned) instead of a painter; nullptr stops.
    void SetRecorder(TCanvasRecorder* recorder) { recorder_ = recorder; }
    TCanvasRecorder* Recorder() const { return recorder_; }

private:
    struct SavedState;
    void plotLine(int x0, int y0, int x1, int y1, bool includeEnd);
    void plotLongLine(int x0, int y0, int x1, int y1, bool includeEnd, long long steps);
    void plotSteps(int x0, int y0, int x1, int y1, bool includeEnd);
    bool plainPixels() const;
    void drawPlotted(const std::vector<QPoint>& points);
    void fillPlotted(const std::vector<QPoint>& points);
    void fillScreenPixels(const std::vector<QPoint>& points, const QTransform& transform);
    // Lines of more steps than this are cut to the surface before they are walked.
    static constexpr long long LongestPlottedLine = 1 << 16;
    void strokeWide(const std::vector<TPoint>& points, bool closed);
    // Outlines a closed figure with the pen, from the start of its dash pattern.
    void strokeClosed(const std::vector<TPoint>& points);
    void applyPenMode();
    // Draws one text cell with its left edge at x; a turned font turns it about (refX, y).
    void drawTextCell(int x, int y, const QString& text, bool opaque, int refX);

    TPen* pen_;
    TBrush* brush_;
    TFont* font_;
    QPainter* painter_ = nullptr;
    TPoint penPos_;
    int dashPos_ = 0;  // position in the pen's pattern, continued along connected lines
    TCanvasRecorder* recorder_ = nullptr;
    std::vector<SavedState> saved_;
    std::uint32_t textAlign_ = TA_LEFT;
    std::uint32_t bkMode_ = OPAQUE;
};
