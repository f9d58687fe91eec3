/*
 * Turns the drawing calls made on a canvas into the records of an enhanced metafile and hands the
 * finished image to a TMetafile. Each call first brings the selected pen, brush, font and text
 * settings into line with the canvas, writing records just for what changed, then appends its own
 * record and widens the picture's bounds. What the player will have selected at that point is
 * mirrored in one state, which is pushed and popped along with the save and restore records. The
 * header states sizes and counts, so it is built last and put in front of the collected records.
 * Ending the recording, directly or by destroying the canvas, delivers the image once.
 */
#include "MetafileCanvas.h"

#include "MetafileRecords.h"
#include "TextMeasure.h"

#include <QFontMetrics>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

using namespace emf;

namespace {

// Decides whether the selected pen can stay. The colour is stored after colorRef, so two colour
// values that resolve to the same RGB share one pen.
struct PenKey {
    TPenStyle style;
    int width;
    TColor color;
    friend bool operator==(const PenKey&, const PenKey&) = default;
};

// The colour is 0 for bsClear, so clear brushes compare equal whatever colour they carry.
struct BrushKey {
    TBrushStyle style;
    TColor color;
    friend bool operator==(const BrushKey&, const BrushKey&) = default;
};

// Holds what the font record is built from. The text colour is left out because it has a record of
// its own, so a change of colour makes no new font.
struct FontKey {
    UnicodeString name;
    int height;
    std::uint32_t style;
    TFontCharset charset;
    TFontPitch pitch;
    int orientation;
    friend bool operator==(const FontKey&, const FontKey&) = default;
};

std::uint32_t penStyleCode(TPenStyle style)
{
    switch (style) {
    case psDash: return PS_DASH;
    case psDot: return PS_DOT;
    case psDashDot: return PS_DASHDOT;
    case psDashDotDot: return PS_DASHDOTDOT;
    case psClear: return PS_NULL;
    case psInsideFrame: return PS_INSIDEFRAME;
    default: return PS_SOLID;
    }
}

std::uint32_t rop2Code(TPenMode mode)
{
    switch (mode) {
    case pmNot: return R2_NOT;
    case pmXor: return R2_XORPEN;
    case pmNotXor: return R2_NOTXORPEN;
    default: return R2_COPYPEN;
    }
}

// Resolves the colour and drops the top byte, leaving the 24 bits that records store and keys
// compare.
std::uint32_t colorRef(TColor color) { return static_cast<std::uint32_t>(ColorToRGB(color)) & 0x00FFFFFF; }

bool fitsInt16(const std::vector<TPoint>& points)
{
    return std::all_of(points.begin(), points.end(), [](const TPoint& p) {
        return p.X >= SHRT_MIN && p.X <= SHRT_MAX && p.Y >= SHRT_MIN && p.Y <= SHRT_MAX;
    });
}

} // namespace

// Turns canvas calls into records. Pens, brushes and fonts are created when the canvas's
// attributes differ from the ones selected last; an object is deleted once it is replaced,
// unless a saved state may still bring it back, in which case it lives until that state is
// restored.
class TEmfRecorder : public TCanvasRecorder {
public:
    void RecordLine(const TCanvas& canvas, TPoint from, TPoint to) override
    {
        selectPen(canvas);
        // The move is written only when the player's position is not already at the start. Lines
        // (0,0)-(5,0) and (5,0)-(5,5) in a row give one move and two line records.
        if (!state_.posValid || !(state_.pos == from))
            add(RecordWriter(EMR_MOVETOEX).I32(from.X).I32(from.Y).Finish());
        add(RecordWriter(EMR_LINETO).I32(to.X).I32(to.Y).Finish());
        state_.pos = to;
        state_.posValid = true;
        // Bounds exclude their right and bottom edges, hence the + 1. A line from (2,3) to (10,3)
        // gives 2,3,11,4; without it the height would be 0 and bound() would ignore the line.
        bound(std::min(from.X, to.X), std::min(from.Y, to.Y), std::max(from.X, to.X) + 1, std::max(from.Y, to.Y) + 1);
    }

