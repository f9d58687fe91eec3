// Files written as one lot: each goes to a temporary file beside its name, the lot is synced to
// disk once, then each temporary is renamed over its name. A file is thus whole or absent, an
// older file stays as it was until the lot commits, and a run of many small files (a report's
// page pictures) pays for one sync instead of one per file. Each file is written as
// TFileReplacement writes one: mode kept, links written through, read-only files refused, and
// what killed writes of the same names left removed once the lot is in place.
#pragma once

#include "FileReplacement.h"
#include "Streams.h"

#include <memory>
#include <vector>

class TFileBatch {
public:
    TFileBatch() = default;
    TFileBatch(const TFileBatch&) = delete;
    TFileBatch& operator=(const TFileBatch&) = delete;
    // Removes the temporaries of a lot that was not committed.
    ~TFileBatch();

    // Writes the bytes to a temporary file beside `fileName`; raises EFCreateError or
    // EWriteError, and on any failure removes every temporary of the lot.
    void Add(const UnicodeString& fileName, const QByteArray& bytes);
    // Syncs the lot and renames each temporary over its name; raises EWriteError with the
    // temporaries removed when the sync fails.
    void Commit();

private:
    struct Entry {
        UnicodeString target;
        std::unique_ptr<TFileReplacement> file;
    };
    void discard();

    std::vector<Entry> entries_;
};
