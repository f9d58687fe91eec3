/*
 * Finds the file for a font face, checks and cuts out its sfnt data, and answers metric questions
 * through FreeType. TFontData::Load asks LocateFontFile for a file, which consults registered
 * private files, then earlier answers, then fontconfig; the constructor maps that file, has
 * ReadSfntFace validate it and opens a FreeType face on the result. Sizes are reported in
 * thousandths of the em. The two file maps are shared by all threads under one mutex, whereas
 * loaded faces are cached per thread. Errors in the font data surface as EFontDataError.
 */
#include "FontData.h"

#include "FontSetup.h"
#include "FreeTypeLibrary.h"

#include "platform/rtl/RegularFile.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace {

// The caller has to check the bounds first. The casts to uint8_t keep a byte of 0x80 or more from
// being sign-extended into the high half.
std::uint16_t be16(const QByteArray& b, qsizetype at)
{
    return std::uint16_t((std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]));
}

std::uint32_t be32(const QByteArray& b, qsizetype at)
{
    return (std::uint32_t(be16(b, at)) << 16) | be16(b, at + 2);
}

void putBe16(QByteArray& b, std::uint16_t v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

void putBe32(QByteArray& b, std::uint32_t v)
{
    putBe16(b, std::uint16_t(v >> 16));
    putBe16(b, std::uint16_t(v & 0xFFFF));
}

bool isSfntVersion(std::uint32_t v)
{
    return v == 0x00010000u || v == 0x74727565u /* true */ || v == 0x4F54544Fu /* OTTO */;
}

// The message is only the reason; the TFontData constructor catches it and adds the face and file
// name.
[[noreturn]] void fail(const char* why)
{
    throw EFontDataError(QString::fromLatin1(why));
}

// True when [offset, offset + length) lies inside a file of `size` bytes.
bool inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    // Subtracting from the size, once the offset is known not to exceed it, cannot wrap, while
    // offset + length could.
    return offset <= size && length <= size - offset;
}

// One 16-byte entry of an sfnt table directory. The offset counts from the start of the file, also
// for a face inside a collection.
struct TableRecord {
    std::uint32_t tag;
    std::uint32_t checksum;
    std::uint32_t offset;
    std::uint32_t length;
};

// Guards both maps below. As a function-local static it is created on first use, so it works even
// when called while other globals are being initialised.
std::mutex& privateFilesMutex()
{
    static std::mutex m;
    return m;
}

// Keyed by the face name in lower case, so both registering and finding ignore letter case.
std::map<QString, TFontFileRef>& privateFiles()
{
    static std::map<QString, TFontFileRef> files;
    return files;
}

// The files fontconfig chose, by face, style and language: choosing reads the chosen file's
// character coverage, which costs more than most exports of a page, and the answer stays the same
// while the program runs.
std::map<QString, TFontFileRef>& locatedFiles()
{
    static std::map<QString, TFontFileRef> files;
    return files;
}

// Null means no particular language: the pattern then carries none and the coverage check is
// skipped.
const char* languageOf(int charset)
{
    switch (charset) {
    case 128: return "ja";
    case 129: return "ko";
    case 134: return "zh-cn";
    case 136: return "zh-tw";
    default: return nullptr;
    }
}

// Fontconfig's best file for a pattern; empty when it has none.
TFontFileRef matchPattern(FcPattern* pattern)
{
    TFontFileRef ref;
    // Fontconfig requires both substitutions before a match; they fill in the configured aliases
    // and defaults. They change the pattern, which still belongs to the caller.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (!match)
        return ref;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The string belongs to the match, so it is copied before the match is destroyed.
        ref.FileName = QString::fromUtf8(reinterpret_cast<const char*>(file));
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            ref.FaceIndex = index;
    }
    FcPatternDestroy(match);
    return ref;
}

// Asks the file itself, since a fontconfig match is only the nearest face and may lack the
// language. A file that cannot be queried counts as not covering it.
bool fileCoversLanguage(const TFontFileRef& ref, const char* language)
{
    FcBlanks* blanks = nullptr;
    int count = 0;
    const QByteArray path = ref.FileName.toUtf8();
    FcPattern* face = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.constData()), ref.FaceIndex, blanks, &count);
    if (!face)
        return false;
    FcLangSet* langs = nullptr;
    bool covers = false;
    // Only an exact match counts: a face that has the language for another territory, such as
    // zh-tw when zh-cn is wanted, is rejected.
    if (FcPatternGetLangSet(face, FC_LANG, 0, &langs) == FcResultMatch && langs)
        covers = FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
    FcPatternDestroy(face);
    return covers;
}

