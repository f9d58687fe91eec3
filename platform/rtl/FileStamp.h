// What a file held when the program last read or wrote it: its bytes. Whether another program
// saved the file since is told by its bytes alone: a rewrite can keep the size and the time (a
// clock of whole seconds, a time set back), and a touch or a copy of the same bytes changes the
// time and even the file without changing what it holds.
#pragma once

#include "SysUtils.h"

struct TFileStamp {
    // False until the program read or wrote the file.
    bool Known = false;
    // The bytes read or written, shared with the buffer they were read into or written from, so
    // that keeping them copies nothing; what they hold can be compared with a later version.
    QByteArray Bytes;

    // The stamp of these bytes, as read from or written to a file.
    static TFileStamp OfBytes(const QByteArray& bytes);

    // What the file at a path holds now compared with the stamp.
    enum class TState { Missing, Same, Changed, NotAFile };
    // Missing when no file can be read there; NotAFile for a named pipe, a device or a socket,
    // which is never opened, so nothing waits on it or wakes it; Changed when its bytes differ (a
    // different length is seen without reading them, unless `now` asks for them); Same otherwise.
    // Links are followed. With `now`, the bytes the file holds are handed back, for a caller
    // that looks further at a changed file.
    TState StateOf(const UnicodeString& path, QByteArray* now = nullptr) const;

    bool operator==(const TFileStamp&) const = default;
};
