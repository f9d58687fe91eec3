// A registry file read from disk as a settings file or an export: refused by its size before a
// byte of it is read, by its first characters before the rest, and parsed chunk by chunk as it
// is read, so that no file of any size is read whole and memory follows what it holds.
#pragma once

#include "RegistryFormat.h"

// Reads the registry file open as `fd` from its start, naming it `sourceName` in its errors.
// Throws ERegistryException: TooLarge (Path `sourceName`) when it holds more than
// MaxRegistryFileBytes, known from its size before anything is read, or, for a file that grows
// while it is read, a byte past the bound; Damaged as ParseRegistryText does; System with the
// system's reason when a read fails. Leaves out and names keys beyond the limits as
// ParseRegistryText does.
TRegistryTree ReadRegistryFile(int fd, const UnicodeString& sourceName, QStringList* leftOut = nullptr,
                               std::vector<TRegistryKeyLeftOut>* keysLeftOut = nullptr);

// Throws the error of a registry file that cannot be read: Fault System, Path `sourceName`, and
// the system's reason for `error`.
[[noreturn]] void ThrowRegistryFileUnread(const UnicodeString& sourceName, int error);
