// Feeds arbitrary face files to the outline font builder of the PDF writers (the faces a family
// falls back to are embedded as TrueType fonts of their outlines): whatever the face, the font it
// makes is empty or one whose every glyph FreeType reads within the point count it states, which
// the PDF writers' font reader also takes, and a character is left out only if asked for.
// Input: the face's index in a collection, a character of the Basic Multilingual Plane (two bytes,
// high first), then the face file.
#include "platform/graphics/FontData.h"
#include "platform/graphics/OutlineFont.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A file of the bytes, for FreeType opens faces by name; closed with the object.
class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(memfd_create("face", 0))
    {
        if (fd_ >= 0 && write(fd_, data, size) != ssize_t(size)) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~MemoryFile()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    QString path() const { return fd_ < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(fd_); }

private:
    int fd_;
};

// The maximum points of the font's profile.
unsigned statedMaxPoints(const QByteArray& font)
{
    const auto count = qFromBigEndian<quint16>(font.constData() + 4);
    for (int i = 0; i < count; ++i) {
        const char* entry = font.constData() + 12 + 16 * i;
        if (QByteArray(entry, 4) == "maxp")
            return qFromBigEndian<quint16>(font.constData() + qFromBigEndian<quint32>(entry + 8) + 6);
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const MemoryFile file(data + 3, size - 3);
    if (file.path().isEmpty())
        return 0;
    const std::vector<char32_t> characters{U'A', U'あ', U'\u4E00', U'\U00020BB7', char32_t(data[1] << 8 | data[2])};
    const std::vector<char16_t> codes{u'A', u'あ', u'\u4E00', u'\uF8FF', char16_t(data[1] << 8 | data[2])};
    std::vector<char32_t> leftOut;
    const QByteArray font = BuildOutlineFont({file.path(), data[0] % 4}, characters, codes, &leftOut);
    for (const char32_t c : leftOut)
        if (std::find(characters.begin(), characters.end(), c) == characters.end())
            std::abort();
    if (font.isEmpty())
        return 0;
    try {
        ReadSfntFace(font, 0);
    } catch (const EFontDataError&) {
        std::abort();
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return 0;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.constData()), FT_Long(font.size()), 0, &face) != 0 ||
        face->num_glyphs != FT_Long(characters.size() + 1))
        std::abort();
    const unsigned maxPoints = statedMaxPoints(font);
    for (FT_Long glyph = 0; glyph < face->num_glyphs; ++glyph) {
        if (FT_Load_Glyph(face, FT_UInt(glyph), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
            unsigned(face->glyph->outline.n_points) > maxPoints)
            std::abort();
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
