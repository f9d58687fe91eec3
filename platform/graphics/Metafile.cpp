/*
 * Loads, checks, stores and draws enhanced metafiles held as one block of record bytes. Loading
 * from a stream or file goes through ReadDrawnMetafile, which keeps the header, the end record and
 * the records MetafileRecordDraws names, then through takeValidated, which checks the result and
 * derives the pixel size from the header's frame. Drawing goes through PlayOn, which builds a
 * Player over the stored bytes; the Player maps the frame onto the target rectangle and replays
 * the records against a device state kept by value. Reader and player both ask
 * MetafileRecordDraws, so they agree on which records count.
 */
#include "Metafile.h"

#include "WmfWriter.h"

#include "Canvas.h"
#include "MetafileRecords.h"
#include "PictureLimits.h"

#include "platform/rtl/BoundedFile.h"
#include "platform/rtl/FileBatch.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

using namespace emf;

namespace {

// Frame edges (hundredths of a millimetre, inclusive) to reference pixels and back. A loaded
// frame may be as wide as an int holds, which at a printer's resolution is more pixels than that.
int frameToPixels(std::int64_t hmm, int pixelsPerInch = 96)
{
    // An inch is 2540 hundredths of a millimetre: an extent of 2646 at 96 per inch is 100.006 and
    // rounds to 100 pixels.
    const long pixels = std::lround(double(hmm) * pixelsPerInch / 2540.0);
    return int(std::min<long>(pixels, std::numeric_limits<std::int32_t>::max()));
}

// The extent of an inclusive frame, which a loaded header may set to any pair of edges.
int frameExtent(std::int32_t from, std::int32_t to)
{
    // Both edges belong to the frame, hence the 1: edges 0 and 2539 span 2540. The subtraction is
    // done in 64 bits because edges at opposite ends of the 32-bit range would overflow an int;
    // reversed edges come out as 0.
    const std::int64_t extent = std::int64_t(to) - from + 1;
    return int(std::clamp<std::int64_t>(extent, 0, std::numeric_limits<std::int32_t>::max()));
}

// The frame is in hundredths of a millimetre; the device size is given in pixels and again in
// millimetres, and the ratio of the two is the resolution that coordinates are counted in.
struct HeaderInfo {
    std::int32_t frameLeft, frameTop, frameRight, frameBottom;
    std::int32_t deviceCx, deviceCy, mmCx, mmCy;
};

// Reads up to byte 87 without checking the length, so callers must hold a whole metafile header;
// the members that call it test for empty bytes or validate first.
HeaderInfo readHeader(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    return {I32(p + 24), I32(p + 28), I32(p + 32), I32(p + 36), I32(p + 72), I32(p + 76), I32(p + 80), I32(p + 84)};
}

} // namespace

// Decides both what ReadDrawnMetafile keeps and what Player::play accepts. State records such as
// pens, colours and saves count as drawing, since later records depend on them. A type handled in
// play but missing here would be dropped on loading and ignored on playing.
bool MetafileRecordDraws(std::uint32_t type)
{
    // The records the player below plays; it plays no other, so that a picture recorded in
    // memory draws what the same picture read from a file draws.
    switch (type) {
    case EMR_SETTEXTALIGN:
    case EMR_SETBKMODE:
    case EMR_SETTEXTCOLOR:
    case EMR_SETBKCOLOR:
    case EMR_SETROP2:
    case EMR_SAVEDC:
    case EMR_RESTOREDC:
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT:
    case EMR_MOVETOEX:
    case EMR_LINETO:
    case EMR_POLYLINE16:
    case EMR_POLYLINE:
    case EMR_POLYGON16:
    case EMR_POLYGON:
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
    case EMR_ROUNDRECT:
    case EMR_EXTTEXTOUTW:
    case EMR_STRETCHDIBITS:
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXTSELECTCLIPRGN:
        return true;
    default:
        return false;
    }
}

