// A regular file read a part at a time: a reader looks at a file's head before it decides how
// much more to read, and reads no more than what a file of its kind can hold.
#pragma once

#include "RegularFile.h"
#include "System.h"

// A regular file open for reading in parts (see RegularFile.h: a pipe or a device under the
// name is refused, never opened).
class TFileParts {
public:
    // Opens the file; throws EInOutError naming it when it cannot be opened or is no regular file.
    explicit TFileParts(const UnicodeString& path);
    TFileParts(const TFileParts&) = delete;
    TFileParts& operator=(const TFileParts&) = delete;

    // The file's name as given.
    const UnicodeString& Path() const { return path_; }
    // The file's length when it was opened.
    qint64 Size() const;
    // Up to `count` bytes from `offset`, fewer at the file's end as it was opened; throws
    // EInOutError naming the file when the read fails.
    QByteArray Read(qint64 offset, qint64 count) const;

private:
    UnicodeString path_;
    TRegularFile file_;
};
