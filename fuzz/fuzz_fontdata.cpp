// Feeds arbitrary bytes to the font reader of the PDF writer (table directory, collection
// cutting, OS/2 and head tables): it must refuse bad files with EFontDataError and never read
// out of range. A face it cuts out reads again as a font of its own with the same values.
#include "platform/graphics/FontData.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the face of a collection.
    const int faceIndex = data[0] % 4;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    TSfntFace face;
    try {
        face = ReadSfntFace(bytes, faceIndex);
    } catch (const EFontDataError&) {
        return 0;
    }
    if (!LooksLikeSfnt(face.Bytes))
        std::abort();
    TSfntFace again;
    try {
        again = ReadSfntFace(face.Bytes, 0);
    } catch (const EFontDataError&) {
        std::abort();
    }
    if (again.Bytes != face.Bytes || again.BBox != face.BBox || again.FamilyClass != face.FamilyClass
        || again.UnitsPerEm != face.UnitsPerEm || again.TrueTypeOutlines != face.TrueTypeOutlines)
        std::abort();
    return 0;
}
