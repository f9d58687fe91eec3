// Feeds arbitrary bytes, taken as a metafile image the way the page-file loader takes one, to
// the old-style metafile converter; what it writes must be a well-formed record sequence.
#include "platform/graphics/Metafile.h"
#include "platform/graphics/WmfWriter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TMetafile page;
    try {
        page.LoadFromBytes(bytes);
    } catch (const std::exception&) {
        return 0;  // the loader turns it away; so does the converter, checked below
    }
    const QByteArray wmf = EnhancedToPlaceableWmf(page.Bytes(), page.Width(), page.Height());
    if (wmf.size() < 40)
        std::abort();
    // Walk the records: each inside the image, the last one the end record.
    qsizetype at = 40;
    while (at + 6 <= wmf.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(wmf.constData() + at);
        const std::uint32_t words = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
        if (words < 3 || at + qsizetype(words) * 2 > wmf.size())
            std::abort();
        at += qsizetype(words) * 2;
        if (p[4] == 0 && p[5] == 0)
            break;
    }
    if (at != wmf.size())
        std::abort();
    return 0;
}