    // The tracked position stays valid here, as these record types neither use nor move the
    // current position.
    void RecordPoly(const TCanvas& canvas, const std::vector<TPoint>& points, bool polygon) override
    {
        selectPen(canvas);
        if (polygon)
            selectBrush(canvas);
        int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
        for (const TPoint& p : points) {
            l = std::min(l, p.X);
            t = std::min(t, p.Y);
            r = std::max(r, p.X);
            b = std::max(b, p.Y);
        }
        // When all coordinates fit in 16 bits a point takes 4 bytes instead of 8. The unsigned
        // cast keeps the bit pattern of negative values: -2 is written as FFFE and reads back as
        // -2.
        const bool small = fitsInt16(points);
        RecordWriter w(small ? (polygon ? EMR_POLYGON16 : EMR_POLYLINE16) : (polygon ? EMR_POLYGON : EMR_POLYLINE));
        w.Rect(l, t, r, b).U32(static_cast<std::uint32_t>(points.size()));
        for (const TPoint& p : points) {
            if (small)
                w.U16(static_cast<std::uint16_t>(p.X)).U16(static_cast<std::uint16_t>(p.Y));
            else
                w.I32(p.X).I32(p.Y);
        }
        add(w.Finish());
        bound(l, t, r + 1, b + 1);
    }

