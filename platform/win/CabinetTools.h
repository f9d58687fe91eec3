// The cabinet work as the program uses it: packing and unpacking document files, and our own
// stand-ins for the system tools "makecab" and "expand" with their command lines.
#pragma once

#include "Cabinet.h"

#include "platform/rtl/System.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

// A member of a cabinet held in memory: its name inside the cabinet and its bytes.
struct CabinetMember {
    UnicodeString name;
    QByteArray bytes;
};

// Writes one MSZIP cabinet holding the given files under their bare names, with no size limit;
// an existing cabinet is replaced only once the new one is complete. False with *error set
// when anything fails.
bool CabinetCreate(const QStringList& files, const UnicodeString& cabPath, UnicodeString* error);

// Writes one MSZIP cabinet of members held in memory, as CabinetCreate does; no file but the
// cabinet is written. False with *error set when anything fails.
bool CabinetCreateFromMemory(const QList<CabinetMember>& members, const UnicodeString& cabPath, UnicodeString* error);

// Builds in memory the cabinet CabinetCreateFromMemory would write; with `compress` false the
// members are stored as they are. *refusal (when given) says why nothing was packed where the
// cabinet library cannot be loaded (see cabinet::Pack).
bool CabinetPack(const QList<CabinetMember>& members, QByteArray* cabinet, UnicodeString* error, bool compress = true,
                 TFileRefusal* refusal = nullptr);

// Reads a whole cabinet file into memory. A folder, a pipe or a device is refused without being
// waited on, and a file that does not start with a cabinet's signature or is longer than
// `maxBytes` without being read further. False with *error set (and *refusal, when given: see
// cabinet::ReadCabinetFile).
bool CabinetReadFile(const UnicodeString& cabPath, QByteArray* cabinet, UnicodeString* error,
                     quint64 maxBytes = UINT64_MAX, TFileRefusal* refusal = nullptr);

// Decompresses a cabinet held in memory and keeps the members whose bare names equal one of
// `names` without regard to ASCII case, keyed by that spelling (a later member of a name
// replaces an earlier one); other members are dropped. A damaged cabinet or a refused member
// name (see CabinetExtractAll) gives false with *error set and leaves *members empty, and so
// do members beyond `limits` (all members count, wanted or not); *refusal (when given) says why, as
// cabinet::ReadAll does.
bool CabinetReadMembers(const QByteArray& cabinet, const QStringList& names, QHash<UnicodeString, QByteArray>* members,
                        UnicodeString* error, const cabinet::ReadLimits& limits = {}, TFileRefusal* refusal = nullptr);

// Extracts every member of a cabinet into an existing folder under its bare name only (see
// cabinet::ExtractAll): a stored folder part or ".." never leads outside the folder. Members
// whose names equal one of `canonicalNames` without regard to ASCII case are written under that
// spelling. Reads stored, MSZIP and LZX cabinets. False with *error set when anything fails.
bool CabinetExtractAll(const UnicodeString& cabPath, const UnicodeString& folder, UnicodeString* error,
                       const QStringList& canonicalNames = QStringList());

// The stored member names of a cabinet; false with *error set when it cannot be read.
bool CabinetList(const UnicodeString& cabPath, QStringList* names, UnicodeString* error);

// Our "makecab" for the command line "/F <directive file>": reads the directive file (".Set"
// lines such as CabinetNameTemplate, DiskDirectoryTemplate, Cabinet, Compress, CompressionType
// and MaxDiskSize, comments after ";", and one source path per line, quoted or bare, optionally
// followed by a quoted name for the member) and writes one cabinet with no size limit to
// <DiskDirectoryTemplate>/<CabinetNameTemplate>, "disk1/1.cab" by default, relative to
// `workFolder`. Returns 0 on success, else 1 with *message set.
int RunMakecabTool(const UnicodeString& parameters, const UnicodeString& workFolder, UnicodeString* message);

// Our "expand" for the command line "<cabinet> [<destination>] [-F:<files>]" (-R accepted and
// ignored): extracts the members matching <files> ("*" for all, "?" and "*" as wildcards,
// ASCII case ignored) into the destination folder, "." by default, relative to `workFolder`.
// Returns 0 on success, else 1 with *message set.
int RunExpandTool(const UnicodeString& parameters, const UnicodeString& workFolder, UnicodeString* message);

// Splits a command line into arguments the way Windows programs do: blanks separate, double
// quotes group, "" inside quotes and \" stand for a quote, backslashes are kept otherwise.
QStringList SplitCommandLine(const UnicodeString& commandLine);
