// The program's settings in the settings store: the options (section "SETTING"), the window
// rectangle and first-run flag (section "SYSTEM_SETTING"), the recent files (section "HISTRY")
// and the documents to reopen (section "REOPEN"). Each routine opens its own store for its
// reads or writes; a missing value, or an integer or flag stored as other text, reads as its
// default. A damaged store raises ERegistryException.
#pragma once

#include "FileLists.h"
#include "Options.h"

#include "platform/rtl/System.h"

#include <vector>

// The main window's rectangle in screen pixels, with the defaults of a first start.
struct typWindowRect {
    // Left edge.
    int Left = 50;
    // Top edge.
    int Top = 4;
    // Width.
    int Width = 900;
    // Height.
    int Height = 756;

    // True when every field matches.
    bool operator==(const typWindowRect&) const = default;
};

// Whether the first-run message is still to be shown; false until LoadSystemSettings.
extern bool IsFirstRun;

// Reads the options into `settings` (defaults: IsRemain, BackupFile, SetToday true,
// UseTemplate false, no template, every RateType 1 and RateAccuracy 0). No range checks.
void LoadOptionSettings(typOptionSettings& settings);
// Writes OptionSettings: the flags as "1"/"0", the template path, the ten slot integers.
void SaveOptionSettings();
// Writes `settings` as the options, so that a caller can change OptionSettings only once they
// are stored; a store that cannot be written raises ERegistryException and writes nothing.
void SaveOptionSettings(const typOptionSettings& settings);

// Start-up settings: makes the program's folder the current folder, records the program's
// path (INSTALL_EXE), sets IsFirstRun, returns the stored window rectangle in `window` and
// fills RecentFiles with exactly five slots. A store that refuses the path's write is read
// all the same; its ERegistryWriteError comes once everything is read.
void LoadSystemSettings(typWindowRect& window);
// Writes the window rectangle (the window's normal geometry, whatever its state).
void SaveWindowRect(const typWindowRect& window);
// Writes the first-run flag: true keeps the first-run message coming.
void SaveFirstRunFlag(bool isFirst);
// The rectangle to show the window in: `stored` when it is a real size and enough of it lies
// on one of `screens` to be grabbed, else the first-start default.
typWindowRect PlaceWindowRect(const typWindowRect& stored, const std::vector<typWindowRect>& screens);

// Writes the five recent-file slots; a slot past the end of the list is written empty.
void SaveRecentFiles();

// Reads the reopen state: `flag` takes the stored flag (kept as it is when none is stored, so
// a first start keeps the option's value) and `list` gains the non-empty paths in order.
void LoadReopenState(bool& flag, typReopenList& list);
// Writes the flag, the number of paths and the paths. Paths beyond the new count are left.
void SaveReopenState(bool flag, const typReopenList& list);
