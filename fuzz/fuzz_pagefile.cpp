// Feeds arbitrary bytes to the page-file reader: it must refuse bad files with
// EQRPageFileError and never read out of range, loop or allocate without bound; every page of a
// file it takes can be asked for, and a damaged picture is refused with EInvalidGraphic.
#include "report/device/QRPageList.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<int>(size));
    TQRPageList list;
    try {
        list.LoadFromStream(&stream);
    } catch (const EQRPageFileError&) {
        return 0;
    }
    for (int n = list.PageCount(); n >= 1; --n) {
        try {
            const auto page = list.GetPage(n);
            if (!page)
                __builtin_trap();
        } catch (const EInvalidGraphic&) {
        }
    }
    return 0;
}
