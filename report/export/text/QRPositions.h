// Numbers distinct positions on a page from 1 upwards, left to right or top to bottom, so that
// texts at about the same place share a column or a line.
#pragma once

#include "platform/rtl/System.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

// One distinct position.
class TQRPositionEntry : public TObject {
public:
    Extended ExactPosition = 0;  // the first position that made the entry
    int NewPosition = 0;         // its number; 0 until numbered, and for positions at or below 0
    bool Stored = false;         // numbered already
};

class TQRPositions : public TObject {
public:
    // Starts collecting positions.
    void BeginUpdate() { Updating = true; }
    // Stops collecting and numbers the entries above 0 in ascending order of position.
    void EndUpdate();
    // Adds a position unless an entry rounds to the same tenth; ignored unless collecting.
    void Add(Extended Position);
    // The number of the first entry (in order of creation) at most the latitude away; 0 for none.
    int NewPosition(Extended Position) const;

    // The entries in order of creation (owned).
    std::vector<std::unique_ptr<TQRPositionEntry>> List;
    // Positions are collected only while set.
    bool Updating = false;
    // How far apart two positions may be and still read as one.
    Extended FPositionLatitude = 4.0;

private:
    // Rounded positions already entered, and each entry's index by its exact position, so that a
    // page of many thousand lines is numbered without comparing every pair.
    std::set<long long> rounded_;
    std::multimap<Extended, int> byPosition_;
};
