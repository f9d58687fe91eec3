// What a file is at one moment: which file (device and inode: a file put in its place is
// another one), how long it is and when it was last written. Two stamps of one path differ
// when someone wrote the file in between, in place or by putting another file there.
#pragma once

#include "SysUtils.h"

struct TFileStamp {
    // False for a path that names no file (then the other fields are zero).
    bool Exists = false;
    unsigned long long Device = 0;
    unsigned long long Inode = 0;
    long long Size = 0;
    // Last modification, in nanoseconds since the epoch.
    long long ModifiedNs = 0;

    // The stamp of the file a path names now, links followed.
    static TFileStamp Of(const UnicodeString& path);

    bool operator==(const TFileStamp&) const = default;
};
