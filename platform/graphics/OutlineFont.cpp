#include "OutlineFont.h"

#include "FreeTypeLibrary.h"

#include <QFile>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

namespace {

// ---- the faces a family falls back to

struct FallbackFace {
    TFontFileRef file;
    FcCharSet* characters;  // owned by the font set
};

// A face of pictures (colour or bitmap glyphs): the screen draws with it, but no PDF font can be
// made of it.
struct PictureFace {
    UnicodeString family;
    FcCharSet* characters;  // owned by the font set
};

// fontconfig's faces for a family in the order it falls back through them, kept for the life of
// the process: sorting every installed face costs far more than a page's text.
struct FallbackOrder {
    FcFontSet* set = nullptr;
    std::vector<FallbackFace> faces;
    std::vector<PictureFace> pictures;
};

std::mutex& fallbackLock()
{
    static std::mutex m;
    return m;
}

const FallbackOrder& fallbackOrder(const UnicodeString& family)
{
    static std::map<UnicodeString, FallbackOrder> known;
    const auto found = known.find(family);
    if (found != known.end())
        return found->second;
    FallbackOrder& order = known[family];
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return order;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    order.set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    for (int i = 0; order.set && i < order.set->nfont; ++i) {
        FcPattern* font = order.set->fonts[i];
        FcChar8* file = nullptr;
        FcCharSet* characters = nullptr;
        FcBool outline = FcFalse, colour = FcFalse;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch)
            continue;
        // Only faces drawn by outlines: a bitmap or colour-bitmap face has none to embed.
        const bool pictures = (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) ||
                              (FcPatternGetBool(font, FC_COLOR, 0, &colour) == FcResultMatch && colour);
        if (pictures) {
            FcChar8* family = nullptr;
            FcPatternGetString(font, FC_FAMILY, 0, &family);
            order.pictures.push_back({family ? QString::fromUtf8(reinterpret_cast<const char*>(family)) : UnicodeString(), characters});
            continue;
        }
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        order.faces.push_back({{QFile::decodeName(reinterpret_cast<const char*>(file)), index}, characters});
    }
    return order;
}

// ---- TrueType tables

struct Writer {
    QByteArray b;
    void u8(unsigned v) { b.append(char(v & 0xFF)); }
    void u16(unsigned v)
    {
        u8(v >> 8);
        u8(v);
    }
    void s16(int v) { u16(unsigned(std::uint16_t(std::int16_t(std::clamp(v, -32768, 32767))))); }
    void u32(std::uint32_t v)
    {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void pad()
    {
        while (b.size() % 4)
            b.append('\0');
    }
};

std::uint32_t checksum(const QByteArray& table)
{
    QByteArray t = table;
    while (t.size() % 4)
        t.append('\0');
    std::uint32_t sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4)
        sum += (std::uint32_t(std::uint8_t(t[i])) << 24) | (std::uint32_t(std::uint8_t(t[i + 1])) << 16) |
               (std::uint32_t(std::uint8_t(t[i + 2])) << 8) | std::uint32_t(std::uint8_t(t[i + 3]));
    return sum;
}

struct Point {
    double x, y;
    bool on;
};

using Contours = std::vector<std::vector<Point>>;

int pointCount(const Contours& contours)
{
    size_t points = 0;
    for (const std::vector<Point>& c : contours)
        points += c.size();
    return int(std::min<size_t>(points, std::numeric_limits<int>::max()));
}

// One glyph's outline as TrueType contours of on- and off-curve points.
struct Outline {
    Contours contours;
    Point last{0, 0, true};
    double tolerance = 0.5;       // how far a quadratic piece may stray from its cubic, in font units
    bool cutFiner = false;        // a cubic was cut into more than one piece
    std::vector<double> errors;   // how far each cubic strays from one quadratic, in font units

    // The quadratic pieces a cubic curve that strays `error` units from one quadratic is cut
    // into, so that none strays more than `tolerance`.
    static int piecesWithin(double error, double tolerance)
    {
        return std::clamp(int(std::ceil(std::cbrt(error / tolerance))), 1, 16);
    }

