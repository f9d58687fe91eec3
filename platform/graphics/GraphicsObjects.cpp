#include "GraphicsObjects.h"

#include "FontSetup.h"
#include "TextMeasure.h"

#include <QFontMetrics>
#include <cmath>
#include <cstdint>
#include <unordered_map>

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    std::int64_t product = std::int64_t(number) * numerator;
    std::int64_t d = denominator;
    if (d < 0) {
        product = -product;
        d = -d;
    }
    // Halves go away from zero.
    const std::int64_t q = product >= 0 ? (product + d / 2) / d : -((-product + d / 2) / d);
    return int(q);
}

void TPen::SetColor(TColor color)
{
    color_ = color;
    Changed();
}

void TPen::SetWidth(int width)
{
    width_ = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style)
{
    style_ = style;
    Changed();
}

void TPen::SetMode(TPenMode mode)
{
    mode_ = mode;
    Changed();
}

void TPen::Assign(const TPen* source)
{
    if (!source || source == this)
        return;
    color_ = source->color_;
    width_ = source->width_;
    style_ = source->style_;
    mode_ = source->mode_;
    Changed();
}

void TBrush::SetColor(TColor color)
{
    color_ = color;
    // Giving a clear brush a colour makes it solid, as the class library does.
    if (style_ == bsClear)
        style_ = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle style)
{
    style_ = style;
    Changed();
}

void TBrush::Assign(const TBrush* source)
{
    if (!source || source == this)
        return;
    color_ = source->color_;
    style_ = source->style_;
    Changed();
}

// The default font of forms and controls: the Japanese desktop's 9-point proportional Gothic.
TFont::TFont() : name_(QStringLiteral("ＭＳ Ｐゴシック")), height_(-12) {}

int TFont::Size() const
{
    return -MulDiv(height_, 72, pixelsPerInch_);
}

double TFont::ExactHeight() const
{
    return points_ != 0 ? -points_ * pixelsPerInch_ / 72 : double(height_);
}

double TFont::DrawScale() const
{
    return ForPaper() && height_ < 0 ? ExactHeight() / height_ : 1.0;
}

void TFont::SetPixelsPerInch(int value)
{
    const bool paper = ForPaper();
    const int before = pixelsPerInch_;
    pixelsPerInch_ = value > 0 ? value : ScreenPixelsPerInch;
    if (pixelsPerInch_ != before) {
        // The height stays, and so is no longer the points it was given.
        points_ = 0;
        shapeChanged();
    }
    if (ForPaper() != paper)
        shapeChanged();  // the text is laid out another way
}

void TFont::SetSize(int points)
{
    height_ = -MulDiv(points, pixelsPerInch_, 72);
    points_ = points;
    shapeChanged();
    Changed();
}

void TFont::SetName(const UnicodeString& name)
{
    name_ = name;
    shapeChanged();
    Changed();
}

void TFont::SetHeight(int height)
{
    height_ = height;
    points_ = 0;
    shapeChanged();
    Changed();
}

void TFont::SetColor(TColor color)
{
    color_ = color;
    Changed();
}

void TFont::SetStyle(TFontStyles style)
{
    style_ = style;
    shapeChanged();
    Changed();
}

void TFont::SetCharset(TFontCharset charset)
{
    charset_ = charset;
    shapeChanged();
    Changed();
}

void TFont::SetPitch(TFontPitch pitch)
{
    pitch_ = pitch;
    shapeChanged();
    Changed();
}

void TFont::SetOrientation(int tenths)
{
    orientation_ = tenths;
    Changed();
}

void TFont::Assign(const TFont* source)
{
    if (!source || source == this)
        return;
    name_ = source->name_;
    // A font of another device keeps its point size; the height is counted in this one's pixels.
    if (source->pixelsPerInch_ == pixelsPerInch_) {
        height_ = source->height_;
        points_ = source->points_;
    } else {
        height_ = -MulDiv(source->Size(), pixelsPerInch_, 72);
        points_ = source->points_ != 0 ? source->points_ : source->Size();
    }
    color_ = source->color_;
    style_ = source->style_;
    charset_ = source->charset_;
    pitch_ = source->pitch_;
    orientation_ = source->orientation_;
    shapeChanged();
    Changed();
}

