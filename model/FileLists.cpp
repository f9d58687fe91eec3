/*
 * Keeps the recent paths in order by removing at most one slot, inserting the new path in front
 * and then trimming or padding to the fixed count.
 */
#include "FileLists.h"

void AddRecentFile(typRecentFileList& list, const UnicodeString& path)
{
    if (path.isEmpty())
        return;
    std::int32_t drop = -1;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        const UnicodeString* slot = list.GetItem(i);
        if (slot && *slot == path) {
            drop = i;
            break;
        }
    }
    // A shorter list drops nothing and simply grows. With A, B, free, free, C, adding D drops the
    // second free slot and gives D, A, B, free, C.
    if (drop < 0 && list.GetCount() >= RecentFileCount) {
        // The last free slot goes first, so no remembered path is pushed out while one is free.
        for (std::int32_t i = list.GetCount() - 1; i >= 0 && drop < 0; --i) {
            const UnicodeString* slot = list.GetItem(i);
            if (!slot || slot->isEmpty())
                drop = i;
        }
        if (drop < 0)
            drop = list.GetCount() - 1;
    }
    if (drop >= 0)
        list.Delete(drop);
    list.Insert(0, new UnicodeString(path));
    while (list.GetCount() > RecentFileCount)
        list.Delete(list.GetCount() - 1);
    while (list.GetCount() < RecentFileCount)
        list.Add(new UnicodeString());
}