    static Outline* of(void* user) { return static_cast<Outline*>(user); }
    static int moveTo(const FT_Vector* to, void* user)
    {
        Outline* o = of(user);
        o->contours.emplace_back();
        o->add(double(to->x), double(to->y), true);
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user)
    {
        of(user)->add(double(to->x), double(to->y), true);
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        Outline* o = of(user);
        o->add(double(control->x), double(control->y), false);
        o->add(double(to->x), double(to->y), true);
        return 0;
    }
    // A cubic curve cut into pieces, each drawn by the quadratic curve closest to it; enough
    // pieces that none strays more than the tolerance from the cubic.
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        Outline* o = of(user);
        const Point p0 = o->last;
        const Point p1{double(c1->x), double(c1->y), false}, p2{double(c2->x), double(c2->y), false};
        const Point p3{double(to->x), double(to->y), true};
        const double dx = p3.x - 3 * p2.x + 3 * p1.x - p0.x, dy = p3.y - 3 * p2.y + 3 * p1.y - p0.y;
        const double error = std::sqrt(3.0) / 36 * std::hypot(dx, dy);
        const int pieces = piecesWithin(error, o->tolerance);
        o->errors.push_back(error);
        o->cutFiner = o->cutFiner || pieces > 1;
        const auto at = [&](double t) {
            const double u = 1 - t;
            return Point{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                         u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y, true};
        };
        const auto slope = [&](double t) {
            const double u = 1 - t;
            return Point{3 * u * u * (p1.x - p0.x) + 6 * u * t * (p2.x - p1.x) + 3 * t * t * (p3.x - p2.x),
                         3 * u * u * (p1.y - p0.y) + 6 * u * t * (p2.y - p1.y) + 3 * t * t * (p3.y - p2.y), false};
        };
        for (int i = 0; i < pieces; ++i) {
            const double t0 = double(i) / pieces, t1 = double(i + 1) / pieces, h = t1 - t0;
            const Point a = at(t0), b = i + 1 == pieces ? p3 : at(t1);
            // The piece's own control points, then the quadratic's: (3 (q1 + q2) - (q0 + q3)) / 4.
            const Point da = slope(t0), db = slope(t1);
            const Point q1{a.x + da.x * h / 3, a.y + da.y * h / 3, false};
            const Point q2{b.x - db.x * h / 3, b.y - db.y * h / 3, false};
            o->add((3 * (q1.x + q2.x) - (a.x + b.x)) / 4, (3 * (q1.y + q2.y) - (a.y + b.y)) / 4, false);
            o->add(b.x, b.y, true);
        }
        return 0;
    }
    void add(double x, double y, bool on)
    {
        if (contours.empty())
            contours.emplace_back();
        contours.back().push_back({x, y, on});
        if (on)
            last = {x, y, true};
    }

    // The face's loaded outline as contours, cubic curves cut within `within` units; false when
    // the outline cannot be read. A contour closes by itself: its last point, back on the
    // first, goes, and a contour of fewer than two points is none.
    bool read(FT_Outline* outline, double within)
    {
        contours.clear();
        last = {0, 0, true};
        tolerance = within;
        cutFiner = false;
        errors.clear();
        FT_Outline_Funcs funcs{};
        funcs.move_to = &Outline::moveTo;
        funcs.line_to = &Outline::lineTo;
        funcs.conic_to = &Outline::conicTo;
        funcs.cubic_to = &Outline::cubicTo;
        if (FT_Outline_Decompose(outline, &funcs, this) != 0)
            return false;
        Contours kept;
        for (std::vector<Point>& c : contours) {
            if (c.size() > 1 && c.back().on && c.front().on && std::lround(c.back().x) == std::lround(c.front().x) &&
                std::lround(c.back().y) == std::lround(c.front().y))
                c.pop_back();
            if (c.size() >= 2)
                kept.push_back(std::move(c));
        }
        contours = std::move(kept);
        return true;
    }

    // The least tolerance at which the cubic curves read last, cut again, would leave the outline
    // within `limit` points (each piece is two), by halving the span between the tolerance read
    // with and one that is enough.
    double toleranceWithin(int limit) const
    {
        const auto cubicPoints = [&](double t) {
            size_t points = 0;
            for (const double e : errors)
                points += 2 * size_t(piecesWithin(e, t));
            return points;
        };
        const size_t others = size_t(pointCount(contours)) - std::min(size_t(pointCount(contours)), cubicPoints(tolerance));
        const auto fits = [&](double t) { return others + cubicPoints(t) <= size_t(limit); };
        double low = tolerance, high = tolerance;
        while (!fits(high) && high < 1e9)
            high *= 2;
        for (int i = 0; i < 32 && high - low > 0.01; ++i) {
            const double middle = (low + high) / 2;
            (fits(middle) ? high : low) = middle;
        }
        return high;
    }

    // Leaves out each on-curve point that lies, to the unit, halfway between the off-curve
    // points on either side of it, where a reader puts one of itself: the curves stay as they
    // were in fewer points.
    void leaveOutImpliedPoints()
    {
        const auto halfway = [](const Point& p, const Point& a, const Point& b) {
            return std::abs(2 * std::lround(p.x) - std::lround(a.x) - std::lround(b.x)) <= 1 &&
                   std::abs(2 * std::lround(p.y) - std::lround(a.y) - std::lround(b.y)) <= 1;
        };
        for (std::vector<Point>& c : contours) {
            const size_t n = c.size();
            std::vector<Point> kept;
            kept.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                const Point& before = c[(i + n - 1) % n];
                const Point& after = c[(i + 1) % n];
                if (!(n > 2 && c[i].on && !before.on && !after.on && halfway(c[i], before, after)))
                    kept.push_back(c[i]);
            }
            c = std::move(kept);
        }
    }
};