// The best face for a pattern whose languages include `language`; empty when none does.
TFontFileRef firstCovering(FcPattern* pattern, const char* language)
{
    TFontFileRef ref;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The list comes best match first, so the first face that covers the language is also the
    // closest in style.
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    if (!sorted)
        return ref;
    for (int i = 0; i < sorted->nfont && ref.FileName.isEmpty(); ++i) {
        FcLangSet* langs = nullptr;
        FcChar8* file = nullptr;
        // A candidate without a language set, without the exact language or without a file name is
        // passed over.
        if (FcPatternGetLangSet(sorted->fonts[i], FC_LANG, 0, &langs) != FcResultMatch || !langs
            || FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(language)) != FcLangEqual
            || FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        ref.FileName = QString::fromUtf8(reinterpret_cast<const char*>(file));
        int index = 0;
        if (FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index) == FcResultMatch)
            ref.FaceIndex = index;
    }
    FcFontSetDestroy(sorted);
    return ref;
}

} // namespace

void AddPrivateFontFile(const UnicodeString& Face, const TFontFileRef& File)
{
    // A second registration under the same name replaces the first.
    std::lock_guard<std::mutex> lock(privateFilesMutex());
    privateFiles()[Face.toLower()] = File;
}

void RemovePrivateFontFile(const UnicodeString& Face)
{
    std::lock_guard<std::mutex> lock(privateFilesMutex());
    privateFiles().erase(Face.toLower());
}