// Walks `total` bytes of records through `source`, which copies a range into the buffer it is
// given and returns how many bytes it delivered; a short count is an error. The result is a
// complete metafile of its own, with the header's size and record count rewritten to match what
// was kept. Only kept bytes count towards MaxMetafileBytes, so passed-over records may make the
// original larger than that.
QByteArray ReadDrawnMetafile(std::int64_t total, const TMetafileSource& source)
{
    if (total < MinHeaderRecordSize)
        throw EInvalidGraphic("Invalid metafile: the picture is shorter than a metafile header");
    // The records' heads are read a block at a time, each record's size looked at as its block
    // comes; a record that draws is read into what is kept, any other is passed over.
    constexpr std::int64_t BlockBytes = 64 * 1024;
    QByteArray block;
    std::int64_t blockStart = 0;
    // Returns a pointer to `count` bytes at `offset`, refilling the block from that offset when
    // they are not all inside it. The pointer holds only until the next call, which may refill the
    // block. Callers make sure that offset plus count stays within total, otherwise the block, cut
    // at total, would be too short.
    const auto at = [&](std::int64_t offset, std::int64_t count) {
        if (offset < blockStart || offset + count > blockStart + block.size()) {
            block.resize(qsizetype(std::min(std::max(count, BlockBytes), total - offset)));
            blockStart = offset;
            if (source(offset, block.data(), block.size()) != block.size())
                throw EInvalidGraphic("Invalid metafile: its total size runs past the data");
        }
        return block.constData() + (offset - blockStart);
    };
    QByteArray kept;
    std::uint32_t records = 0, last = 0;
    for (std::int64_t pos = 0; pos < total;) {
        if (total - pos < 8)
            throw EInvalidGraphic("Invalid metafile: a metafile record is cut short");
        // The first record is read up to the length of a header because its signature at byte 40
        // is checked below; the others need just type and size.
        const char* head = at(pos, pos == 0 ? MinHeaderRecordSize : 8);
        const std::uint32_t type = U32(head), size = U32(head + 4);
        // A size under 8 could not hold the record's own head, and a size of 0 would keep the loop
        // on the same byte forever.
        if (size < 8 || size % 4 != 0 || size > total - pos)
            throw EInvalidGraphic(UnicodeString("Invalid metafile: a metafile record at byte %1 has a bad size").arg(pos));
        if (pos == 0 && (type != EMR_HEADER || U32(head + 40) != ENHMETA_SIGNATURE))
            throw EInvalidGraphic("Invalid metafile: the picture is not an enhanced metafile");
        if (pos == 0 && size < static_cast<std::uint32_t>(MinHeaderRecordSize))
            throw EInvalidGraphic("Invalid metafile: the metafile header record is too small");
        // The end record draws nothing but is kept, because takeValidated refuses a metafile
        // without one.
        if (pos == 0 || type == EMR_EOF || MetafileRecordDraws(type)) {
            if (kept.size() + std::int64_t(size) > MaxMetafileBytes)
                throw EInvalidGraphic(
                    UnicodeString("Invalid metafile: it draws more than the %1 bytes a picture may have").arg(MaxMetafileBytes));
            // Type and size were copied out of `head` before this call, which may refill the block
            // and leave `head` pointing at other bytes.
            if (size <= BlockBytes) {
                kept.append(at(pos, size), size);
            } else {
                // A large record (a bitmap) goes straight to where it is kept.
                const qsizetype from = kept.size();
                kept.resize(from + size);
                if (source(pos, kept.data() + from, size) != size)
                    throw EInvalidGraphic("Invalid metafile: its total size runs past the data");
            }
            ++records;
        }
        last = type;
        pos += size;
        if (last == EMR_EOF && pos != total)
            throw EInvalidGraphic("Invalid metafile: the metafile has records after its end");
    }
    if (last != EMR_EOF)
        throw EInvalidGraphic("Invalid metafile: the metafile has no end-of-file record");
    // The header still states the size and record count of the original. The size must equal the
    // kept length or ValidateMetafileBytes refuses the picture. The header is the first record
    // kept, so its fields lie at the same offsets in `kept`.
    PutU32(kept.data() + 48, std::uint32_t(kept.size()));
    PutU32(kept.data() + 52, records);
    return kept;
}

// Gives an in-memory metafile the same filtering as one read from a stream or file. The stated
// size must match the array exactly, compared in 64 bits so that a longer array cannot match by
// wrapping.
QByteArray DrawnMetafileBytes(const QByteArray& image)
{
    if (image.size() < MinHeaderRecordSize || U32(image.constData() + 48) != static_cast<std::uint64_t>(image.size()))
        throw EInvalidGraphic("Invalid metafile: the metafile's total size does not match its data");
    return ReadDrawnMetafile(image.size(), [&image](std::int64_t offset, char* into, std::int64_t count) {
        const std::int64_t n = std::clamp<std::int64_t>(image.size() - offset, 0, count);
        std::memcpy(into, image.constData() + offset, size_t(n));
        return n;
    });
}

// Returns an empty string when the bytes are well formed, otherwise the reason, which
// takeValidated puts into its exception. It checks the header and the chain of record sizes, not
// what the records hold; the Player checks each payload's length against its record when it plays
// it.
UnicodeString ValidateMetafileBytes(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    if (n < MinHeaderRecordSize)
        return "the picture is shorter than a metafile header";
    const char* p = bytes.constData();
    if (U32(p) != EMR_HEADER || U32(p + 40) != ENHMETA_SIGNATURE)
        return "the picture is not an enhanced metafile";
    if (U32(p + 48) != static_cast<std::uint32_t>(n))
        return "the metafile's total size does not match its data";
    qsizetype pos = 0;
    std::uint32_t last = 0;
    while (pos < n) {
        if (n - pos < 8)
            return "a metafile record is cut short";
        const std::uint32_t size = U32(p + pos + 4);
        // Comparing with the bytes left, rather than adding size to pos, keeps pos from ever
        // passing n.
        if (size < 8 || size % 4 != 0 || size > static_cast<std::uint64_t>(n - pos))
            return UnicodeString("a metafile record at byte %1 has a bad size").arg(pos);
        if (pos == 0 && size < static_cast<std::uint32_t>(MinHeaderRecordSize))
            return "the metafile header record is too small";
        last = U32(p + pos);
        pos += size;
        if (last == EMR_EOF && pos != n)
            return "the metafile has records after its end";
    }
    if (last != EMR_EOF)
        return "the metafile has no end-of-file record";
    return UnicodeString();
}

// Changes the pixel size only: once bytes are present, MMWidth still answers from the frame in
// their header. A negative width becomes 0.
void TMetafile::SetWidth(int width)
{
    width_ = std::max(0, width);
    Changed();
}