// The most points one glyph of the font may have: TrueType counts them in 16 bits, and readers
// built on FreeType hold a glyph's points, and its contours, in a signed 16-bit count.
constexpr int kMaxGlyphPoints = 32767;
// The largest coordinate written, in the font's units: a glyph's points are written as steps
// from one to the next in 16 bits, so none may be further than this from the origin.
constexpr double kMaxCoordinate = 16383;

// A glyph of the face as the font will hold it.
struct GlyphOutline {
    Contours contours;
    int advance = 0;
    bool drawn = true;  // false when the face's glyph could not be read or held
};

// The face's glyph as TrueType contours within kMaxGlyphPoints: its cubic curves cut into
// quadratic ones within half a unit, or, for a glyph too ornate for that, the points a reader
// implies left out and the cubics cut within the least tolerance that brings it within the limit.
// A glyph beyond the limit with each cubic one quadratic, or one the face cannot give (FreeType
// refuses an outline of more points than it holds), is not drawn.
GlyphOutline glyphOutline(FT_Face face, FT_UInt glyph)
{
    GlyphOutline result;
    result.drawn = false;
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return result;
    result.advance = int(std::clamp<FT_Pos>(face->glyph->metrics.horiAdvance, 0, 0xFFFF));
    result.drawn = true;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return result;
    Outline outline;
    bool read = outline.read(&face->glyph->outline, 0.5);
    for (double tolerance = outline.toleranceWithin(kMaxGlyphPoints); read; tolerance *= 2) {
        if (pointCount(outline.contours) <= kMaxGlyphPoints) {
            result.contours = std::move(outline.contours);
            return result;
        }
        if (outline.tolerance > 0.5 && !outline.cutFiner)
            break;
        read = outline.read(&face->glyph->outline, tolerance);
        outline.leaveOutImpliedPoints();
    }
    result.drawn = false;
    return result;
}

// The largest coordinate of the glyphs' points, in either direction.
double largestCoordinate(const std::vector<GlyphOutline>& glyphs)
{
    double largest = 0;
    for (const GlyphOutline& g : glyphs)
        for (const std::vector<Point>& c : g.contours)
            for (const Point& p : c)
                largest = std::max({largest, std::abs(p.x), std::abs(p.y)});
    return largest;
}

// The glyph's TrueType data, its bounding box and its point and contour counts.
struct GlyphData {
    QByteArray bytes;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int points = 0, contours = 0;
    int advance = 0;
};

