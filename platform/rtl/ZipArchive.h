// Writing ZIP archives (the package format of office documents) over zlib: entries in the order
// given, deflated, the archive first written beside its name and renamed over it. The program
// writes a few small parts, so there are no archives over 4 GiB (no ZIP64).
#pragma once

#include "System.h"

#include <QByteArray>
#include <QDateTime>

#include <utility>
#include <vector>

// One entry: its name inside the archive ("/" between folders) and its bytes.
using TZipEntry = std::pair<UnicodeString, QByteArray>;

// Creates or replaces the archive `fileName` with the entries, each dated `time`. Raises
// EInOutError naming the file and the system's reason when it cannot; an older file then stays.
void WriteZipArchive(const UnicodeString& fileName, const std::vector<TZipEntry>& entries, const QDateTime& time);