void TMetafile::SetHeight(int height)
{
    height_ = std::max(0, height);
    Changed();
}

int TMetafile::MMWidth() const
{
    // With no header to read, the pixel size is taken at 96 per inch, so 96 pixels give 2540
    // hundredths of a millimetre.
    if (bytes_.isEmpty())
        return int(std::lround(width_ * 2540.0 / 96.0));
    const HeaderInfo h = readHeader(bytes_);
    return frameExtent(h.frameLeft, h.frameRight);
}

int TMetafile::MMHeight() const
{
    if (bytes_.isEmpty())
        return int(std::lround(height_ * 2540.0 / 96.0));
    const HeaderInfo h = readHeader(bytes_);
    return frameExtent(h.frameTop, h.frameBottom);
}

// Every check comes before the first assignment, so a refused picture throws and leaves the
// present bytes and size as they were.
void TMetafile::takeValidated(const QByteArray& bytes)
{
    const UnicodeString problem = ValidateMetafileBytes(bytes);
    if (!problem.isEmpty())
        throw EInvalidGraphic("Invalid metafile: " + problem);
    bytes_ = bytes;
    const HeaderInfo h = readHeader(bytes_);
    // Coordinates count pixels of the reference device the header names (a screen, or a printer
    // for a picture recorded against one).
    auto resolution = [](std::int32_t pixels, std::int32_t mm) {
        // A device that states no millimetres, or a resolution outside 24 to 4800 per inch, is
        // taken as 96, so a strange header cannot shrink or swell the pixel size out of reason.
        const long ppi = mm > 0 ? std::lround(pixels * 25.4 / mm) : 96;
        return ppi >= 24 && ppi <= 4800 ? int(ppi) : 96;
    };
    // The width tells it exactly (1920 pixels over 508 mm at 96 per inch); the height's figures are
    // rounded.
    const int ppi = resolution(h.deviceCx, h.mmCx);
    width_ = frameToPixels(frameExtent(h.frameLeft, h.frameRight), ppi);
    height_ = frameToPixels(frameExtent(h.frameTop, h.frameBottom), ppi);
    Changed();
}

void TMetafile::LoadFromBytes(const QByteArray& bytes) { takeValidated(bytes); }

// Stores the bytes as they are, without validation and without touching the width and height, so
// the caller answers for both. Player::Run checks record sizes again for itself as it walks.
void TMetafile::SetRecordedBytes(const QByteArray& bytes)
{
    bytes_ = bytes;
    Changed();
}

// Reads one metafile from the current position and leaves the stream just past it, so that data
// following the picture can be read next. The header is looked at first because it alone says
// where the picture ends.
void TMetafile::LoadFromStream(TStream* stream)
{
    const std::int64_t start = stream->Position();
    char head[MinHeaderRecordSize];
    if (stream->Read(head, MinHeaderRecordSize) != MinHeaderRecordSize)
        throw EInvalidGraphic("Invalid metafile: the data ends inside its header");
    if (U32(head) != EMR_HEADER || U32(head + 40) != ENHMETA_SIGNATURE)
        throw EInvalidGraphic("Invalid metafile: the picture is not an enhanced metafile");
    const std::uint32_t total = U32(head + 48);
    // Sizes count from where the picture starts, not from the start of the stream, which may hold
    // other data before it.
    const std::int64_t available = stream->Size() - start;
    if (total < static_cast<std::uint32_t>(MinHeaderRecordSize) || std::int64_t(total) > available)
        throw EInvalidGraphic("Invalid metafile: its total size runs past the data");
    const QByteArray bytes = ReadDrawnMetafile(total, [&](std::int64_t offset, char* into, std::int64_t count) {
        stream->SetPosition(start + offset);
        std::int64_t done = 0;
        // A stream may hand over fewer bytes than asked for, so reading goes on until the count is
        // met or nothing more comes. Requests are cut to 1 GiB because Read takes an int.
        while (done < count) {
            const int n = stream->Read(into + done, int(std::min<std::int64_t>(count - done, 1 << 30)));
            if (n <= 0)
                break;
            done += n;
        }
        return done;
    });
    // The position is set from the original total, not from the kept bytes, which are fewer when
    // records were passed over. It also moves past whatever block was read last.
    stream->SetPosition(start + total);
    takeValidated(bytes);
}

void TMetafile::SaveToStream(TStream* stream) const
{
    if (!bytes_.isEmpty())
        stream->WriteBuffer(bytes_.constData(), int(bytes_.size()));
}

// Unlike the stream loader, this one holds the stated total itself to MaxMetafileBytes, not just
// the records that are kept. Bytes after the stated total are not read.
void TMetafile::LoadFromFile(const UnicodeString& fileName)
{
    const TBoundedFile file(NativePath(fileName), MaxMetafileBytes);
    file.Require();
    QByteArray bytes = file.Part<QByteArray>(0, MinHeaderRecordSize);
    if (bytes.size() < MinHeaderRecordSize || U32(bytes.constData()) != EMR_HEADER ||
        U32(bytes.constData() + 40) != ENHMETA_SIGNATURE)
        throw EInvalidGraphic("Invalid metafile: the picture is not an enhanced metafile");
    const qint64 total = U32(bytes.constData() + 48);
    if (total < MinHeaderRecordSize || total > file.Size())
        throw EInvalidGraphic("Invalid metafile: its total size runs past the data");
    if (total > MaxMetafileBytes)
        throw EInvalidGraphic(UnicodeString("Invalid metafile: %1 bytes, more than a picture may have").arg(total));
    takeValidated(ReadDrawnMetafile(total, [&](std::int64_t offset, char* into, std::int64_t count) {
        const QByteArray part = file.Part<QByteArray>(offset, count);
        std::memcpy(into, part.constData(), size_t(part.size()));
        return std::int64_t(part.size());
    }));
}

