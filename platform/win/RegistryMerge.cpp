#include "RegistryMerge.h"

#include "RegistryFileRead.h"
#include "RegistryStore.h"

#include "platform/rtl/RegularFile.h"

namespace {

// Merges the tree of an export, read in full before, into the store as one change.
int mergeTree(const TRegistryTree& incoming)
{
    int values = 0;
    RegistryStore::Modify([&](TRegistryTree& tree) { values = MergeRegistryTree(tree, incoming); });
    return values;
}

} // namespace

int MergeRegistryExport(const QByteArray& bytes, const UnicodeString& sourceName, QStringList* leftOut,
                        std::vector<TRegistryKeyLeftOut>* keysLeftOut)
{
    return mergeTree(ParseRegistryText(bytes, sourceName, leftOut, keysLeftOut));
}

int MergeRegistryFile(const UnicodeString& path, QStringList* leftOut, std::vector<TRegistryKeyLeftOut>* keysLeftOut)
{
    // Only a regular file: a named pipe or a device under the name is refused, never waited on.
    const TRegularFile file(NativePath(path));
    if (!file.Opened())
        ThrowRegistryFileUnread(path, file.Refusal());
    return mergeTree(ReadRegistryFile(file.Descriptor(), path, leftOut, keysLeftOut));
}
