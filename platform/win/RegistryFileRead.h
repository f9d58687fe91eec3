// A registry file read from disk as a settings file or an export: refused by its size before a
// byte of it is read, by its first characters before the rest, and parsed chunk by chunk as it
// is read (TBoundedFile, platform/rtl), so that no file of any size is read whole and memory
// follows what it holds.
#pragma once

#include "RegistryFormat.h"

// Reads the registry file open as `fd` from its start, naming it `sourceName` in its errors.
// Throws ERegistryException: TooLong (Path `sourceName`) when it holds more than
// MaxRegistryFileBytes, known from its size before anything is read, or, for a file that grows
// while it is read, a byte past the bound; NotOfKind or Damaged as ParseRegistryText does; the
// system's error when a read fails. Leaves out and names keys beyond the limits as
// ParseRegistryText does.
TRegistryTree ReadRegistryFile(int fd, const UnicodeString& sourceName, QStringList* leftOut = nullptr,
                               std::vector<TRegistryKeyLeftOut>* keysLeftOut = nullptr);

// Throws the error of a registry file that cannot be read: its refusal (a system's error, or a
// file that is none) with Path `sourceName`.
[[noreturn]] void ThrowRegistryFileUnread(const UnicodeString& sourceName, const TFileRefusal& refusal);
