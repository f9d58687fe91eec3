#include "report/export/text/QRPositions.h"

#include <algorithm>
#include <cmath>

void TQRPositions::Add(Extended Position)
{
    if (!Updating)
        return;
    // Rounded to the nearest tenth of a millimetre, halves to even.
    const long long key = std::llrint(Position);
    if (!rounded_.insert(key).second)
        return;
    auto entry = std::make_unique<TQRPositionEntry>();
    entry->ExactPosition = Position;
    byPosition_.emplace(Position, static_cast<int>(List.size()));
    List.push_back(std::move(entry));
}

void TQRPositions::EndUpdate()
{
    Updating = false;
    // Ascending position; on equal positions the earlier entry first (the multimap keeps
    // insertion order among equal keys).
    int number = 0;
    for (const auto& [position, index] : byPosition_) {
        TQRPositionEntry* entry = List[static_cast<size_t>(index)].get();
        if (entry->Stored || !(position > 0 && position < 9999999))
            continue;
        entry->NewPosition = ++number;
        entry->Stored = true;
    }
}

int TQRPositions::NewPosition(Extended Position) const
{
    int first = -1;
    const auto end = byPosition_.upper_bound(Position + FPositionLatitude + 1);
    for (auto it = byPosition_.lower_bound(Position - FPositionLatitude - 1); it != end; ++it) {
        if (std::fabs(it->first - Position) <= FPositionLatitude && (first < 0 || it->second < first))
            first = it->second;
    }
    return first < 0 ? 0 : List[static_cast<size_t>(first)]->NewPosition;
}
