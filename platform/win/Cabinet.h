// Cabinet archives (.cab) over libgcab: one MSZIP folder on write; stored, MSZIP and LZX on read.
// This header and its source use no Qt, because GLib's headers and Qt's keywords do not mix;
// paths are UTF-8 byte strings. CabinetTools.h offers the same work to the rest of the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cabinet {

// One member of a cabinet as it is stored.
struct Member {
    std::string name;  // the stored name, which may hold folder parts
    unsigned long size = 0;
};

// A file to pack and the name it gets inside the cabinet (its bare file name when empty).
struct Source {
    std::string path;
    std::string name;
};

// Writes one cabinet holding the given files in one folder with no size limit, compressed with
// MSZIP unless `compress` is false. The cabinet is written beside `cabPath` and renamed over it,
// so a failure leaves an existing file as it was. False with *error set when anything fails: a
// file that cannot be read, two members of the same name (ASCII case ignored), a cabinet that
// cannot be written.
bool Create(const std::vector<Source>& files, const std::string& cabPath, std::string* error,
            bool compress = true);

// Lists the members of a cabinet; false with *error set when it cannot be read.
bool List(const std::string& cabPath, std::vector<Member>* members, std::string* error);

// Extracts every member of a cabinet into an existing folder under its bare name: the last
// part of the stored name after "/" or "\". A name that is empty, "." or ".." there is refused.
// Members are decompressed in memory first, so a damaged cabinet writes nothing. Names match
// without regard to ASCII case: a member whose name equals one of `canonicalNames` that way is
// written under that spelling, and a later member of the same name replaces an earlier one.
// A symbolic link in the way is replaced, never followed. *written (when given) receives the
// paths written. `accept` (when given) chooses members by bare name. False with *error set on
// any failure.
bool ExtractAll(const std::string& cabPath, const std::string& folder, std::string* error,
                const std::vector<std::string>& canonicalNames = {},
                std::vector<std::string>* written = nullptr,
                const std::function<bool(const std::string& bareName)>& accept = {});

// The bare name under which a stored member name is extracted; empty when it is refused.
std::string BareMemberName(const std::string& storedName);

} // namespace cabinet
