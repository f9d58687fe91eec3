// The words the benchmarks print for what the check before a save found.
#pragma once

#include "model/DocFile.h"

// "unchanged", "changed", or what stands there unread, in the traces' words ("is not a regular
// file"), from what DocFileChanged answered.
inline QString DocFileChangeName(bool changed, const TFileRefusal& unread)
{
    if (unread)
        return QString::fromStdString(RefusalTrace(unread));
    return changed ? QStringLiteral("changed") : QStringLiteral("unchanged");
}
