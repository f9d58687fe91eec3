// What a file held when the program last read or wrote it: its bytes, and the file they were in.
// Whether another program saved the file since is told by its bytes alone: a rewrite can keep the
// size and the time (a clock of whole seconds, a time set back), and a touch or a copy of the
// same bytes changes the time and even the file without changing what it holds.
#pragma once

#include "SysUtils.h"

struct TFileStamp {
    // False until the program read or wrote the file.
    bool Known = false;
    // The bytes read or written, shared with the buffer they were read into or written from, so
    // that keeping them copies nothing; what they hold can be compared with a later version.
    QByteArray Bytes;
    // The file they were read from or written to, absolute, links followed; empty when not known.
    UnicodeString File;

    // The stamp of these bytes, as read from or written to the file `file` (links followed).
    static TFileStamp OfBytes(const QByteArray& bytes, const UnicodeString& file = UnicodeString());

    // What the file at a path holds now compared with the stamp.
    enum class TState { Missing, Same, Changed, NotAFile, TooLong };
    // Missing when no file can be read there; NotAFile for a named pipe, a device or a socket,
    // which is not opened (see TRegularFile), so nothing waits on it or wakes it; TooLong for a regular file of
    // more than `maxBytes` bytes (when given), which is not read; Changed when its bytes differ
    // (a different length is seen without reading them, unless `now` asks for them); Same
    // otherwise. Links are followed. With `now`, the bytes the file holds are handed back, for a
    // caller that looks further at a changed file. No more than `maxBytes` + 1 bytes are read
    // however the file grows meanwhile.
    TState StateOf(const UnicodeString& path, QByteArray* now = nullptr, qint64 maxBytes = -1) const;

    // Where a symbolic link stands at `path` that does not lead to File (another program put it
    // there, or pointed it elsewhere, since the stamp was taken): the file it leads to, absolute.
    // A link that spells another way to the same name in the same folder leads to File.
    // Empty where no link stands there, where it leads to File, or where File is not known.
    UnicodeString LinkedElsewhere(const UnicodeString& path) const;

    bool operator==(const TFileStamp&) const = default;
};