// The glyph in TrueType form, its coordinates and advance multiplied by `scale`.
GlyphData trueTypeGlyph(const GlyphOutline& glyph, double scale)
{
    GlyphData data;
    data.advance = int(std::lround(glyph.advance * scale));
    if (glyph.contours.empty())
        return data;
    std::vector<int> xs, ys;
    std::vector<bool> on;
    std::vector<int> ends;
    for (const std::vector<Point>& c : glyph.contours) {
        for (const Point& p : c) {
            xs.push_back(int(std::lround(p.x * scale)));
            ys.push_back(int(std::lround(p.y * scale)));
            on.push_back(p.on);
        }
        ends.push_back(int(xs.size()) - 1);
    }
    data.xMin = *std::min_element(xs.begin(), xs.end());
    data.xMax = *std::max_element(xs.begin(), xs.end());
    data.yMin = *std::min_element(ys.begin(), ys.end());
    data.yMax = *std::max_element(ys.begin(), ys.end());
    data.points = int(xs.size());
    data.contours = int(ends.size());
    Writer w;
    w.s16(data.contours);
    w.s16(data.xMin);
    w.s16(data.yMin);
    w.s16(data.xMax);
    w.s16(data.yMax);
    for (const int e : ends)
        w.u16(unsigned(e));
    w.u16(0);  // no instructions
    for (const bool o : on)
        w.u8(o ? 1 : 0);
    int previous = 0;
    for (const int x : xs)
        w.s16(x - std::exchange(previous, x));
    previous = 0;
    for (const int y : ys)
        w.s16(y - std::exchange(previous, y));
    w.pad();
    data.bytes = w.b;
    return data;
}

QByteArray nameTable(const QByteArray& family)
{
    const QByteArray names[] = {family, "Regular", family, family};
    const unsigned ids[] = {1, 2, 4, 6};
    Writer strings;
    struct Record {
        unsigned platform, encoding, language, id, length, offset;
    };
    std::vector<Record> records;
    for (int i = 0; i < 4; ++i) {  // Macintosh Roman
        records.push_back({1, 0, 0, ids[i], unsigned(names[i].size()), unsigned(strings.b.size())});
        strings.b.append(names[i]);
    }
    for (int i = 0; i < 4; ++i) {  // Windows Unicode
        records.push_back({3, 1, 0x409, ids[i], unsigned(names[i].size() * 2), unsigned(strings.b.size())});
        for (const char c : names[i])
            strings.u16(unsigned(std::uint8_t(c)));
    }
    Writer w;
    w.u16(0);
    w.u16(unsigned(records.size()));
    w.u16(unsigned(6 + 12 * records.size()));
    for (const Record& r : records) {
        w.u16(r.platform);
        w.u16(r.encoding);
        w.u16(r.language);
        w.u16(r.id);
        w.u16(r.length);
        w.u16(r.offset);
    }
    w.b.append(strings.b);
    return w.b;
}

// One range of a format 4 character map: codes [start, end], reached through a delta added to the
// code, or through the glyph array where the codes' glyphs do not follow one another.
struct CmapRange {
    unsigned start = 0, end = 0;
    bool byArray = false;
    // Array ranges: the glyph of each code of the range (0 for a code the map does not hold).
    std::vector<unsigned> glyphs;
    unsigned delta = 0;

    // Bytes the range takes in the subtable: its four entries, and its share of the array.
    size_t bytes() const { return 8 + (byArray ? 2 * glyphs.size() : 0); }
};

// The ranges of a format 4 map of the (code, glyph) pairs, sorted by code: each run of codes
// whose glyphs follow one another is a delta range, and neighbours close enough that one range
// over both through the array costs no more bytes are joined so.
std::vector<CmapRange> cmapRanges(const std::vector<std::pair<char16_t, unsigned>>& map)
{
    std::vector<CmapRange> runs;
    for (const auto& [code, glyph] : map) {
        const unsigned delta = (glyph - code) & 0xFFFF;
        if (!runs.empty() && code == runs.back().end + 1 && delta == runs.back().delta)
            runs.back().end = code;
        else
            runs.push_back({code, code, false, {}, delta});
    }
    std::vector<CmapRange> ranges;
    for (CmapRange& run : runs) {
        CmapRange* last = ranges.empty() ? nullptr : &ranges.back();
        if (last && 8 + 2 * size_t(run.end - last->start + 1) <= last->bytes() + run.bytes()) {
            if (!last->byArray) {
                for (unsigned c = last->start; c <= last->end; ++c)
                    last->glyphs.push_back((c + last->delta) & 0xFFFF);
                last->byArray = true;
                last->delta = 0;
            }
            last->glyphs.resize(run.start - last->start, 0);
            for (unsigned c = run.start; c <= run.end; ++c)
                last->glyphs.push_back((c + run.delta) & 0xFFFF);
            last->end = run.end;
            continue;
        }
        ranges.push_back(std::move(run));
    }
    return ranges;
}

