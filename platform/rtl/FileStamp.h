// What a file held when the program last read or wrote it: its bytes, and the file they were in.
// Whether another program saved the file since is told by its bytes alone: a rewrite can keep the
// size and the time (a clock of whole seconds, a time set back), and a touch or a copy of the
// same bytes changes the time and even the file without changing what it holds.
#pragma once

#include "FileRefusal.h"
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

    // True when the file at `path` holds other bytes than the stamp's (a different length is seen
    // without reading them, unless `now` asks for them). False when it holds the same bytes, and
    // false with *refusal (when given) saying why when there is nothing to compare: Missing where
    // no file stands, NotAFile for a named pipe, a device or a socket, which is not opened (see
    // TRegularFile), so nothing waits on it or wakes it, TooLong for a regular file of more than
    // `maxBytes` bytes (when given), which is not read, System where it cannot be read. Links are
    // followed. With `now`, the bytes the file holds are handed back, for a caller that looks
    // further at a changed file. No more than `maxBytes` + 1 bytes are read however the file
    // grows meanwhile.
    bool ChangedAt(const UnicodeString& path, TFileRefusal* refusal = nullptr, QByteArray* now = nullptr,
                   qint64 maxBytes = -1) const;

    // Where a symbolic link stands at `path` that does not lead to File (another program put it
    // there, or pointed it elsewhere, since the stamp was taken): the file it leads to, absolute.
    // A link that spells another way to the same name in the same folder leads to File.
    // Empty where no link stands there, where it leads to File, or where File is not known.
    UnicodeString LinkedElsewhere(const UnicodeString& path) const;

    bool operator==(const TFileStamp&) const = default;
};