// The stored bytes are always the enhanced form; the placeable form is made anew at each call when
// Enhanced is off, from the current width and height. An empty picture gives empty bytes either
// way.
QByteArray TMetafile::FileBytes() const
{
    return Enhanced || bytes_.isEmpty() ? bytes_ : EnhancedToPlaceableWmf(bytes_, width_, height_);
}

void TMetafile::SaveToFile(const UnicodeString& fileName) const
{
    // Written beside the name and renamed, so a file is whole or not there at all.
    TFileBatch file;
    file.Add(fileName, FileBytes());
    file.Commit();
}

// Takes the pixel size along with the bytes, since SetWidth and SetHeight may have moved it away
// from what the header gives. Any other kind of graphic is refused before anything changes.
void TMetafile::Assign(const TGraphic* source)
{
    if (source == this)
        return;
    if (!source) {
        Clear();
        return;
    }
    const auto* other = dynamic_cast<const TMetafile*>(source);
    if (!other)
        throw EInvalidGraphic("Cannot assign this picture to a metafile");
    bytes_ = other->bytes_;
    width_ = other->width_;
    height_ = other->height_;
    Changed();
}

// Only the bytes go. Width and height stay, and MMWidth and MMHeight work from them while there
// are no bytes.
void TMetafile::Clear()
{
    bytes_.clear();
    Changed();
}

