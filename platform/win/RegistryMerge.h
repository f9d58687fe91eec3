// Bringing keys from another machine: an export of the registry editor (UTF-16 as it writes
// them, or UTF-8) merged into the registry file through the store.
#pragma once

#include "RegistryFormat.h"

// Merges the keys and values of an export into the registry: keys are created, values set
// (replacing values of the same name), nothing else is touched. Deletions written in the export
// act only on what the export itself adds. The whole export is read before the merge: a damaged
// one throws ERegistryException naming `sourceName` and the line, and nothing is written. A key
// beyond the registry's limits (see RegistryFormat.h) is left out with everything below it, and
// named in *leftOut and *keysLeftOut (when given); the rest is merged. Returns the number of
// values merged.
int MergeRegistryExport(const QByteArray& bytes, const UnicodeString& sourceName, QStringList* leftOut = nullptr,
                        std::vector<TRegistryKeyLeftOut>* keysLeftOut = nullptr);

// The same for a file, read as RegistryFileRead.h reads one: a file that cannot be read throws
// ERegistryException naming it, with the system's reason (Fault System, Path the file); one
// larger than a settings file may be (MaxRegistryFileBytes) is refused before it is read (Fault
// TooLarge), and one that does not begin as an export after its first characters.
int MergeRegistryFile(const UnicodeString& path, QStringList* leftOut = nullptr,
                      std::vector<TRegistryKeyLeftOut>* keysLeftOut = nullptr);
