// Feeds arbitrary bytes to the registry text reader and reads every entry of the free
// edition's history as the import does: numbers, rows, file names and the document's data.
#include "model/FreeHistory.h"

#include "platform/win/RegistryFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TRegistryTree tree;
    try {
        tree = ParseRegistryText(bytes, QStringLiteral("fuzz.reg"));
    } catch (const ERegistryException&) {
        return 0;
    }
    const std::vector<typFreeHistEntry> entries = ReadFreeHistory(tree);
    typDocument document;
    for (const typFreeHistEntry& entry : entries) {
        const UnicodeString name = FreeHistFileName(entry);
        // A file name never leaves the chosen folder nor holds a character unsafe in names.
        for (QChar c : name)
            if (c == u'/' || c == u'\\' || c.unicode() < 32)
                std::abort();
        (void)ReadFreeAmount(entry.Money);
        (void)ReadFreeAmount(entry.Total);
        FillDocumentFromEntry(document, entry);
        for (const typDocData& kind : document.Data)
            if (kind.Rows.GetCount() != FreeHistoryRowCount)
                std::abort();
    }
    return 0;
}