// The bytes of a format 4 subtable of the first `kept` ranges and the closing one.
size_t cmapFormat4Length(const std::vector<CmapRange>& ranges, size_t kept)
{
    size_t length = 16 + 8 * (kept + 1);
    for (size_t i = 0; i < kept; ++i)
        length += ranges[i].bytes() - 8;
    return length;
}

// The format 4 subtable of the ranges and the closing one (within its 16-bit length).
QByteArray cmapFormat4(const std::vector<CmapRange>& ranges)
{
    const unsigned count = unsigned(ranges.size()) + 1;
    unsigned selector = 0;
    while ((2u << selector) <= count)
        ++selector;
    const unsigned searchRange = 2u << selector;
    Writer w;
    w.u16(4);
    w.u16(unsigned(cmapFormat4Length(ranges, ranges.size())));
    w.u16(0);
    w.u16(2 * count);
    w.u16(searchRange);
    w.u16(selector);
    w.u16(2 * count - searchRange);
    for (const CmapRange& r : ranges)
        w.u16(r.end);
    w.u16(0xFFFF);
    w.u16(0);
    for (const CmapRange& r : ranges)
        w.u16(r.start);
    w.u16(0xFFFF);
    for (const CmapRange& r : ranges)
        w.u16(r.delta);
    w.u16(1);
    // An array range's offset leads from its own entry to its first glyph in the array.
    size_t arrayAt = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        w.u16(ranges[i].byArray ? unsigned(2 * (count - i + arrayAt)) : 0);
        arrayAt += ranges[i].glyphs.size();
    }
    w.u16(0);
    for (const CmapRange& r : ranges)
        for (const unsigned g : r.glyphs)
            w.u16(g);
    return w.b;
}

// The format 12 subtable: one group for each run of codes whose glyphs follow one another.
QByteArray cmapFormat12(const std::vector<std::pair<char16_t, unsigned>>& map)
{
    std::vector<std::array<std::uint32_t, 3>> groups;
    for (const auto& [code, glyph] : map) {
        if (!groups.empty() && code == groups.back()[1] + 1 && glyph == groups.back()[2] + (code - groups.back()[0])) {
            groups.back()[1] = code;
            continue;
        }
        groups.push_back({code, code, glyph});
    }
    Writer w;
    w.u16(12);
    w.u16(0);
    w.u32(std::uint32_t(16 + 12 * groups.size()));
    w.u32(0);
    w.u32(std::uint32_t(groups.size()));
    for (const auto& g : groups) {
        w.u32(g[0]);
        w.u32(g[1]);
        w.u32(g[2]);
    }
    return w.b;
}