TFont::MeasureSlot::MeasureSlot() = default;

TFont::MeasureSlot::MeasureSlot(const MeasureSlot&) {}

TFont::MeasureSlot& TFont::MeasureSlot::operator=(const MeasureSlot&)
{
    measure.reset();
    return *this;
}

TFont::MeasureSlot::~MeasureSlot() = default;

void TFont::shapeChanged()
{
    slot_.measure.reset();
}

namespace {

// What makes two fonts measure alike; kept as numbers, since a key is made for each text drawn.
struct MeasureKey {
    QString name;
    int height;
    double exactHeight;
    int style;
    int charset;
    int pitch;
    bool paper;
    bool operator==(const MeasureKey&) const = default;
};

struct MeasureKeyHash {
    size_t operator()(const MeasureKey& k) const
    {
        return qHash(k.name) ^ (size_t(unsigned(k.height)) * 0x9E3779B1u) ^ qHash(k.exactHeight) ^
               (size_t(k.style) << 20) ^ (size_t(k.charset) << 24) ^ (size_t(k.pitch) << 12) ^ size_t(k.paper);
    }
};

} // namespace

TFontMeasure& TFont::Measure() const
{
    if (!slot_.measure) {
        // Fonts are copied for every text drawn (a control's font onto the canvas); a measure
        // costs a face lookup and its first lines' shaping, so each thread keeps one per shape.
        thread_local std::unordered_map<MeasureKey, std::shared_ptr<TFontMeasure>, MeasureKeyHash> measures;
        // Screen fonts draw at their whole pixels, whatever points they were given.
        const MeasureKey key{name_, height_, ForPaper() ? ExactHeight() : 0.0,
                             int(style_.Contains(fsBold)) | int(style_.Contains(fsItalic)) << 1 |
                                 int(style_.Contains(fsUnderline)) << 2 | int(style_.Contains(fsStrikeOut)) << 3,
                             int(charset_), int(pitch_), ForPaper()};
        if (measures.size() >= 256 && !measures.count(key))
            measures.clear();
        std::shared_ptr<TFontMeasure>& cached = measures[key];
        if (!cached)
            cached = std::make_shared<TFontMeasure>(ToQFont(), DrawScale());
        slot_.measure = cached;
    }
    return *slot_.measure;
}

QFont TFont::ToQFont() const
{
    if (slot_.measure)
        return slot_.measure->Font();
    // Qt is given the installed family itself: asked for a document's face name, which no
    // installed font carries, it would match every size and script of it against every family
    // and ask fontconfig for a list of stand-ins before taking the substitute. The face name
    // stays the font's own (Name()); a Qt font's family is never read back as a face.
    QFont f(MappedFontFamily(name_));
    f.setStyleStrategy(QFont::PreferDefault);
    f.setBold(style_.Contains(fsBold));
    f.setItalic(style_.Contains(fsItalic));
    f.setUnderline(style_.Contains(fsUnderline));
    f.setStrikeOut(style_.Contains(fsStrikeOut));
    f.setKerning(false);
    // The screen's pixels are coarse enough for hinting to matter, and the platform's metrics
    // there are whole pixels. On paper hinting would only move the text: unhinted, a line is as
    // wide as the face's own widths make it (as in a PDF), and a synthesised bold thickens the
    // strokes without widening every character.
    f.setHintingPreference(ForPaper() ? QFont::PreferNoHinting : QFont::PreferFullHinting);
    if (height_ < 0) {
        f.setPixelSize(-height_);
    } else if (height_ > 0) {
        // A positive height is the whole cell (ascent + descent): scale the em size to fit it.
        f.setPixelSize(height_);
        const int cell = QFontMetrics(f).height();
        if (cell > 0 && cell != height_)
            f.setPixelSize(std::max(1, int(std::lround(double(height_) * height_ / cell))));
    } else {
        f.setPixelSize(12);
    }
    return f;
}
