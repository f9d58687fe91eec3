// What a file held when the program last read or wrote it: its length and a digest of its bytes.
// Whether another program saved the file since is told by its bytes alone: a rewrite can keep
// the size and the time (a clock of whole seconds, a time set back), and a touch or a copy of the
// same bytes changes the time and even the file without changing what it holds.
#pragma once

#include "SysUtils.h"

struct TFileStamp {
    // False until the program read or wrote the file.
    bool Known = false;
    long long Size = 0;
    // SHA-256 of the bytes.
    QByteArray Digest;

    // The stamp of these bytes, as read from or written to a file.
    static TFileStamp OfBytes(const QByteArray& bytes);

    // What the file at a path holds now compared with the stamp.
    enum class TState { Missing, Same, Changed };
    // Missing when no file can be read there; Changed when its bytes differ (a different length
    // is seen without reading them); Same otherwise. Links are followed.
    TState StateOf(const UnicodeString& path) const;

    bool operator==(const TFileStamp&) const = default;
};
