// Feeds arbitrary bytes to the LZW decoder with an output limit: it must either fail with its
// own error or give bytes that the encoder packs into a stream decoding to the same bytes, and
// never write past the limit.
#include "report/export/pdf/Lzw.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr std::int64_t kLimit = 1 << 20;
    TMemoryStream source, dest;
    if (size > 0)
        source.WriteBuffer(data, static_cast<int>(size));
    try {
        LZWDecode(&source, &dest, kLimit);
    } catch (const ELZWError&) {
        if (dest.Size() > kLimit)
            std::abort();
        return 0;
    }
    if (dest.Size() > kLimit)
        std::abort();
    TMemoryStream codes, back;
    LZWEncode(&dest, &codes);
    LZWDecode(&codes, &back, kLimit);
    if (back.Bytes() != dest.Bytes())
        std::abort();
    return 0;
}
