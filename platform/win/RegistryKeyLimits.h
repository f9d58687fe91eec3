// The desktop registry's limits on a key (MaxRegistryKeyDepth, MaxRegistryKeyNameLength) as the
// settings store's reader and its tree apply them.
#pragma once

#include "RegistryFormat.h"

#include <optional>

// A key's path as a message names it: long ones cut short.
QString ShownRegistryPath(const QString& path);

// The key at `path` (split into `names`) as left out of a file read, when it passes a limit; its
// Line is the reader's to fill in.
std::optional<TRegistryKeyLeftOut> RegistryKeyPastLimits(const QStringList& names, const QString& path);