// A private file wins regardless of style and charset. Otherwise the answer comes from the cache
// or from fontconfig, and an empty file name means that nothing was found.
TFontFileRef LocateFontFile(const UnicodeString& Face, bool Bold, bool Italic, int Charset)
{
    {
        std::lock_guard<std::mutex> lock(privateFilesMutex());
        const auto found = privateFiles().find(Face.toLower());
        if (found != privateFiles().end())
            return found->second;
    }
    const char* language = languageOf(Charset);
    // Covers everything that influences the choice: bold "Sans" for charset 128 gives "Sans", "B-"
    // and "ja" separated by tabs. The face keeps its letter case here, so other spellings get
    // entries of their own.
    const QString key = Face + QLatin1Char('\t') + QLatin1Char(Bold ? 'B' : '-') + QLatin1Char(Italic ? 'I' : '-') +
                        QLatin1Char('\t') + QLatin1String(language ? language : "");
    {
        std::lock_guard<std::mutex> lock(privateFilesMutex());
        const auto found = locatedFiles().find(key);
        if (found != locatedFiles().end())
            return found->second;
    }
    // The lock is not held during the slow search. Two threads may therefore search for the same
    // key, and the later one stores over the earlier.
    const QByteArray family = MappedFontFamily(Face).toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (language)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    TFontFileRef ref = matchPattern(pattern);
    FcPatternDestroy(pattern);
    // If no face covers the language, the family's own match is kept rather than nothing.
    if (language && !ref.FileName.isEmpty() && !fileCoversLanguage(ref, language)) {
        // The family draws no such text: the language's own face, with the style asked for.
        FcPattern* byLanguage = FcPatternCreate();
        FcPatternAddString(byLanguage, FC_LANG, reinterpret_cast<const FcChar8*>(language));
        FcPatternAddInteger(byLanguage, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(byLanguage, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        const TFontFileRef other = firstCovering(byLanguage, language);
        FcPatternDestroy(byLanguage);
        if (!other.FileName.isEmpty())
            ref = other;
    }
    // An empty answer is remembered too, so a failed search is not repeated. A private file
    // registered later still takes effect, because that map is looked at first.
    std::lock_guard<std::mutex> lock(privateFilesMutex());
    locatedFiles()[key] = ref;
    return ref;
}

bool LooksLikeSfnt(const QByteArray& File)
{
    // Twelve bytes are the fixed part of both the sfnt and the collection header, so ReadSfntFace
    // can read either after this check.
    if (File.size() < 12)
        return false;
    const std::uint32_t version = be32(File, 0);
    return isSfntVersion(version) || version == 0x74746366u /* ttcf */;
}

// Finds the face's table directory, checks that every table lies inside the file, reads the few
// fields needed and returns bytes that hold a single face. Anything that does not fit ends in
// EFontDataError.
TSfntFace ReadSfntFace(const QByteArray& File, int FaceIndex)
{
    const std::uint64_t size = std::uint64_t(File.size());
    if (size < 12)
        fail("not a font file");
    std::uint32_t start = 0;
    if (be32(File, 0) == 0x74746366u) {
        const std::uint32_t faces = be32(File, 8);
        // The face's entry in the offset list has to lie inside the file too, because the face
        // count is only a claim of the file: face 2 needs the 12 bytes after the header.
        if (FaceIndex < 0 || std::uint32_t(FaceIndex) >= faces || !inside(12, 4ull * (std::uint64_t(FaceIndex) + 1), size))
            fail("face not in the collection");
        start = be32(File, 12 + 4 * FaceIndex);
    } else if (FaceIndex != 0) {
        fail("face not in the file");
    }
    if (!inside(start, 12, size) || !isSfntVersion(be32(File, start)))
        fail("not a font file");
    const std::uint32_t version = be32(File, start);
    const std::uint16_t numTables = be16(File, start + 4);
    // Ten tables need 160 bytes after the 12-byte header. Checking this once covers the reads in
    // the loop below.
    if (!inside(start + 12ull, 16ull * numTables, size))
        fail("table directory outside the file");

    std::vector<TableRecord> tables;
    tables.reserve(numTables);
    TSfntFace face;
    std::uint64_t tableBytes = 0;
    for (std::uint16_t i = 0; i < numTables; ++i) {
        // Computed as qsizetype, so a directory far into a large collection does not overflow an
        // int.
        const qsizetype at = qsizetype(start) + 12 + 16 * qsizetype(i);
        const TableRecord t{be32(File, at), be32(File, at + 4), be32(File, at + 8), be32(File, at + 12)};
        if (!inside(t.offset, t.length, size))
            fail("table outside the file");
        tables.push_back(t);
        tableBytes += t.length;
    }
    // A face's tables are parts of the file, never the same part twice: a directory naming one
    // part again and again would have the cut face copy it that many times.
    if (tableBytes > size)
        fail("tables larger than the file");
    bool haveHead = false;
    for (const TableRecord& t : tables) {
        switch (t.tag) {
        case 0x4F532F32u:  // OS/2
            // The family class occupies bytes 30 and 31; only the high byte, the class without its
            // subclass, is kept.
            if (t.length < 32)
                fail("OS/2 table too short");
            face.FamilyClass = std::uint8_t(File[qsizetype(t.offset) + 30]);
            break;
        case 0x68656164u:  // head
            // The last bounding box value is read from bytes 42 and 43, hence 44.
            if (t.length < 44)
                fail("head table too short");
            face.UnitsPerEm = be16(File, t.offset + 18);
            // The order is xMin, yMin, xMax, yMax, as signed 16-bit values.
            for (int k = 0; k < 4; ++k)
                face.BBox[k] = std::int16_t(be16(File, t.offset + 36 + 2 * k));
            haveHead = true;
            break;
        case 0x676C7966u:  // glyf
            // A glyf table counts only when the header does not announce OTTO, the version used
            // for CFF outlines.
            face.TrueTypeOutlines = version != 0x4F54544Fu;
            break;
        default:
            break;
        }
    }
    if (!haveHead)
        fail("no head table");
    // This is the range the font format allows. It also rules out zero, by which the scaling to
    // thousandths would divide.
    if (face.UnitsPerEm < 16 || face.UnitsPerEm > 16384)
        fail("head table out of range");

    // A start of 0 means a file with a single face. Its bytes are shared, not copied, so they
    // remain valid only as long as those passed in.
    if (start == 0) {
        face.Bytes = File;
        return face;
    }
    // A face of a collection: its tables copied behind a directory of its own.
    QByteArray out;
    putBe32(out, version);
    putBe16(out, numTables);
    std::uint16_t power = 1, log2 = 0;
    // Finds the largest power of two not above the table count for the directory's search fields.
    // Ten tables give power 8 and log2 3, so 128, 3 and 32 are written.
    while (power * 2u <= numTables) {
        power = std::uint16_t(power * 2);
        ++log2;
    }
    putBe16(out, std::uint16_t(power * 16));
    putBe16(out, log2);
    putBe16(out, std::uint16_t(numTables * 16 - power * 16));
    // The first table follows the new directory: with ten tables, at 12 + 160 = 172.
    std::uint32_t offset = 12 + 16u * numTables;
    for (const TableRecord& t : tables) {
        putBe32(out, t.tag);
        putBe32(out, t.checksum);
        putBe32(out, offset);
        putBe32(out, t.length);
        // Rounded up to a multiple of four, so a table of 5 bytes takes 8. This has to agree with
        // the padding in the loop below, or the offsets written here would point to the wrong
        // places.
        offset += (t.length + 3) & ~3u;
    }
    for (const TableRecord& t : tables) {
        // Same order as the directory, which the offsets depend on. The bytes are unchanged, so
        // the old table checksums still hold.
        out.append(File.constData() + t.offset, qsizetype(t.length));
        while (out.size() % 4)
            out.append('\0');
    }
    face.Bytes = out;
    return face;
}

// -- TFontData ---------------------------------------------------------------------------------

struct TFontData::FreeTypeFace {
    // The destructor body runs before the members are destroyed, so the face is released while its
    // library and its bytes still exist.
    TGrowingFreeType freeType;
    FT_Face face = nullptr;
    QByteArray bytes;  // FreeType reads from these while the face lives
    ~FreeTypeFace()
    {
        if (face)
            FT_Done_Face(face);
    }
};

TFontData::TFontData(const UnicodeString& Face, const TFontFileRef& File)
    : mapped_(std::make_unique<QFile>(File.FileName)), file_(File), ft_(std::make_unique<FreeTypeFace>())
{
    // Gives each failure below the same form, with the face, the file and the reason.
    const auto error = [&](const QString& why) {
        return EFontDataError(QStringLiteral("GetFontData error: face \"%1\", file \"%2\" (%3)")
                                  .arg(Face, File.FileName, why));
    };
    // Only a regular file: a pipe or a device put in a face's place is never opened.
    TRegularFile regular(QFile::encodeName(File.FileName).toStdString());
    if (File.FileName.isEmpty() || !regular.Opened() ||
        !mapped_->open(regular.Descriptor(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw error(QStringLiteral("cannot be opened"));
    // The QFile closes the descriptor itself from here on, so it must not have a second owner.
    regular.Release();
    // Mapped rather than copied: a Japanese face is several megabytes, and only its tables are read.
    const qint64 size = mapped_->size();
    // An empty file is not mapped; it goes on as empty bytes, which FreeType refuses further down.
    const uchar* map = size > 0 ? mapped_->map(0, size) : nullptr;
    if (size > 0 && !map)
        throw error(QStringLiteral("cannot be mapped"));
    // This only points into the mapping, so mapped_ has to stay open for as long as the object
    // uses these bytes or any that share them.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(map), qsizetype(size));
    int faceIndex = File.FaceIndex;
    if (LooksLikeSfnt(bytes)) {
        try {
            sfnt_ = ReadSfntFace(bytes, File.FaceIndex);
        } catch (const EFontDataError& e) {
            throw error(e.Message);
        }
        ft_->bytes = sfnt_.Bytes;
        // ReadSfntFace returns a single face, so the index within a collection no longer applies.
        faceIndex = 0;
    } else {
        // Not an sfnt (a Type 1 font, say): FreeType's metrics, written unembedded.
        ft_->bytes = bytes;
        sfnt_.Bytes.clear();
    }
    if (!ft_->freeType.Library())
        throw error(QStringLiteral("no font engine"));
    // FreeType does not copy the memory, which is why the bytes are kept in ft_. Bitmap-only fonts
    // are refused, because the metrics below are read in font units.
    if (FT_New_Memory_Face(ft_->freeType.Library(), reinterpret_cast<const FT_Byte*>(ft_->bytes.constData()),
                           FT_Long(ft_->bytes.size()), faceIndex, &ft_->face) != 0
        || !FT_IS_SCALABLE(ft_->face))
        throw error(QStringLiteral("not a readable font"));
    // No head table was read for these formats, so the em size and the box come from FreeType,
    // with 1000 units when it reports no em size.
    if (!LooksLikeSfnt(bytes)) {
        sfnt_.UnitsPerEm = ft_->face->units_per_EM > 0 ? ft_->face->units_per_EM : 1000;
        sfnt_.BBox = {int(ft_->face->bbox.xMin), int(ft_->face->bbox.yMin), int(ft_->face->bbox.xMax),
                      int(ft_->face->bbox.yMax)};
    }
    // GlyphIndex looks characters up by code point, which needs the Unicode charmap.
    FT_Select_Charmap(ft_->face, FT_ENCODING_UNICODE);
}

// Defined here because destroying ft_ needs the complete FreeTypeFace type.
TFontData::~TFontData() = default;

std::shared_ptr<const TFontData> TFontData::Load(const UnicodeString& Face, bool Bold, bool Italic, int Charset)
{
    // Every export loads the faces of its report: opening and parsing a face of several
    // megabytes each time costs more than writing most reports. Kept per thread, since the
    // FreeType face behind one is not to be used by two threads at once; a file replaced on
    // disk (its size or time changed) is read again.
    struct Loaded {
        QString fileName;
        int faceIndex;
        qint64 size;
        QDateTime modified;
        std::shared_ptr<const TFontData> data;
    };
    constexpr std::size_t kept = 8;
    thread_local std::deque<Loaded> recent;
    const TFontFileRef file = LocateFontFile(Face, Bold, Italic, Charset);
    const QFileInfo info(file.FileName);
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    for (auto it = recent.begin(); it != recent.end(); ++it) {
        // Entries are matched by file and face index, not by name, so two names that lead to the
        // same file share one object.
        if (it->fileName == file.FileName && it->faceIndex == file.FaceIndex) {
            if (it->size == size && it->modified == modified)
                return it->data;
            // Erasing invalidates the iterator, so the loop has to end here; the file is then
            // loaded afresh.
            recent.erase(it);
            break;
        }
    }
    // If the constructor throws, nothing is added and the next call tries again.
    auto data = std::make_shared<const TFontData>(Face, file);
    recent.push_front({file.FileName, file.FaceIndex, size, modified, data});
    // A hit does not move an entry forward, so the one dropped is the one loaded longest ago.
    // Callers that still hold its pointer keep the data alive.
    if (recent.size() > kept)
        recent.pop_back();
    return data;
}

// Converts font units to thousandths of the em, rounded to nearest. With 2048 units per em, 1300
// gives 635 and -1300 gives -635; the negative branch mirrors the positive one because integer
// division truncates toward zero.
int TFontData::scaled(long fontUnits) const
{
    const long em = sfnt_.UnitsPerEm > 0 ? sfnt_.UnitsPerEm : 1000;
    const long v = fontUnits * 1000;
    return int(v >= 0 ? (v + em / 2) / em : -((-v + em / 2) / em));
}

std::array<int, 4> TFontData::BBox() const
{
    return {scaled(sfnt_.BBox[0]), scaled(sfnt_.BBox[1]), scaled(sfnt_.BBox[2]), scaled(sfnt_.BBox[3])};
}

int TFontData::Ascent() const
{
    return scaled(ft_->face->ascender);
}

int TFontData::Descent() const
{
    // FreeType counts upward from the baseline, so a descender below it gives a negative number.
    return scaled(ft_->face->descender);
}

double TFontData::ItalicAngle() const
{
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft_->face, FT_SFNT_POST));
    // The angle is a 16.16 fixed-point number: -819200 stands for -12.5 degrees. A font without a
    // post table counts as upright.
    return post ? double(post->italicAngle) / 65536.0 : 0.0;
}

unsigned TFontData::GlyphIndex(char32_t Char) const
{
    // A character the font lacks gives 0, the index of the missing-glyph shape.
    return FT_Get_Char_Index(ft_->face, FT_ULong(Char));
}

int TFontData::GlyphWidth(unsigned Glyph) const
{
    // FT_LOAD_NO_SCALE leaves the advance in font units, as scaled expects. Loading overwrites the
    // face's single glyph slot, so even this const method changes state, and one object must not
    // be used by two threads at once. A glyph that fails to load has width 0.
    if (FT_Load_Glyph(ft_->face, Glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return 0;
    return scaled(ft_->face->glyph->metrics.horiAdvance);
}

int TFontData::CharWidth(char32_t Char) const
{
    // A character the font lacks gets the width of glyph 0.
    return GlyphWidth(GlyphIndex(Char));
}

QByteArray TFontData::PostScriptName() const
{
    // The name belongs to the FreeType face, so it is copied; a font without one gives an empty
    // array.
    const char* name = FT_Get_Postscript_Name(ft_->face);
    return name ? QByteArray(name) : QByteArray();
}
