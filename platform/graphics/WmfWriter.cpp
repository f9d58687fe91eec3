/*
 * Checks an enhanced metafile, walks its records in order and passes each to one Converter, which
 * appends old-format records to a byte buffer. The converter also tracks the largest record and
 * the highest slot count, which the header needs, so the header is built after the walk and the
 * buffer is joined to it last. Old-format records name objects by slot number, and a reader gives
 * each new object the lowest free slot. The converter repeats that numbering, so writing a create
 * or delete record and updating the slot tables must stay in step. Text is encoded in the code
 * page of the font selected last.
 */
#include "WmfWriter.h"

#include "Metafile.h"
#include "MetafileRecords.h"

#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Old-style record functions.
enum : std::uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETTEXTALIGN = 0x012E,
    META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D,
    META_DELETEOBJECT = 0x01F0,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_ROUNDRECT = 0x061C,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHDIB = 0x0F43,
};
// The output rectangle is chosen by whoever plays the metafile, and x and y scale to it
// independently.
constexpr std::uint16_t MM_ANISOTROPIC = 8;

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and
// throw the point to the other side.
std::int16_t clamp16(std::int64_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

// One old-style record: size in 16-bit words, function, parameters.
class WmfRecord {
public:
    explicit WmfRecord(std::uint16_t function) : function_(function) {}
    // For signed values, clamped to 16 bits and stored low byte first. Flags and colour halves
    // must go through U16 instead: 0xFFFF given here would be stored as 32767.
    WmfRecord& W(std::int64_t v)
    {
        const auto u = static_cast<std::uint16_t>(clamp16(v));
        bytes_.append(char(u & 0xFF)).append(char(u >> 8));
        return *this;
    }
    WmfRecord& U16(std::uint16_t u)
    {
        bytes_.append(char(u & 0xFF)).append(char(u >> 8));
        return *this;
    }
    // Low word first, so the four bytes end up little-endian.
    WmfRecord& U32(std::uint32_t v) { return U16(std::uint16_t(v & 0xFFFF)).U16(std::uint16_t(v >> 16)); }
    WmfRecord& Bytes(const QByteArray& b)
    {
        bytes_.append(b);
        // Record sizes count whole words, so an odd byte needs a partner; Finish would otherwise
        // count one word too few.
        if (bytes_.size() % 2)
            bytes_.append('\0');
        return *this;
    }
    QByteArray Finish() const
    {
        QByteArray out;
        // The 3 words are the 32-bit size itself and the function number. META_SETWINDOWEXT with
        // its two parameters is 3 + 2 = 5 words.
        const std::uint32_t words = 3 + static_cast<std::uint32_t>(bytes_.size() / 2);
        const char head[6] = {char(words & 0xFF), char(words >> 8 & 0xFF), char(words >> 16 & 0xFF),
                              char(words >> 24 & 0xFF), char(function_ & 0xFF), char(function_ >> 8)};
        out.append(head, 6).append(bytes_);
        return out;
    }

private:
    std::uint16_t function_;
    QByteArray bytes_;
};

class Converter {
public:
    QByteArray records;
    // Starts at the size of a record without parameters, the smallest there is.
    std::uint32_t maxRecordWords = 3;
    // The most slots ever in use at once, not the number of objects still alive; deleting does not
    // lower it.
    int slotCount = 0;

    void add(const WmfRecord& r)
    {
        const QByteArray b = r.Finish();
        maxRecordWords = std::max<std::uint32_t>(maxRecordWords, static_cast<std::uint32_t>(b.size() / 2));
        records.append(b);
    }

    // `d` points at the record's type and size, so its own fields start at d + 8. The caller has
    // checked that `size` bytes are readable; a record too short for the fields read here is
    // dropped.
    void convert(const char* d, std::uint32_t size, std::uint32_t type)
    {
        using namespace emf;
        auto has = [&](std::uint32_t bytes) { return size >= bytes; };
        switch (type) {
        case EMR_EXTCREATEFONTINDIRECTW:
            // The handle ends at 12; then come 28 bytes of font fields and 64 bytes of UTF-16 face
            // name.
            if (has(12 + 28 + 64))
                createFont(U32(d + 8), d + 12);
            break;
        case EMR_CREATEPEN:
            if (has(28))
                createObject(U32(d + 8), WmfRecord(META_CREATEPENINDIRECT).U16(std::uint16_t(U32(d + 12) & 0xFF)).W(I32(d + 16)).W(0).U32(U32(d + 24)));
            break;
        case EMR_EXTCREATEPEN:
            // The mask drops the cap, join and pen type bits, which lie above the low byte. The
            // width is read unsigned, so a huge one saturates at 32767 instead of turning
            // negative.
            if (has(44))
                createObject(U32(d + 8), WmfRecord(META_CREATEPENINDIRECT).U16(std::uint16_t(U32(d + 28) & 0xFF)).W(U32(d + 32)).W(0).U32(U32(d + 40)));
            break;
        case EMR_CREATEBRUSHINDIRECT:
            if (has(24))
                createObject(U32(d + 8), WmfRecord(META_CREATEBRUSHINDIRECT).U16(std::uint16_t(U32(d + 12))).U32(U32(d + 16)).U16(std::uint16_t(U32(d + 20))));
            break;
        case EMR_SELECTOBJECT:
            if (has(12))
                select(U32(d + 8));
            break;
        case EMR_DELETEOBJECT:
            if (has(12))
                deleteObject(U32(d + 8));
            break;
        case EMR_MOVETOEX:
        case EMR_LINETO:
            // Old records list their parameters last to first, so y comes before x, and the
            // rectangles below go bottom, right, top, left.
            if (has(16))
                add(WmfRecord(type == EMR_LINETO ? META_LINETO : META_MOVETO).W(I32(d + 12)).W(I32(d + 8)));
            break;
        case EMR_RECTANGLE:
        case EMR_ELLIPSE:
        case EMR_INTERSECTCLIPRECT:
            if (has(24))
                add(WmfRecord(type == EMR_RECTANGLE ? META_RECTANGLE : type == EMR_ELLIPSE ? META_ELLIPSE : META_INTERSECTCLIPRECT)
                        .W(I32(d + 20)).W(I32(d + 16)).W(I32(d + 12)).W(I32(d + 8)));
            break;
        case EMR_ROUNDRECT:
            if (has(32))
                add(WmfRecord(META_ROUNDRECT).W(I32(d + 28)).W(I32(d + 24)).W(I32(d + 20)).W(I32(d + 16)).W(I32(d + 12)).W(I32(d + 8)));
            break;
        case EMR_POLYGON:
        case EMR_POLYLINE:
        case EMR_POLYGON16:
        case EMR_POLYLINE16:
            // Type, size, bounds and point count take 28 bytes; poly subtracts them from the size,
            // which would wrap for a shorter record.
            if (has(28))
                poly(d, size, type);
            break;
        case EMR_SETBKMODE:
            if (has(12))
                add(WmfRecord(META_SETBKMODE).U16(std::uint16_t(U32(d + 8))));
            break;
        case EMR_SETTEXTALIGN:
            if (has(12))
                add(WmfRecord(META_SETTEXTALIGN).U16(std::uint16_t(U32(d + 8))));
            break;
        case EMR_SETROP2:
            if (has(12))
                add(WmfRecord(META_SETROP2).U16(std::uint16_t(U32(d + 8))));
            break;
        case EMR_SETTEXTCOLOR:
        case EMR_SETBKCOLOR:
            if (has(12))
                add(WmfRecord(type == EMR_SETTEXTCOLOR ? META_SETTEXTCOLOR : META_SETBKCOLOR).U32(U32(d + 8)));
            break;
        case EMR_SAVEDC:
            add(WmfRecord(META_SAVEDC));
            break;
        case EMR_RESTOREDC:
            // Goes through W because the level is signed: -1, the last saved state, is stored as
            // 0xFFFF.
            if (has(12))
                add(WmfRecord(META_RESTOREDC).W(I32(d + 8)));
            break;
        case EMR_EXTTEXTOUTW:
            if (has(76))
                textOut(d, size);
            break;
        case EMR_STRETCHDIBITS:
            if (has(80))
                stretchDib(d, size);
            break;
        default:
            break;  // headers, modes and region clipping the old format cannot say
        }
    }

private:
    std::map<std::uint32_t, int> slotOf_;     // enhanced handle -> old slot
    std::map<std::uint32_t, int> stockSlot_;  // stock object -> old slot (kept to the end)
    // Indexed by slot, true while an object holds it. Enhanced and stock objects share these
    // slots.
    std::vector<bool> used_;
    std::map<std::uint32_t, UINT> fontCodePage_;  // enhanced handle -> code page of its text
    // Also used for text drawn before any font is selected.
    UINT textCodePage_ = CP_SHIFT_JIS;

    // Takes the lowest free slot, as a reader does. With slots 0, 1 and 2 in use and 1 deleted,
    // the next object gets 1 and slotCount stays 3.
    int freeSlot()
    {
        for (size_t i = 0; i < used_.size(); ++i)
            if (!used_[i]) {
                used_[i] = true;
                return static_cast<int>(i);
            }
        used_.push_back(true);
        slotCount = static_cast<int>(used_.size());
        return slotCount - 1;
    }

    void createObject(std::uint32_t handle, const WmfRecord& r)
    {
        // A handle may be created again without a delete. Its old slot is given back first, or it
        // would stay taken and its number would be lost.
        deleteObject(handle);
        add(r);
        slotOf_[handle] = freeSlot();
    }

    void deleteObject(std::uint32_t handle)
    {
        auto it = slotOf_.find(handle);
        if (it == slotOf_.end())
            return;
        // The record needs the slot number, so it is written before the entry is erased. A handle
        // without a slot writes nothing.
        add(WmfRecord(META_DELETEOBJECT).U16(std::uint16_t(it->second)));
        used_[static_cast<size_t>(it->second)] = false;
        slotOf_.erase(it);
    }

    void select(std::uint32_t handle)
    {
        if (handle & emf::STOCK_OBJECT) {
            selectStock(handle & ~emf::STOCK_OBJECT);
            return;
        }
        auto it = slotOf_.find(handle);
        // Selecting a handle that was never converted is skipped, since any slot number written
        // for it would pick some other object.
        if (it == slotOf_.end())
            return;
        if (auto cp = fontCodePage_.find(handle); cp != fontCodePage_.end())
            textCodePage_ = cp->second;
        add(WmfRecord(META_SELECTOBJECT).U16(std::uint16_t(it->second)));
    }

    // The old format has no stock objects: an equal object is made once and kept.
    void selectStock(std::uint32_t stock)
    {
        auto it = stockSlot_.find(stock);
        if (it == stockSlot_.end()) {
            // A record's function is fixed when it is built, so the pen cases replace this brush
            // record whole.
            WmfRecord r(META_CREATEBRUSHINDIRECT);
            switch (stock) {
            case emf::WHITE_BRUSH: r.U16(0).U32(0xFFFFFF).U16(0); break;
            case emf::BLACK_BRUSH: r.U16(0).U32(0).U16(0); break;
            case emf::NULL_BRUSH: r.U16(1).U32(0).U16(0); break;
            case emf::WHITE_PEN: r = WmfRecord(META_CREATEPENINDIRECT); r.U16(0).W(0).W(0).U32(0xFFFFFF); break;
            case emf::BLACK_PEN: r = WmfRecord(META_CREATEPENINDIRECT); r.U16(0).W(0).W(0).U32(0); break;
            case emf::NULL_PEN: r = WmfRecord(META_CREATEPENINDIRECT); r.U16(5).W(0).W(0).U32(0); break;
            // Other stock objects, such as fonts, leave the selection as it is; returning here
            // takes no slot and writes no record.
            default: return;
            }
            add(r);
            it = stockSlot_.emplace(stock, freeSlot()).first;
        }
        add(WmfRecord(META_SELECTOBJECT).U16(std::uint16_t(it->second)));
    }

    // The code page is only compared with 1252; every other value gives the same UnicodeToAnsi
    // bytes.
    static QByteArray encode(const UnicodeString& text, UINT codePage)
    {
        return codePage == 1252 ? text.toLatin1() : QByteArray(UnicodeToAnsi(text));
    }

    void createFont(std::uint32_t handle, const char* lf)
    {
        using namespace emf;
        // Byte 23 is the character set. Where char is signed, 128 would read as -128 without the
        // cast.
        int charset = static_cast<unsigned char>(lf[23]);
        // Readers take the default set for Latin; the Japanese set keeps face and text whole.
        if (charset == 1)
            charset = wmf::DefaultCharsetWritten;
        // The default set 1 has become 128 by now and so takes CP_SHIFT_JIS; only set 0 is written
        // as Latin.
        const UINT codePage = charset == 0 ? 1252 : CP_SHIFT_JIS;
        std::u16string face;
        for (int i = 0; i < FaceNameUnits; ++i) {
            const char16_t c = U16(lf + 28 + 2 * i);
            // A name that fills the whole field has no terminator, so the loop bound ends it too.
            if (!c)
                break;
            face += c;
        }
        // The old field is 32 bytes; cutting at 31 leaves at least one closing zero. A 5-byte name
        // gets 27 zeros.
        QByteArray faceBytes = encode(QString::fromStdU16String(face), codePage).left(31);
        faceBytes.append(QByteArray(32 - faceBytes.size(), '\0'));
        WmfRecord r(META_CREATEFONTINDIRECT);
        r.W(I32(lf)).W(I32(lf + 4)).W(I32(lf + 8)).W(I32(lf + 12)).W(I32(lf + 16));
        QByteArray flags(lf + 20, 8);
        // Index 3 here is byte 23 of the font. It must name the set that the face and later text
        // are encoded for, or a reader would decode them wrongly.
        flags[3] = char(charset);
        r.Bytes(flags).Bytes(faceBytes);
        createObject(handle, r);
        fontCodePage_[handle] = codePage;
    }

    void poly(const char* d, std::uint32_t size, std::uint32_t type)
    {
        using namespace emf;
        const bool small = type == EMR_POLYGON16 || type == EMR_POLYLINE16;
        const std::uint32_t count = U32(d + 24);
        const std::uint32_t pointBytes = small ? 4 : 8;
        // Dividing the space left avoids a product that could overflow: a 44-byte record with
        // 4-byte points holds at most (44 - 28) / 4 = 4 points.
        if (count == 0 || count > 32767 || (size - 28) / pointBytes < count)
            return;
        WmfRecord r(type == EMR_POLYGON || type == EMR_POLYGON16 ? META_POLYGON : META_POLYLINE);
        r.U16(std::uint16_t(count));
        // Point arrays keep x before y, unlike the parameters of the other drawing records.
        for (std::uint32_t i = 0; i < count; ++i) {
            const char* p = d + 28 + i * pointBytes;
            if (small)
                r.W(I16(p)).W(I16(p + 2));
            else
                r.W(I32(p)).W(I32(p + 4));
        }
        add(r);
    }

    void textOut(const char* d, std::uint32_t size)
    {
        using namespace emf;
        const std::int32_t x = I32(d + 36), y = I32(d + 40);
        const std::uint32_t chars = U32(d + 44), offset = U32(d + 48), options = U32(d + 52);
        // The offset is tested first so that size - offset cannot wrap. With size 84 and offset
        // 76, at most 4 UTF-16 units fit.
        if (offset > size || chars > (size - offset) / 2)
            return;
        std::u16string text;
        for (std::uint32_t i = 0; i < chars; ++i)
            text += char16_t(U16(d + offset + 2 * i));
        const QByteArray bytes = encode(QString::fromStdU16String(text), textCodePage_);
        // The length written is in encoded bytes, not characters, and has to fit a signed 16-bit
        // word.
        if (bytes.size() > 32000)
            return;
        WmfRecord r(META_EXTTEXTOUT);
        const std::uint16_t keep = std::uint16_t(options & (ETO_OPAQUE | ETO_CLIPPED));
        r.W(y).W(x).W(bytes.size()).U16(keep);
        // The rectangle is present only when one of the two flags is, and here its edges go left,
        // top, right, bottom. Writing it without a flag would make a reader take it for text.
        if (keep)
            r.W(I32(d + 56)).W(I32(d + 60)).W(I32(d + 64)).W(I32(d + 68));
        r.Bytes(bytes);
        add(r);
    }

    void stretchDib(const char* d, std::uint32_t size)
    {
        using namespace emf;
        const std::uint32_t offBmi = U32(d + 48), cbBmi = U32(d + 52), offBits = U32(d + 56), cbBits = U32(d + 60);
        // Each offset is checked before it is subtracted, so neither difference wraps. 40 bytes is
        // the size of the plain bitmap info header.
        if (offBmi > size || cbBmi > size - offBmi || offBits > size || cbBits > size - offBits || cbBmi < 40)
            return;
        // Added in 64 bits, since the sum of two 32-bit sizes can wrap.
        if (static_cast<std::uint64_t>(cbBmi) + cbBits > 0x7FFF0000u)
            return;
        WmfRecord r(META_STRETCHDIB);
        r.U32(U32(d + 68)).U16(std::uint16_t(U32(d + 64)));
        r.W(I32(d + 44)).W(I32(d + 40)).W(I32(d + 36)).W(I32(d + 32));  // source height, width, y, x
        r.W(I32(d + 76)).W(I32(d + 72)).W(I32(d + 28)).W(I32(d + 24));  // destination height, width, y, x
        // The bitmap header with its colours and then the pixels follow each other directly, as
        // the old record has no offsets to find them by.
        r.Bytes(QByteArray(d + offBmi, static_cast<qsizetype>(cbBmi))).Bytes(QByteArray(d + offBits, static_cast<qsizetype>(cbBits)));
        add(r);
    }
};

void putU16(QByteArray& b, std::uint16_t v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

void putU32(QByteArray& b, std::uint32_t v)
{
    putU16(b, std::uint16_t(v & 0xFFFF));
    putU16(b, std::uint16_t(v >> 16));
}

} // namespace

QByteArray EnhancedToPlaceableWmf(const QByteArray& emfBytes, int width, int height)
{
    // ValidateMetafileBytes returns an empty result for a good image.
    if (!ValidateMetafileBytes(emfBytes).isEmpty())
        return {};
    Converter c;
    // The mapping mode comes first, as a window extent is ignored under the default mode. The
    // extent makes one unit one reference pixel.
    c.add(WmfRecord(META_SETMAPMODE).U16(MM_ANISOTROPIC));
    c.add(WmfRecord(META_SETWINDOWORG).W(0).W(0));
    c.add(WmfRecord(META_SETWINDOWEXT).W(height).W(width));
    const char* p = emfBytes.constData();
    const auto total = static_cast<std::uint32_t>(emfBytes.size());
    // `at` never passes `total`, because each size is checked against what is left, so the
    // unsigned subtraction cannot wrap.
    for (std::uint32_t at = 0; total - at >= 8;) {
        const std::uint32_t type = emf::U32(p + at), size = emf::U32(p + at + 4);
        // A size of 0 would keep the loop in place for ever. Stopping here keeps what was
        // converted so far.
        if (size < 8 || size % 4 || size > total - at)
            break;
        if (type == emf::EMR_EOF)
            break;
        c.convert(p + at, size, type);
        at += size;
    }
    // Written after the loop, so the records are closed whichever way it ended.
    c.add(WmfRecord(META_EOF));

    QByteArray out;
    putU32(out, wmf::PlaceableKey);
    putU16(out, 0);
    putU16(out, 0);
    putU16(out, 0);
    putU16(out, static_cast<std::uint16_t>(clamp16(width)));
    putU16(out, static_cast<std::uint16_t>(clamp16(height)));
    // Units per inch: a width of 960 is shown 10 inches wide.
    putU16(out, 96);
    putU32(out, 0);
    std::uint16_t checksum = 0;
    // Exclusive-or of the ten words written so far, so every field above must be final by now. The
    // unsigned casts keep bytes from 0x80 up from spreading their sign into the high byte.
    for (int i = 0; i < 20; i += 2)
        checksum ^= static_cast<std::uint16_t>(static_cast<unsigned char>(out[i]) | static_cast<unsigned char>(out[i + 1]) << 8);
    putU16(out, checksum);
    putU16(out, 1);     // in memory
    putU16(out, 9);     // header words
    putU16(out, 0x0300);
    // Size in words without the 22-byte placeable header. With no record converted, the three
    // set-up records and the end make 4 + 5 + 5 + 3 = 17 words, so 26 is written.
    putU32(out, static_cast<std::uint32_t>(9 + c.records.size() / 2));
    putU16(out, static_cast<std::uint16_t>(c.slotCount));
    putU32(out, c.maxRecordWords);
    putU16(out, 0);
    out.append(c.records);
    return out;
}