    void RecordShape(const TCanvas& canvas, int kind, const TRect& r, int cornerW, int cornerH) override
    {
        selectPen(canvas);
        selectBrush(canvas);
        const std::uint32_t type = kind == csEllipse ? EMR_ELLIPSE : kind == csRoundRect ? EMR_ROUNDRECT : EMR_RECTANGLE;
        RecordWriter w(type);
        w.Rect(r.Left, r.Top, r.Right, r.Bottom);
        if (kind == csRoundRect)
            w.I32(cornerW).I32(cornerH);
        add(w.Finish());
        // The corners may come in either order; sorting them keeps bound() from taking a reversed
        // rectangle for an empty one.
        bound(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom));
    }

    // A fill is a rectangle without a pen one pixel larger each way, as a pen-less rectangle
    // leaves out its right and bottom edges.
    void RecordFill(const TCanvas& canvas, const TRect& r) override
    {
        selectStockPen(NULL_PEN, psClear);
        selectBrush(canvas);
        add(RecordWriter(EMR_RECTANGLE).Rect(r.Left, r.Top, r.Right + 1, r.Bottom + 1).Finish());
        // The bounds take the rectangle as asked for, since the extra row and column are not
        // painted.
        bound(r.Left, r.Top, r.Right, r.Bottom);
    }

    void RecordText(const TCanvas& canvas, int x, int y, const UnicodeString& text, const TRect* clip) override
    {
        selectFont(canvas);
        setValue(state_.textColor, colorRef(canvas.Font()->Color()), EMR_SETTEXTCOLOR);
        const bool solid = canvas.Brush()->Style() != bsClear;
        if (solid)
            setValue(state_.bkColor, colorRef(canvas.Brush()->Color()), EMR_SETBKCOLOR);
        // A clipped text's rectangle is filled by its own option; a free text's cell follows the
        // canvas's background mode.
        setValue(state_.bkMode, solid && (clip || canvas.BkMode() == OPAQUE) ? OPAQUE : TRANSPARENT, EMR_SETBKMODE);
        // The mask lets right alignment through as well, because the TA_RIGHT bit (2) is part of
        // TA_CENTER (6). Vertical alignment bits are dropped, so text hangs from the top of its
        // cell.
        setValue(state_.align, canvas.TextAlign() & (TA_CENTER | TA_RTLREADING), EMR_SETTEXTALIGN);

        TFontMeasure& measure = canvas.Font()->Measure();
        const int n = static_cast<int>(text.size());
        const int done = measure.Advances(text, &dx_);
        const std::vector<std::int32_t>& dx = dx_;
        // The record keeps x itself, as playback applies the alignment again; the left edge worked
        // out here serves only the box used for bounds.
        const int left = canvas.AlignedLeft(x, text);
        const TRect box = clip ? *clip : TRect{left, y, left + done, y + measure.Metrics().height()};
        std::uint32_t options = 0;
        if (clip)
            options = ETO_CLIPPED | (solid ? ETO_OPAQUE : 0);

        RecordWriter w(EMR_EXTTEXTOUTW);
        w.Rect(box.Left, box.Top, box.Right - 1, box.Bottom - 1);  // bounds, inclusive
        w.U32(1).F32(0.0f).F32(0.0f);                              // compatible mode, no scaling
        // Offsets count from the start of the record: 8 bytes of type and size, 16 of bounds, 12
        // of mode and scales, then 40 of position, length, offsets, options and rectangle,
        // together 76. A field added before the text must move this number.
        const int offString = 76;
        // The advances start on a 4-byte boundary. Three characters take 6 bytes, rounded up to 8,
        // so the advances begin at 84 and the loop below writes two zero bytes to get there.
        const int offDx = offString + ((2 * n + 3) / 4) * 4;
        w.I32(x).I32(y).U32(static_cast<std::uint32_t>(n)).U32(offString).U32(options);
        if (clip)
            w.Rect(clip->Left, clip->Top, clip->Right, clip->Bottom);
        else
            w.Rect(0, 0, -1, -1);
        w.U32(static_cast<std::uint32_t>(offDx));
        for (QChar c : text)
            w.U16(c.unicode());
        while (w.Offset() < offDx)
            w.U8(0);
        for (std::int32_t d : dx)
            w.I32(d);
        add(w.Finish());
        // Orientation is in tenths of a degree, so multiples of 3600 leave the text upright.
        // Clipped text keeps its clip rectangle as bounds, however it is turned.
        if (canvas.Font()->Orientation() % 3600 != 0 && !clip) {
            // A turned cell bounds the corners it turns to about the reference point.
            const double a = -canvas.Font()->Orientation() * M_PI / 1800;
            // The angle is negated because y grows downwards. With an orientation of 900 the
            // cosine is 0 and the sine -1, so a corner 50 to the right of the reference point
            // lands 50 above it.
            const double c = std::cos(a), s = std::sin(a);
            int l = x, t = y, r = x, b = y;
            for (const auto& [px, py] : {std::pair{box.Left, box.Top}, {box.Right, box.Top}, {box.Left, box.Bottom},
                                         {box.Right, box.Bottom}}) {
                const double dx = px - x, dy = py - y;
                const int qx = x + int(std::lround(dx * c - dy * s)), qy = y + int(std::lround(dx * s + dy * c));
                l = std::min(l, qx);
                t = std::min(t, qy);
                r = std::max(r, qx);
                b = std::max(b, qy);
            }
            bound(l, t, r, b);
            return;
        }
        bound(box.Left, box.Top, box.Right, box.Bottom);
    }

    void RecordImage(const TCanvas&, const TRect& r, const QImage& image) override
    {
        const QByteArray bmp = EncodeBmp(image);
        // A bitmap file starts with a 14-byte file header and an info header of at least 40 bytes;
        // anything shorter records nothing.
        if (bmp.size() < 14 + 40)
            return;
        // The offset at byte 10 counts from the start of the file, so the info header and any
        // colour table run from byte 14 up to it. With an offset of 54 the info part is 40 bytes,
        // and the pixels start at 80 + 40 = 120 in the record.
        const std::uint32_t offBits = U32(bmp.constData() + 10);
        const QByteArray info = bmp.mid(14, int(offBits) - 14);
        const QByteArray bits = bmp.mid(int(offBits));
        // The fixed part of the record: 8 bytes of type and size, 16 of bounds, 24 of position and
        // source, 16 of offsets and sizes, 16 of usage, operation and target size.
        const int offBmi = 80;
        RecordWriter w(EMR_STRETCHDIBITS);
        w.Rect(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
        w.I32(r.Left).I32(r.Top).I32(0).I32(0).I32(image.width()).I32(image.height());
        w.U32(offBmi).U32(static_cast<std::uint32_t>(info.size()));
        w.U32(static_cast<std::uint32_t>(offBmi + info.size())).U32(static_cast<std::uint32_t>(bits.size()));
        w.U32(DIB_RGB_COLORS).U32(SRCCOPY).I32(r.Width()).I32(r.Height());
        w.Bytes(info).Bytes(bits);
        add(w.Finish());
        bound(r.Left, r.Top, r.Right, r.Bottom);
    }

    // A rectangle can only narrow the clip in force. Null writes a copy of an empty region, which
    // the format takes as removing the clip.
    void RecordClip(const TCanvas&, const TRect* r) override
    {
        if (r)
            add(RecordWriter(EMR_INTERSECTCLIPRECT).Rect(r->Left, r->Top, r->Right, r->Bottom).Finish());
        else
            add(RecordWriter(EMR_EXTSELECTCLIPRGN).U32(0).U32(RGN_COPY).Finish());
    }

    void RecordSaveState(const TCanvas&) override
    {
        add(RecordWriter(EMR_SAVEDC).Finish());
        saves_.push_back({state_, {}});
    }

    void RecordRestoreState(const TCanvas&) override
    {
        // A restore without a matching save writes nothing, so save and restore records stay
        // paired.
        if (saves_.empty())
            return;
        // This record goes before the deletions: it makes the player select the older objects
        // again, so those deleted next are no longer in use. The mirror is then set back too, or
        // later comparisons would be made against objects the player has dropped.
        add(RecordWriter(EMR_RESTOREDC).I32(-1).Finish());
        // The restored state selects objects made before the save; the later ones can go.
        for (int h : saves_.back().created)
            deleteHandle(h);
        state_ = saves_.back().state;
        saves_.pop_back();
    }

    // Starts the picture: top-left text alignment, as the canvas positions text by its cell.
    void Begin()
    {
        add(RecordWriter(EMR_SETTEXTALIGN).U32(TA_LEFT).Finish());
        state_.align = TA_LEFT;
    }

    // The complete image: header, records, end of file.
    QByteArray Finish(int width, int height, int ppi)
    {
        // The end record goes through add() before the header is built, so the header's size and
        // record count include it; the + 1 below counts the header itself.
        add(RecordWriter(EMR_EOF).U32(0).U32(16).U32(EofRecordSize).Finish());
        const double hmmPerPixel = 2540.0 / ppi;
        // The frame's edges are inclusive, hence the - 1. A width of 100 at 96 pixels per inch is
        // 2645.83, rounded to 2646, giving 2645. A width of 0 falls back on the right edge of what
        // was drawn, and on -1, an empty frame, if nothing was.
        const int frameRight = width > 0 ? int(std::lround(width * hmmPerPixel)) - 1 : boundsValid_ ? int(std::lround(right_ * hmmPerPixel)) - 1 : -1;
        const int frameBottom = height > 0 ? int(std::lround(height * hmmPerPixel)) - 1 : boundsValid_ ? int(std::lround(bottom_ * hmmPerPixel)) - 1 : -1;
        RecordWriter h(EMR_HEADER);
        if (boundsValid_)
            h.Rect(left_, top_, right_ - 1, bottom_ - 1);
        else
            h.Rect(0, 0, -1, -1);
        h.Rect(0, 0, frameRight, frameBottom);
        h.U32(ENHMETA_SIGNATURE).U32(0x10000);
        h.U32(static_cast<std::uint32_t>(HeaderRecordSize + body_.size()));
        h.U32(static_cast<std::uint32_t>(records_ + 1));
        // The count includes handle 0. The slot list never shrinks, so this is the highest handle
        // used at any time, not the number alive at the end; it is capped to fit 16 bits.
        h.U16(static_cast<std::uint16_t>(std::min<size_t>(handles_.size() + 1, 0xFFFF))).U16(0);
        h.U32(0).U32(0).U32(0);  // no description, no palette
        h.I32(1920 * ppi / 96).I32(1080 * ppi / 96);  // reference device: 508 x 286 mm at its resolution
        h.I32(508).I32(286);                          // its size in millimetres
        h.U32(0).U32(0).U32(0);  // no pixel format, no OpenGL
        // The same size in micrometres, where 285.75 mm needs no rounding.
        h.I32(508000).I32(285750);
        QByteArray image = h.Finish();
        image.append(body_);
        return image;
    }

private:
    // What the player has selected after the records so far. An empty value means nothing was set
    // yet, so the first use writes its record. A handle of 0 means there is no created object to
    // delete.
    struct State {
        std::optional<PenKey> pen;  // psClear stands for the stock null pen
        std::optional<BrushKey> brush;
        std::optional<FontKey> font;
        int penHandle = 0, brushHandle = 0, fontHandle = 0;
        std::optional<std::uint32_t> textColor, bkColor, bkMode, rop2, align;
        TPoint pos;
        bool posValid = false;
    };
    struct Saved {
        State state;
        std::vector<int> created;  // handles made since this save
    };

    void add(const QByteArray& record)
    {
        body_.append(record);
        ++records_;
    }

    // Right and bottom are exclusive; empty or reversed boxes are ignored.
    void bound(int l, int t, int r, int b)
    {
        if (r <= l || b <= t)
            return;
        if (!boundsValid_) {
            left_ = l, top_ = t, right_ = r, bottom_ = b;
            boundsValid_ = true;
            return;
        }
        left_ = std::min(left_, l);
        top_ = std::min(top_, t);
        right_ = std::max(right_, r);
        bottom_ = std::max(bottom_, b);
    }

    void setValue(std::optional<std::uint32_t>& current, std::uint32_t value, std::uint32_t type)
    {
        if (current == value)
            return;
        add(RecordWriter(type).U32(value).Finish());
        current = value;
    }

    // Takes the lowest free slot, which keeps the handle table small: with slots used, free, used
    // it returns handle 2. The innermost save notes the handle, so its restore can delete it.
    int newHandle()
    {
        auto free = std::find(handles_.begin(), handles_.end(), false);
        int h;
        if (free == handles_.end()) {
            handles_.push_back(true);
            h = static_cast<int>(handles_.size());
        } else {
            *free = true;
            h = static_cast<int>(free - handles_.begin()) + 1;
        }
        if (!saves_.empty())
            saves_.back().created.push_back(h);
        return h;
    }

    // The object must be deselected already. Its number is free at once and may go to the next
    // object made.
    void deleteHandle(int h)
    {
        add(RecordWriter(EMR_DELETEOBJECT).U32(static_cast<std::uint32_t>(h)).Finish());
        handles_[static_cast<size_t>(h - 1)] = false;
    }

    // Lets go of a handle that was just deselected: deleted now unless a saved state holds it.
    void release(int h)
    {
        if (h == 0)
            return;
        if (saves_.empty()) {
            deleteHandle(h);
            return;
        }
        // Only an object made since the innermost save may go now; an older one may be selected
        // again by the restore. Taking it off the list keeps the restore from deleting it twice.
        auto& created = saves_.back().created;
        auto it = std::find(created.begin(), created.end(), h);
        if (it != created.end()) {
            created.erase(it);
            deleteHandle(h);
        }
    }

    void select(std::uint32_t handle) { add(RecordWriter(EMR_SELECTOBJECT).U32(handle).Finish()); }

    void selectStockPen(std::uint32_t stock, TPenStyle style)
    {
        const PenKey key{style, 0, 0};
        if (state_.pen == key)
            return;
        select(STOCK_OBJECT | stock);
        release(state_.penHandle);
        state_.penHandle = 0;
        state_.pen = key;
    }

    void selectPen(const TCanvas& canvas)
    {
        const TPen* pen = canvas.Pen();
        // The drawing mode is not part of PenKey, so it is compared by itself, ahead of the early
        // returns below.
        setValue(state_.rop2, rop2Code(pen->Mode()), EMR_SETROP2);
        if (pen->Style() == psClear) {
            selectStockPen(NULL_PEN, psClear);
            return;
        }
        const PenKey key{pen->Style(), pen->Width(), static_cast<TColor>(colorRef(pen->Color()))};
        if (state_.pen == key)
            return;
        // The new pen is created and selected before the old one is released, so no pen is deleted
        // while selected. Outside a save, successive pens therefore alternate between two numbers,
        // such as 1, 2, 1.
        const int h = newHandle();
        add(RecordWriter(EMR_CREATEPEN).U32(static_cast<std::uint32_t>(h)).U32(penStyleCode(key.style)).I32(key.width).I32(0).U32(static_cast<std::uint32_t>(key.color)).Finish());
        select(static_cast<std::uint32_t>(h));
        release(state_.penHandle);
        state_.penHandle = h;
        state_.pen = key;
    }

    void selectBrush(const TCanvas& canvas)
    {
        const TBrush* brush = canvas.Brush();
        const BrushKey key{brush->Style(), brush->Style() == bsClear ? 0 : static_cast<TColor>(colorRef(brush->Color()))};
        if (state_.brush == key)
            return;
        if (key.style == bsClear) {
            select(STOCK_OBJECT | NULL_BRUSH);
            release(state_.brushHandle);
            state_.brushHandle = 0;
        } else {
            const int h = newHandle();
            add(RecordWriter(EMR_CREATEBRUSHINDIRECT).U32(static_cast<std::uint32_t>(h)).U32(BS_SOLID).U32(static_cast<std::uint32_t>(key.color)).U32(0).Finish());
            select(static_cast<std::uint32_t>(h));
            release(state_.brushHandle);
            state_.brushHandle = h;
        }
        state_.brush = key;
    }

    void selectFont(const TCanvas& canvas)
    {
        const TFont* font = canvas.Font();
        const FontKey key{font->Name(), font->Height(), font->Style().Bits(), font->Charset(), font->Pitch(),
                          font->Orientation()};
        if (state_.font == key)
            return;
        const int h = newHandle();
        RecordWriter w(EMR_EXTCREATEFONTINDIRECTW);
        w.U32(static_cast<std::uint32_t>(h));
        w.I32(key.height).I32(0).I32(key.orientation).I32(key.orientation);  // escapement, orientation
        w.I32(font->Style().Contains(fsBold) ? 700 : 400);
        w.U8(font->Style().Contains(fsItalic)).U8(font->Style().Contains(fsUnderline)).U8(font->Style().Contains(fsStrikeOut));
        w.U8(key.charset).U8(0).U8(0).U8(0);
        w.U8(key.pitch == fpFixed ? 1 : key.pitch == fpVariable ? 2 : 0);
        // The name field has a fixed length: the name is cut to leave room for a closing zero, and
        // the rest is filled with zeros.
        const UnicodeString face = key.name.left(FaceNameUnits - 1);
        for (int i = 0; i < FaceNameUnits; ++i)
            w.U16(i < face.size() ? face[i].unicode() : 0);
        add(w.Finish());
        select(static_cast<std::uint32_t>(h));
        release(state_.fontHandle);
        state_.fontHandle = h;
        state_.font = key;
    }

    QByteArray body_;
    int records_ = 0;
    State state_;
    std::vector<std::int32_t> dx_;  // advances of the text being recorded, kept to spare allocations
    std::vector<Saved> saves_;
    std::vector<bool> handles_;  // slot i is handle i + 1; handle 0 is the metafile itself
    bool boundsValid_ = false;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// The metafile is not owned and must outlive the recording, since its size is read and its image
// set at the end.
TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, int referencePixelsPerInch)
    : metafile_(metafile), recorder_(std::make_unique<TEmfRecorder>())
{
    SetPixelsPerInch(referencePixelsPerInch > 0 ? referencePixelsPerInch : ScreenPixelsPerInch);
    // Comes before the recorder is attached, so the alignment record precedes anything drawn.
    recorder_->Begin();
    SetRecorder(recorder_.get());
}

TMetafileCanvas::~TMetafileCanvas() { Finish(); }

void TMetafileCanvas::Finish()
{
    // A second call, such as the destructor's after an explicit one, finds no recorder and does
    // nothing.
    if (!recorder_)
        return;
    // Detached first, so the canvas keeps no pointer to the recorder destroyed below.
    SetRecorder(nullptr);
    if (metafile_)
        metafile_->SetRecordedBytes(recorder_->Finish(metafile_->Width(), metafile_->Height(), PixelsPerInch()));
    recorder_.reset();
}