QImage TMetafile::ImageForDrawing() const
{
    // The size comes from the file's frame, which may claim any extent; a picture larger than
    // any reader decodes is not rendered.
    if (bytes_.isEmpty() || !PictureSizeAllowed(width_, height_))
        return QImage();
    // A new QImage holds undefined pixels and this format has no transparency, so the page is
    // filled with white before the records draw on it.
    QImage image(width_, height_, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas;
    canvas.Attach(&painter);
    // The target is the picture's own size at 0,0, so a header that agrees with that size plays at
    // a scale of 1.
    PlayOn(canvas, {0, 0, width_, height_});
    canvas.Attach(nullptr);
    return image;
}

namespace {

// Replays records on a canvas. Graphics objects and the device state are kept as values; the
// canvas's pen, brush and font are set from them before each drawing call.
class Player {
public:
    // Works out how logical units map onto `dest`. For 1920 pixels over 508 mm, a hundredth of a
    // millimetre is 1920 / 50800 pixels, so a frame from 0 to 2539 is 96 units wide; drawn 192
    // pixels wide, sx_ is 2. The bytes are held by reference and must outlive the player.
    Player(TCanvas& canvas, const TRect& dest, const QByteArray& bytes, int width, int height)
        : canvas_(canvas), dest_(dest), bytes_(bytes)
    {
        const HeaderInfo h = readHeader(bytes);
        // Logical units are pixels of the reference device that the header describes.
        double perHmmX = 96.0 / 2540.0, perHmmY = 96.0 / 2540.0;
        if (h.deviceCx > 0 && h.mmCx > 0)
            perHmmX = double(h.deviceCx) / (h.mmCx * 100.0);
        if (h.deviceCy > 0 && h.mmCy > 0)
            perHmmY = double(h.deviceCy) / (h.mmCy * 100.0);
        double srcW = (double(h.frameRight) - h.frameLeft + 1) * perHmmX;
        double srcH = (double(h.frameBottom) - h.frameTop + 1) * perHmmY;
        // Our own pictures are whole pixels wide; use the exact size so that 1:1 stays 1:1.
        if (std::abs(srcW - width) < 0.05)
            srcW = width;
        if (std::abs(srcH - height) < 0.05)
            srcH = height;
        // The frame need not start at zero; its corner is subtracted in mapX and mapY so that it
        // lands on the corner of dest.
        originX_ = h.frameLeft * perHmmX;
        originY_ = h.frameTop * perHmmY;
        sx_ = srcW > 0 ? dest.Width() / srcW : 1.0;
        sy_ = srcH > 0 ? dest.Height() / srcH : 1.0;
    }

    // Plays records up to the end record or the first one whose size does not fit; what was drawn
    // until then stays. The canvas state is saved first and restored last, so the caller gets back
    // the one it passed in.
    void Run()
    {
        canvas_.SaveState();
        const int baseDepth = 1;
        depth_ = baseDepth;
        const char* p = bytes_.constData();
        const qsizetype n = bytes_.size();
        qsizetype pos = 0;
        while (pos + 8 <= n) {
            const std::uint32_t type = U32(p + pos);
            const std::uint32_t size = U32(p + pos + 4);
            if (size < 8 || size > static_cast<std::uint64_t>(n - pos))
                break;
            if (type == EMR_EOF)
                break;
            play(type, p + pos, size);
            pos += size;
        }
        // depth_ is one more than the number of states in saved_. A file that saves twice and
        // never restores ends here with 3, and all three canvas saves are undone.
        while (depth_ > 0) {
            canvas_.RestoreState();
            --depth_;
        }
    }

private:
    struct PenValue {
        std::uint32_t style = PS_SOLID;
        int width = 1;
        std::uint32_t color = 0;
    };
    struct BrushValue {
        bool clear = false;
        std::uint32_t color = 0xFFFFFF;
    };
    struct FontValue {
        int height = 0;
        int weight = 400;
        bool italic = false, underline = false, strikeOut = false;
        std::uint8_t charset = 1;
        int escapement = 0;
        UnicodeString face;
    };
    enum class Kind { Pen, Brush, Font };
    // `kind` tells which of the three values counts; the other two keep their defaults.
    struct Object {
        Kind kind;
        PenValue pen;
        BrushValue brush;
        FontValue font;
    };
    // What SAVEDC copies and RESTOREDC brings back. The pen, brush and font are copies rather than
    // handles, so deleting or replacing an object leaves the selected one in force. The position
    // is in logical units, as a double because text can advance it by a fraction.
    struct DcState {
        PenValue pen;
        BrushValue brush;
        FontValue font;
        std::uint32_t textColor = 0, bkColor = 0xFFFFFF, bkMode = OPAQUE, align = 0, rop2 = R2_COPYPEN;
        double posX = 0, posY = 0;
    };

    // Coordinates in a loaded file may be anything, and the painter slows to a crawl (and may
    // run out of memory) on lines millions of pixels long; no page reaches this far.
    static int toDevice(double v)
    {
        constexpr double limit = 1 << 22;
        // clamp would let a NaN through, and converting one to int is undefined.
        if (std::isnan(v))
            return 0;
        return int(std::clamp(v, -limit, limit));
    }
    // The scaled offset is rounded before dest_.Left is added. With origin 0, scale 2 and Left 10,
    // x = 5 lands on 20.
    int mapX(double x) const { return toDevice(dest_.Left + std::round((x - originX_) * sx_)); }
    int mapY(double y) const { return toDevice(dest_.Top + std::round((y - originY_) * sy_)); }
    TPoint map(double x, double y) const { return {mapX(x), mapY(y)}; }
    TRect mapRect(const char* q) const { return {mapX(I32(q)), mapY(I32(q + 4)), mapX(I32(q + 8)), mapY(I32(q + 12))}; }

    // Sets the canvas pen from the current state just before a line or shape is drawn, so
    // selecting and restoring need only change dc_.
    void applyPen()
    {
        TPen* pen = canvas_.Pen();
        TPenStyle style = psSolid;
        // Extended pens carry further flags beside the line style, so only the style bits are
        // compared.
        switch (dc_.pen.style & PS_STYLE_MASK) {
        case PS_DASH: style = psDash; break;
        case PS_DOT: style = psDot; break;
        case PS_DASHDOT: style = psDashDot; break;
        case PS_DASHDOTDOT: style = psDashDotDot; break;
        case PS_NULL: style = psClear; break;
        case PS_INSIDEFRAME: style = psInsideFrame; break;
        default: break;
        }
        pen->SetStyle(style);
        pen->SetColor(static_cast<TColor>(dc_.pen.color & 0xFFFFFF));
        // A pen has one width for both directions, so the smaller scale is used. A width of 3 at
        // 0.5 rounds to 2, and at 0.1 it would vanish without the lower bound of 1.
        const double scale = std::min(std::abs(sx_), std::abs(sy_));
        pen->SetWidth(std::max(1, int(std::lround(std::max(1, dc_.pen.width) * scale))));
        switch (dc_.rop2) {
        case R2_NOT: pen->SetMode(pmNot); break;
        case R2_XORPEN: pen->SetMode(pmXor); break;
        case R2_NOTXORPEN: pen->SetMode(pmNotXor); break;
        default: pen->SetMode(pmCopy); break;
        }
    }

    // Takes its values as arguments because shapes fill with the selected brush, while text uses
    // the background colour through the same canvas brush.
    void applyBrush(bool clear, std::uint32_t color)
    {
        TBrush* brush = canvas_.Brush();
        brush->SetColor(static_cast<TColor>(color & 0xFFFFFF));
        brush->SetStyle(clear ? bsClear : bsSolid);
    }

    void applyFont()
    {
        TFont* font = canvas_.Font();
        font->SetName(dc_.font.face);
        const int h = dc_.font.height;
        // The sign of the height is kept because it carries meaning to the font, and only the size
        // is scaled: -12 at a scale of 2 gives -24. 0 stays 0, and any other height keeps a size
        // of at least 1.
        font->SetHeight(h == 0 ? 0 : (h < 0 ? -1 : 1) * std::max(1, int(std::lround(std::abs(double(h)) * std::abs(sy_)))));
        TFontStyles style;
        if (dc_.font.weight >= 600)
            style << fsBold;
        if (dc_.font.italic)
            style << fsItalic;
        if (dc_.font.underline)
            style << fsUnderline;
        if (dc_.font.strikeOut)
            style << fsStrikeOut;
        font->SetStyle(style);
        font->SetCharset(dc_.font.charset);
        font->SetOrientation(dc_.font.escapement);
        font->SetColor(static_cast<TColor>(dc_.textColor & 0xFFFFFF));
    }

    void selectObject(std::uint32_t handle)
    {
        // Stock objects are never created by a record, so their handles carry a flag and are
        // resolved here. Those not listed leave the state unchanged, as does an unknown handle
        // below.
        if (handle & STOCK_OBJECT) {
            switch (handle & ~STOCK_OBJECT) {
            case WHITE_BRUSH: dc_.brush = {false, 0xFFFFFF}; break;
            case BLACK_BRUSH: dc_.brush = {false, 0}; break;
            case NULL_BRUSH: dc_.brush = {true, 0}; break;
            case WHITE_PEN: dc_.pen = {PS_SOLID, 1, 0xFFFFFF}; break;
            case BLACK_PEN: dc_.pen = {PS_SOLID, 1, 0}; break;
            case NULL_PEN: dc_.pen = {PS_NULL, 1, 0}; break;
            default: break;
            }
            return;
        }
        const auto it = objects_.find(handle);
        if (it == objects_.end())
            return;
        switch (it->second.kind) {
        case Kind::Pen: dc_.pen = it->second.pen; break;
        case Kind::Brush: dc_.brush = it->second.brush; break;
        case Kind::Font: dc_.font = it->second.font; break;
        }
    }

    // Leaves `out` empty when the record is too short for its stated count, and the caller then
    // draws nothing. Points start at byte 28 and take 8 bytes when `wide`, otherwise 4: three
    // short points need a record of 40 bytes.
    void points(const char* q, std::uint32_t size, bool wide, std::vector<TPoint>& out) const
    {
        if (size < 28)
            return;
        // Held in 64 bits so that the multiplication below cannot wrap and let a huge count pass.
        const std::uint64_t count = U32(q + 24);
        if (count * (wide ? 8 : 4) > size - 28)
            return;
        out.reserve(static_cast<size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            const char* pt = q + 28 + i * (wide ? 8 : 4);
            out.push_back(wide ? map(I32(pt), I32(pt + 4)) : map(I16(pt), I16(pt + 2)));
        }
    }

    // Draws one string, turned or straight. The text's offset counts from the start of the record.
    // The record's own character spacing is not read, so alignment and advance go by the width the
    // canvas font measures.
    void text(const char* q, std::uint32_t size)
    {
        if (size < 76)
            return;
        const std::int32_t x = I32(q + 36), y = I32(q + 40);
        const std::uint64_t chars = U32(q + 44), off = U32(q + 48);
        const std::uint32_t options = U32(q + 52);
        if (off > size || chars * 2 > size - off)
            return;
        UnicodeString s(static_cast<qsizetype>(chars), Qt::Uninitialized);
        for (std::uint64_t i = 0; i < chars; ++i)
            s[static_cast<qsizetype>(i)] = QChar(U16(q + off + 2 * i));
        // The font must be set before it is measured, since the metrics below are taken from the
        // canvas.
        applyFont();
        const QFontMetrics fm(canvas_.Font()->ToQFont());
        double refX = x, refY = y;
        if (dc_.align & TA_UPDATECP) {
            refX = dc_.posX;
            refY = dc_.posY;
        }
        TPoint at = map(refX, refY);
        const int width = fm.horizontalAdvance(s);
        // Escapement is in tenths of a degree, so a full turn of 3600 is drawn as straight text.
        if (dc_.font.escapement % 3600 != 0) {
            // Turned text: the canvas turns it about the reference point and shifts it along its
            // own baseline for the alignment.
            const std::uint32_t savedAlign = canvas_.TextAlign();
            canvas_.SetTextAlign(dc_.align & TA_CENTER);
            const TRect box = mapRect(q + 56);
            if (options & ETO_CLIPPED) {
                applyBrush(!(options & ETO_OPAQUE), dc_.bkColor);
                canvas_.TextRect(box, at.X, at.Y, s);
            } else {
                applyBrush(dc_.bkMode != OPAQUE, dc_.bkColor);
                canvas_.TextOut(at.X, at.Y, s);
            }
            canvas_.SetTextAlign(savedAlign);
            return;
        }
        // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the wider
        // value is compared whole and first. Centred text 51 pixels wide moves left by 25.
        if ((dc_.align & TA_CENTER) == TA_CENTER)
            at.X -= width / 2;
        else if (dc_.align & TA_RIGHT)
            at.X -= width;
        if ((dc_.align & TA_BASELINE) == TA_BASELINE)
            at.Y -= fm.ascent();
        else if (dc_.align & TA_BOTTOM)
            at.Y -= fm.height();
        // The width is in device pixels while the position is logical: 50 pixels at a scale of 2
        // advance it by 25.
        if ((dc_.align & TA_UPDATECP) && sx_ != 0)
            dc_.posX += width / sx_;
        const TRect box = mapRect(q + 56);
        if (options & ETO_CLIPPED) {
            applyBrush(!(options & ETO_OPAQUE), dc_.bkColor);
            canvas_.TextRect(box, at.X, at.Y, s);
            return;
        }
        // The opaque rectangle is filled before the text and apart from bkMode, which decides just
        // the background behind the characters.
        if (options & ETO_OPAQUE) {
            applyBrush(false, dc_.bkColor);
            canvas_.FillRect(box);
        }
        applyBrush(dc_.bkMode != OPAQUE, dc_.bkColor);
        canvas_.TextOut(at.X, at.Y, s);
    }

    // Draws one embedded bitmap. Each part must lie inside the record, tested by subtraction so
    // that large offsets cannot wrap. A bitmap that cannot be decoded is skipped and the rest of
    // the picture still plays.
    void bitmap(const char* q, std::uint32_t size)
    {
        if (size < 80)
            return;
        const std::uint32_t offBmi = U32(q + 48), cbBmi = U32(q + 52), offBits = U32(q + 56), cbBits = U32(q + 60);
        if (cbBmi < 12 || offBmi > size || cbBmi > size - offBmi || offBits > size || cbBits > size - offBits)
            return;
        // The bitmap info and bits make a BMP file once a file header is put in front.
        QByteArray file;
        const std::uint32_t fileSize = 14 + cbBmi + cbBits;
        const std::uint32_t dataOff = 14 + cbBmi;
        file.append("BM", 2);
        // The file header is 14 bytes: the mark, the file size, four reserved bytes and where the
        // pixels begin, each number lowest byte first. With 40 bytes of info and 1000 of pixels
        // these are 1054, 0 and 54.
        for (std::uint32_t v : {fileSize, 0u, dataOff})
            for (int i = 0; i < 4; ++i)
                file.append(char(v >> (8 * i) & 0xFF));
        file.append(q + offBmi, cbBmi);
        file.append(q + offBits, cbBits);
        QImage image;
        try {
            image = DecodeBmp(file);
        } catch (const EInvalidGraphic&) {
            return;
        }
        const int xSrc = I32(q + 32), ySrc = I32(q + 36), cxSrc = I32(q + 40), cySrc = I32(q + 44);
        if (xSrc != 0 || ySrc != 0 || cxSrc != image.width() || cySrc != image.height()) {
            // The source rectangle comes from the file and may claim any size; the copy would
            // allocate all of it, so one larger than a bitmap could be is not drawn.
            if (!PictureSizeAllowed(cxSrc, cySrc))
                return;
            image = image.copy(xSrc, ySrc, cxSrc, cySrc);
        }
        const std::int32_t xDest = I32(q + 24), yDest = I32(q + 28), cxDest = I32(q + 72), cyDest = I32(q + 76);
        TBitmap picture;
        picture.SetImage(image);
        // The far edges are added as doubles, since position plus size may exceed an int. Mapping
        // edges rather than sizes lets bitmaps that touch in the picture touch on the canvas too.
        canvas_.StretchDraw({mapX(xDest), mapY(yDest), mapX(double(xDest) + cxDest), mapY(double(yDest) + cyDest)}, &picture);
    }

    // Applies one record to the state or the canvas. `q` points at the record's head, so its
    // fields start at byte 8, and each case tests `size` before reading, because validation looked
    // only at the sizes.
    void play(std::uint32_t type, const char* q, std::uint32_t size)
    {
        // What reading keeps is what is played: a record left out of MetafileRecordDraws is
        // dropped by every road, never drawn by one and lost by another.
        if (!MetafileRecordDraws(type))
            return;
        switch (type) {
        case EMR_SETTEXTALIGN:
            if (size >= 12)
                dc_.align = U32(q + 8);
            break;
        case EMR_SETBKMODE:
            if (size >= 12)
                dc_.bkMode = U32(q + 8);
            break;
        case EMR_SETTEXTCOLOR:
            if (size >= 12)
                dc_.textColor = U32(q + 8);
            break;
        case EMR_SETBKCOLOR:
            if (size >= 12)
                dc_.bkColor = U32(q + 8);
            break;
        case EMR_SETROP2:
            if (size >= 12)
                dc_.rop2 = U32(q + 8);
            break;
        case EMR_SAVEDC:
            // The limit keeps a file made of save records from growing the stack without end.
            // Canvas and saved_ are pushed together and must be popped together.
            if (saved_.size() < 10000) {
                saved_.push_back(dc_);
                canvas_.SaveState();
                ++depth_;
            }
            break;
        case EMR_RESTOREDC: {
            if (size < 12)
                break;
            const std::int32_t rel = I32(q + 8);
            // Negative: that many states back; positive: the state saved as number `rel`.
            std::int64_t pops = rel < 0 ? -std::int64_t(rel) : std::int64_t(saved_.size()) - rel + 1;
            // With three states saved, -1 undoes one, 3 also undoes one and 1 undoes all three. A
            // number beyond the stack is cut to its size, and one above the count gives a negative
            // result, so nothing is undone.
            pops = std::min<std::int64_t>(pops, std::int64_t(saved_.size()));
            for (std::int64_t i = 0; i < pops; ++i) {
                dc_ = saved_.back();
                saved_.pop_back();
                canvas_.RestoreState();
                --depth_;
            }
            break;
        }
        case EMR_CREATEPEN:
            if (size >= 28) {
                Object o{Kind::Pen, {U32(q + 12), I32(q + 16), U32(q + 24)}, {}, {}};
                // A handle used again replaces the earlier object without a delete record.
                objects_[U32(q + 8)] = o;
            }
            break;
        case EMR_EXTCREATEPEN:
            if (size >= 44) {
                // The pen's own fields start at byte 28, after the offsets and sizes of an
                // optional pattern bitmap; the colour follows the brush style.
                Object o{Kind::Pen, {U32(q + 28), int(U32(q + 32)), U32(q + 40)}, {}, {}};
                objects_[U32(q + 8)] = o;
            }
            break;
        case EMR_CREATEBRUSHINDIRECT:
            if (size >= 24) {
                Object o{Kind::Brush, {}, {U32(q + 12) == BS_NULL, U32(q + 16)}, {}};
                objects_[U32(q + 8)] = o;
            }
            break;
        case EMR_EXTCREATEFONTINDIRECTW:
            if (size >= 12 + LogFontSize) {
                FontValue f;
                f.height = I32(q + 12);
                f.escapement = I32(q + 20);
                f.weight = I32(q + 28);
                f.italic = q[32] != 0;
                f.underline = q[33] != 0;
                f.strikeOut = q[34] != 0;
                f.charset = static_cast<std::uint8_t>(q[35]);
                // The face name fills a fixed field and need not end in a zero when it uses all of
                // it, so the loop is bounded by the field.
                for (int i = 0; i < FaceNameUnits; ++i) {
                    const std::uint16_t c = U16(q + 40 + 2 * i);
                    if (c == 0)
                        break;
                    f.face += QChar(c);
                }
                objects_[U32(q + 8)] = Object{Kind::Font, {}, {}, f};
            }
            break;
        case EMR_SELECTOBJECT:
            if (size >= 12)
                selectObject(U32(q + 8));
            break;
        case EMR_DELETEOBJECT:
            if (size >= 12)
                objects_.erase(U32(q + 8));
            break;
        case EMR_MOVETOEX:
            if (size >= 16) {
                dc_.posX = I32(q + 8);
                dc_.posY = I32(q + 12);
            }
            break;
        case EMR_LINETO:
            if (size >= 16) {
                applyPen();
                // The start is mapped from the position before the record moves it; the end then
                // becomes the start of the next line.
                const TPoint from = map(dc_.posX, dc_.posY);
                canvas_.MoveTo(from.X, from.Y);
                dc_.posX = I32(q + 8);
                dc_.posY = I32(q + 12);
                const TPoint to = map(dc_.posX, dc_.posY);
                canvas_.LineTo(to.X, to.Y);
            }
            break;
        case EMR_POLYLINE16:
        case EMR_POLYLINE:
        case EMR_POLYGON16:
        case EMR_POLYGON: {
            std::vector<TPoint> pts;
            points(q, size, type == EMR_POLYLINE || type == EMR_POLYGON, pts);
            if (pts.empty())
                break;
            applyPen();
            if (type == EMR_POLYGON16 || type == EMR_POLYGON) {
                applyBrush(dc_.brush.clear, dc_.brush.color);
                canvas_.Polygon(pts);
            } else {
                canvas_.Polyline(pts);
            }
            break;
        }
        case EMR_RECTANGLE:
        case EMR_ELLIPSE:
        case EMR_ROUNDRECT: {
            if (size < (type == EMR_ROUNDRECT ? 32u : 24u))
                break;
            applyPen();
            applyBrush(dc_.brush.clear, dc_.brush.color);
            const TRect r = mapRect(q + 8);
            if (type == EMR_RECTANGLE)
                canvas_.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
            else if (type == EMR_ELLIPSE)
                canvas_.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
            else
                canvas_.RoundRect(r.Left, r.Top, r.Right, r.Bottom, toDevice(std::round(I32(q + 24) * sx_)), toDevice(std::round(I32(q + 28) * sy_)));
            break;
        }
        case EMR_EXTTEXTOUTW:
            text(q, size);
            break;
        case EMR_STRETCHDIBITS:
            bitmap(q, size);
            break;
        case EMR_INTERSECTCLIPRECT:
            if (size >= 24)
                canvas_.IntersectClipRect(mapRect(q + 8));
            break;
        case EMR_EXTSELECTCLIPRGN:
            if (size >= 16) {
                const std::uint32_t cb = U32(q + 8), mode = U32(q + 12);
                // Copying replaces the clip, so the old one is removed, and the target rectangle
                // is put back at once to keep the picture inside it. With no region data that is
                // all that happens, which resets the clip.
                if (mode == RGN_COPY) {
                    canvas_.RemoveClip();
                    canvas_.IntersectClipRect(dest_);
                }
                // A region is taken by its bounding rectangle (the header's rcBound).
                if (cb >= 32 && cb <= size - 16 && (mode == RGN_COPY || mode == 1 /* RGN_AND */))
                    canvas_.IntersectClipRect(mapRect(q + 16 + 16));
            }
            break;
        default:
            break;  // records we do not draw
        }
    }

    TCanvas& canvas_;
    TRect dest_;
    // A reference, not a copy: PlayOn uses the player as a temporary while the metafile still
    // holds the bytes.
    const QByteArray& bytes_;
    double originX_ = 0, originY_ = 0, sx_ = 1, sy_ = 1;
    DcState dc_;
    std::vector<DcState> saved_;
    std::unordered_map<std::uint32_t, Object> objects_;
    int depth_ = 0;
};

} // namespace

// An empty picture or a target without width or height draws nothing. The pixel size is passed
// along so that the player can settle the rounding of the frame.
void TMetafile::PlayOn(TCanvas& canvas, const TRect& r) const
{
    if (bytes_.isEmpty() || r.Width() == 0 || r.Height() == 0)
        return;
    Player(canvas, r, bytes_, width_, height_).Run();
}