// The character map: a Windows Unicode subtable of format 4, which every reader takes, holding
// every code where its 16-bit length allows; where it does not, it holds the codes it can, from
// the first, and a subtable of format 12 after it holds them all.
QByteArray cmapTable(std::vector<std::pair<char16_t, unsigned>> map)
{
    std::sort(map.begin(), map.end());
    map.erase(std::unique(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              map.end());
    // 0xFFFF belongs to the closing range.
    if (!map.empty() && map.back().first == 0xFFFF)
        map.pop_back();
    std::vector<CmapRange> ranges = cmapRanges(map);
    QByteArray format12;
    if (cmapFormat4Length(ranges, ranges.size()) > 0xFFFF) {
        format12 = cmapFormat12(map);
        size_t fits = 0, fitsNot = ranges.size();
        while (fitsNot - fits > 1) {
            const size_t middle = (fits + fitsNot) / 2;
            (cmapFormat4Length(ranges, middle) <= 0xFFFF ? fits : fitsNot) = middle;
        }
        ranges.resize(fits);
    }
    const QByteArray format4 = cmapFormat4(ranges);
    const unsigned tables = format12.isEmpty() ? 1 : 2;
    Writer w;
    w.u16(0);
    w.u16(tables);
    w.u16(3);
    w.u16(1);
    w.u32(4 + 8 * tables);
    if (tables == 2) {
        w.u16(3);
        w.u16(10);
        w.u32(std::uint32_t(4 + 8 * tables + format4.size()));
    }
    w.b.append(format4);
    w.b.append(format12);
    return w.b;
}

// The face opened for its outlines, with a FreeType library of its own; both go with it.
class OpenedFace {
public:
    explicit OpenedFace(const TFontFileRef& file)
    {
        if (!freeType_.Library())
            return;
        if (FT_New_Face(freeType_.Library(), QFile::encodeName(file.FileName).constData(), FT_Long(file.FaceIndex),
                        &face_) != 0)
            face_ = nullptr;
        else if (FT_IS_SCALABLE(face_))
            FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    }
    ~OpenedFace()
    {
        if (face_)
            FT_Done_Face(face_);
    }
    OpenedFace(const OpenedFace&) = delete;
    OpenedFace& operator=(const OpenedFace&) = delete;

    // The face, or null when it could not be read or is drawn by no outlines.
    FT_Face Face() const { return face_ && FT_IS_SCALABLE(face_) ? face_ : nullptr; }

private:
    TGrowingFreeType freeType_;
    FT_Face face_ = nullptr;
};

// The font's glyphs: glyph 0 empty and half an em wide, then the face's glyph of each character,
// those the face cannot give or the font cannot hold added to *leftOut.
std::vector<GlyphOutline> readGlyphs(FT_Face face, const std::vector<char32_t>& characters, std::vector<char32_t>* leftOut)
{
    std::vector<GlyphOutline> outlines(1);
    outlines[0].advance = face->units_per_EM / 2;
    for (const char32_t c : characters) {
        outlines.push_back(glyphOutline(face, FT_Get_Char_Index(face, FT_ULong(c))));
        if (!outlines.back().drawn && leftOut)
            leftOut->push_back(c);
    }
    return outlines;
}

// The scale of the whole font: a glyph reaching further than the steps between its points can
// hold shrinks the font, its em, metrics and advances with it, so that every glyph keeps its place
// and size.
double fittingScale(const std::vector<GlyphOutline>& glyphs)
{
    const double largest = largestCoordinate(glyphs);
    return largest > kMaxCoordinate ? kMaxCoordinate / largest : 1.0;
}

// What the font keeps of the face, at the font's scale.
struct FaceMeasures {
    int em = 1000;
    int ascender = 0;
    int descender = 0;
    // The face's own PostScript name, which the PDF shows.
    QByteArray name;
};

FaceMeasures faceMeasures(FT_Face face, double scale)
{
    const auto scaled = [scale](int units) { return int(std::lround(units * scale)); };
    FaceMeasures measures;
    measures.em = std::clamp(scaled(face->units_per_EM > 0 ? face->units_per_EM : 1000), 16, 16384);
    measures.ascender = scaled(face->ascender);
    measures.descender = scaled(face->descender);
    const char* postScript = FT_Get_Postscript_Name(face);
    measures.name = postScript && *postScript ? QByteArray(postScript) : QByteArray("Outlines");
    return measures;
}

// The glyphs' tables ("glyf", "loca", "hmtx") and what the other tables say of the glyphs as a
// whole: their box, their largest counts and advance.
struct GlyphTables {
    Writer glyf, loca, hmtx;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int maxPoints = 0, maxContours = 0, maxAdvance = 0;
    unsigned count = 0;
};

GlyphTables glyphTables(const std::vector<GlyphData>& glyphs)
{
    GlyphTables t;
    bool boxed = false;
    for (const GlyphData& g : glyphs) {
        t.loca.u32(std::uint32_t(t.glyf.b.size()));
        t.glyf.b.append(g.bytes);
        t.hmtx.u16(unsigned(std::clamp(g.advance, 0, 0xFFFF)));
        t.hmtx.s16(g.xMin);
        t.maxAdvance = std::max(t.maxAdvance, g.advance);
        t.maxPoints = std::max(t.maxPoints, g.points);
        t.maxContours = std::max(t.maxContours, g.contours);
        if (g.contours > 0) {
            t.xMin = boxed ? std::min(t.xMin, g.xMin) : g.xMin;
            t.yMin = boxed ? std::min(t.yMin, g.yMin) : g.yMin;
            t.xMax = boxed ? std::max(t.xMax, g.xMax) : g.xMax;
            t.yMax = boxed ? std::max(t.yMax, g.yMax) : g.yMax;
            boxed = true;
        }
    }
    t.loca.u32(std::uint32_t(t.glyf.b.size()));
    t.count = unsigned(glyphs.size());
    return t;
}

// "head", its checksum adjustment left 0 for fontFile to set.
QByteArray headTable(const GlyphTables& glyphs, int em)
{
    Writer head;
    head.u32(0x00010000);
    head.u32(0x00010000);
    head.u32(0);  // checksum adjustment, set by fontFile
    head.u32(0x5F0F3CF5);
    head.u16(0x000B);
    head.u16(unsigned(em));
    for (int i = 0; i < 4; ++i)
        head.u32(0);  // created and modified
    head.s16(glyphs.xMin);
    head.s16(glyphs.yMin);
    head.s16(glyphs.xMax);
    head.s16(glyphs.yMax);
    head.u16(0);
    head.u16(8);
    head.s16(2);
    head.s16(1);  // long offsets
    head.s16(0);
    return head.b;
}

QByteArray hheaTable(const GlyphTables& glyphs, const FaceMeasures& face)
{
    Writer hhea;
    hhea.u32(0x00010000);
    hhea.s16(face.ascender);
    hhea.s16(face.descender);
    hhea.s16(0);
    hhea.u16(unsigned(glyphs.maxAdvance));
    hhea.s16(glyphs.xMin);
    hhea.s16(0);
    hhea.s16(glyphs.xMax);
    hhea.s16(1);
    hhea.s16(0);
    hhea.s16(0);
    for (int i = 0; i < 5; ++i)
        hhea.s16(0);
    hhea.u16(glyphs.count);
    return hhea.b;
}

QByteArray maxpTable(const GlyphTables& glyphs)
{
    Writer maxp;
    maxp.u32(0x00010000);
    maxp.u16(glyphs.count);
    maxp.u16(unsigned(glyphs.maxPoints));
    maxp.u16(unsigned(glyphs.maxContours));
    maxp.u16(0);
    maxp.u16(0);
    maxp.u16(2);
    for (int i = 0; i < 8; ++i)
        maxp.u16(0);
    return maxp.b;
}

// "OS/2", with the first and last code of the character map.
QByteArray os2Table(const GlyphTables& glyphs, const FaceMeasures& face,
                    const std::vector<std::pair<char16_t, unsigned>>& map)
{
    Writer os2;
    os2.u16(3);
    os2.s16(glyphs.maxAdvance / 2);
    os2.u16(400);
    os2.u16(5);
    os2.u16(0);  // embedding allowed: the face is drawn from its own outlines
    for (int i = 0; i < 10; ++i)
        os2.s16(0);
    os2.s16(0);
    for (int i = 0; i < 10; ++i)
        os2.u8(0);
    for (int i = 0; i < 4; ++i)
        os2.u32(0);
    os2.b.append("NONE", 4);
    os2.u16(0x40);
    unsigned first = 0xFFFF, last = 0;
    for (const auto& m : map) {
        first = std::min(first, unsigned(m.first));
        last = std::max(last, unsigned(m.first));
    }
    os2.u16(map.empty() ? 0 : first);
    os2.u16(map.empty() ? 0 : last);
    os2.s16(face.ascender);
    os2.s16(face.descender);
    os2.s16(0);
    os2.u16(unsigned(std::max(face.ascender, 0)));
    os2.u16(unsigned(std::max(-face.descender, 0)));
    os2.u32(0);
    os2.u32(0);
    os2.s16(0);
    os2.s16(0);
    os2.u16(0);
    os2.u16(0x20);
    os2.u16(0);
    return os2.b;
}

QByteArray postTable(int em)
{
    Writer post;
    post.u32(0x00030000);
    post.u32(0);
    post.s16(-em / 10);
    post.s16(em / 20);
    for (int i = 0; i < 5; ++i)
        post.u32(0);
    return post.b;
}

// The font file of the tables (by tag, in tag order): the table directory, the tables, and the
// checksum adjustment of "head" that makes the whole file's checksum come out right.
QByteArray fontFile(const std::map<QByteArray, QByteArray>& tables)
{
    const unsigned n = unsigned(tables.size());
    unsigned power = 1, selector = 0;
    while (power * 2 <= n)
        power *= 2, ++selector;
    Writer font;
    font.u32(0x00010000);
    font.u16(n);
    font.u16(power * 16);
    font.u16(selector);
    font.u16(n * 16 - power * 16);
    std::uint32_t offset = 12 + 16 * n;
    qsizetype headAt = 0;
    for (const auto& [tag, table] : tables) {
        font.b.append(tag);
        font.u32(checksum(table));
        if (tag == "head")
            headAt = qsizetype(offset);
        font.u32(offset);
        font.u32(std::uint32_t(table.size()));
        offset += std::uint32_t((table.size() + 3) & ~qsizetype(3));
    }
    for (const auto& [tag, table] : tables) {
        font.b.append(table);
        font.pad();
    }
    const std::uint32_t adjustment = 0xB1B0AFBA - checksum(font.b);
    for (int i = 0; i < 4; ++i)
        font.b[headAt + 8 + i] = char((adjustment >> (24 - 8 * i)) & 0xFF);
    return font.b;
}

} // namespace

