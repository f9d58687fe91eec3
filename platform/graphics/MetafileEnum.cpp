#include "MetafileEnum.h"

#include "MetafileRecords.h"

bool EnumEnhMetaFile(const TMetafile& metafile, const TEnhMetaRecordProc& proc)
{
    const QByteArray& bytes = metafile.Bytes();
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype pos = 0;
    // A recorded image is not checked when it is taken, so the walk checks each size itself.
    while (n - pos >= 8) {
        const std::uint32_t size = emf::U32(p + pos + 4);
        if (size < 8 || size % 4 != 0 || size > static_cast<std::uint64_t>(n - pos))
            break;
        const TEnhMetaRecord record{emf::U32(p + pos), p + pos, size};
        if (!proc(record))
            return false;
        pos += size;
        if (record.Type == emf::EMR_EOF)
            break;
    }
    return true;
}
