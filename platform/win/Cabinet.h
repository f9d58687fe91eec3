// Cabinet archives (.cab) over libgcab: one MSZIP folder on write; stored, MSZIP and LZX on read
// (stored and MSZIP cabinets in memory through our own reader, CabinetReader.h). libgcab is loaded
// on the first call that needs it (CabinetLibrary.h); when it cannot be, that call fails naming it.
// This header and its source use no Qt, because GLib's headers and Qt's keywords do not mix;
// paths are UTF-8 byte strings. CabinetTools.h offers the same work to the rest of the program.
#pragma once

#include "platform/rtl/FileRefusal.h"

#include <cstdint>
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

// A member to pack from memory: its name inside the cabinet and bytes the caller keeps alive.
struct Blob {
    std::string name;
    const char* data = nullptr;
    size_t size = 0;
};

// The most a cabinet read into memory may unpack to, as its file table declares the members:
// each one's size and all of them together. A cabinet beyond them is refused before anything
// is decompressed, so that a small file cannot take the memory of a large one.
struct ReadLimits {
    uint64_t memberBytes = UINT64_MAX;  // each member
    uint64_t totalBytes = UINT64_MAX;   // every member together
    // The readers' own signal, set to true where a cabinet is refused for going beyond these
    // limits; a caller takes the refusal ReadAll hands up (BeyondLimits).
    bool* exceeded = nullptr;
};

// Called with each member read into memory: its bare name (in the canonical spelling when one
// matched) and its bytes, which live only for the call.
using MemorySink = std::function<void(const std::string& name, const char* data, size_t size)>;

// Writes one cabinet holding the given files in one folder with no size limit, compressed with
// MSZIP unless `compress` is false. The cabinet is written beside `cabPath` and renamed over it
// (FileReplacement.h: the mode is kept, a link is written through, a read-only file is refused),
// so a failure leaves an existing file as it was. False with *error set when anything fails: a
// file that cannot be read, two members of the same name (ASCII case ignored), a cabinet that
// cannot be written.
bool Create(const std::vector<Source>& files, const std::string& cabPath, std::string* error,
            bool compress = true);

// Builds in memory one cabinet holding the given members, as Create does, into *cabinet; the
// members are dated now. False with *error set on an empty list, a name that is empty, "." or
// "..", or two members of the same name (ASCII case ignored), and where the cabinet library cannot
// be loaded: then *refusal (when given) is the system's error ELIBACC.
bool Pack(const std::vector<Blob>& members, std::string* cabinet, std::string* error, bool compress = true,
          TFileRefusal* refusal = nullptr);

// Writes one cabinet of members held in memory to `cabPath` as Create does (beside it, then
// renamed over it). False with *error set, an existing file left as it was, on any failure.
bool CreateFromMemory(const std::vector<Blob>& members, const std::string& cabPath, std::string* error,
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

// Reads a cabinet held in memory and hands every member to `sink` under the rules of ExtractAll
// (bare names, refused names, canonical spellings, a later member of a name replacing an earlier
// one, `accept`), without touching any file. Nothing reaches the sink when the cabinet is
// damaged, a name is refused or the members go beyond `limits`: false with *error set, and
// *refusal (when given) saying why: Damaged, BeyondLimits, or the system's error ELIBACC where
// the cabinet library that reads it cannot be loaded. Stored and MSZIP cabinets are read by our
// own reader (CabinetReader.h), others by libgcab.
bool ReadAll(const char* data, size_t size, const MemorySink& sink, std::string* error,
             const std::vector<std::string>& canonicalNames = {},
             const std::function<bool(const std::string& bareName)>& accept = {}, const ReadLimits& limits = {},
             TFileRefusal* refusal = nullptr);

// ReadAll through libgcab alone, whatever the compression: the reader our own one must agree
// with, kept callable so that tests and the fuzz target can compare the two.
bool ReadAllThroughLibrary(const char* data, size_t size, const MemorySink& sink, std::string* error,
                           const std::vector<std::string>& canonicalNames = {},
                           const std::function<bool(const std::string& bareName)>& accept = {},
                           const ReadLimits& limits = {}, TFileRefusal* refusal = nullptr);

// Reads a cabinet file whole (TBoundedFile, platform/rtl) into the storage `buffer` hands out for
// the file's size, and sets *read to the bytes read (fewer when the file shrank meanwhile).
// Before reading the rest it checks that the file is regular (a pipe is never waited on), starts
// with a cabinet's signature and is at most `maxBytes` long, so a large file of another kind
// costs no more than its first bytes. False with *error set, and *refusal, when given, saying
// why: Missing, NotAFile, NotOfKind, TooLong, the system's error.
bool ReadCabinetFile(const std::string& path, uint64_t maxBytes, const std::function<char*(size_t size)>& buffer,
                     size_t* read, std::string* error, TFileRefusal* refusal = nullptr);

// The look ReadCabinetFile takes before it reads: true when the file is regular, starts with a
// cabinet's signature and is at most `maxBytes` long; nothing but the signature is read. False
// with *error (and *refusal, when given) set.
bool LooksLikeCabinetFile(const std::string& path, uint64_t maxBytes, std::string* error,
                          TFileRefusal* refusal = nullptr);

// The bare name under which a stored member name is extracted; empty when it is refused.
std::string BareMemberName(const std::string& storedName);

// For tests of a missing cabinet library: the file opened in place of libgcab's (CabinetLibrary.h).
// It counts only when set before the process first needs the library.
void UseCabinetLibraryFileForTest(const std::string& file);

} // namespace cabinet