TFontFileRef FontFileForCharacter(const UnicodeString& Family, char32_t Char)
{
    const std::lock_guard<std::mutex> guard(fallbackLock());
    for (const FallbackFace& face : fallbackOrder(Family).faces)
        if (FcCharSetHasChar(face.characters, FcChar32(Char)))
            return face.file;
    return {};
}

UnicodeString PictureFaceForCharacter(const UnicodeString& Family, char32_t Char)
{
    const std::lock_guard<std::mutex> guard(fallbackLock());
    for (const PictureFace& face : fallbackOrder(Family).pictures)
        if (FcCharSetHasChar(face.characters, FcChar32(Char)))
            return face.family.isEmpty() ? QStringLiteral("?") : face.family;
    return {};
}

UnicodeString FontFileFamily(const TFontFileRef& File)
{
    const QByteArray path = QFile::encodeName(File.FileName);
    int count = 0;
    UnicodeString family;
    if (FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.constData()), unsigned(File.FaceIndex), nullptr, &count)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILY, 0, &name) == FcResultMatch && name)
            family = QString::fromUtf8(reinterpret_cast<const char*>(name));
        FcPatternDestroy(pattern);
    }
    return family.isEmpty() ? File.FileName.section(u'/', -1) : family;
}

QByteArray BuildOutlineFont(const TFontFileRef& Face, const std::vector<char32_t>& Characters,
                            const std::vector<char16_t>& Codes, std::vector<char32_t>* LeftOut)
{
    if (Characters.size() != Codes.size() || Characters.size() >= 0xFFFF)
        return {};
    const OpenedFace opened(Face);
    FT_Face face = opened.Face();
    if (!face)
        return {};
    const std::vector<GlyphOutline> outlines = readGlyphs(face, Characters, LeftOut);
    const double scale = fittingScale(outlines);
    const FaceMeasures measures = faceMeasures(face, scale);
    std::vector<GlyphData> glyphs;
    for (const GlyphOutline& outline : outlines)
        glyphs.push_back(trueTypeGlyph(outline, scale));
    const GlyphTables glyphed = glyphTables(glyphs);
    // Code i reaches glyph i + 1.
    std::vector<std::pair<char16_t, unsigned>> map;
    for (size_t i = 0; i < Codes.size(); ++i)
        map.emplace_back(Codes[i], unsigned(i + 1));
    return fontFile({
        {"OS/2", os2Table(glyphed, measures, map)},
        {"cmap", cmapTable(map)},
        {"glyf", glyphed.glyf.b},
        {"head", headTable(glyphed, measures.em)},
        {"hhea", hheaTable(glyphed, measures)},
        {"hmtx", glyphed.hmtx.b},
        {"loca", glyphed.loca.b},
        {"maxp", maxpTable(glyphed)},
        {"name", nameTable(measures.name)},
        {"post", postTable(measures.em)},
    });
}
