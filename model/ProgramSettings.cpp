/*
 * Moves settings between the registry store and the program's memory, in load and save pairs that
 * share their section and key names. Options and the reopen state go through the caller's
 * arguments, while the first-run flag and the recent files land in the globals IsFirstRun and
 * RecentFiles. LoadSystemSettings has to run before SaveRecentFiles, because a list that is still
 * empty would be saved as blanks over the stored paths. PlaceWindowRect touches no store and only
 * judges a rectangle against the screens it is given.
 */
#include "ProgramSettings.h"

#include "Globals.h"
#include "RegIni.h"

#include "platform/rtl/SysUtils.h"
#include "platform/win/ProgramPath.h"

#include <QDir>

#include <algorithm>
#include <memory>

namespace {

// The section and key spellings are the storage format: change one, and values already stored
// under it read as defaults.
const UnicodeString SystemSection = QStringLiteral("SYSTEM_SETTING");
const UnicodeString HistorySection = QStringLiteral("HISTRY");
const UnicodeString OptionSection = QStringLiteral("SETTING");
const UnicodeString ReopenSection = QStringLiteral("REOPEN");

UnicodeString historyKey(int n)
{
    return SPrintf("HISTRY_%02d", n);
}

UnicodeString reopenKey(int n)
{
    // LoadReopenState looks for this prefix with its own literal, so the two must change together.
    // Two digits are a minimum: 7 gives "PURL_07", 100 gives "PURL_100".
    return SPrintf("PURL_%02d", n);
}

UnicodeString rateTypeKey(int slot)
{
    return SPrintf("RATETYP%02d", slot);
}

UnicodeString rateAccuracyKey(int slot)
{
    return SPrintf("RATEACCURACY%02d", slot);
}

} // namespace

void LoadOptionSettings(typOptionSettings& settings)
{
    auto ini = std::make_unique<LGRegIni>();
    settings.IsRemain = ini->ReadBool(OptionSection, QStringLiteral("IS_REMAIN"), true);
    settings.BackupFile = ini->ReadBool(OptionSection, QStringLiteral("BACKUPFILE"), true);
    settings.UseTemplate = ini->ReadBool(OptionSection, QStringLiteral("USE_TEMPLATE"), false);
    settings.TemplateFile = ini->ReadString(OptionSection, QStringLiteral("TEMPLATE_FILE"), UnicodeString());
    settings.SetToday = ini->ReadBool(OptionSection, QStringLiteral("SET_TODAY"), true);
    // Keys count from 1 and the arrays from 0, so RATETYP01 belongs to RateType[0] and RATETYP05
    // to RateType[4].
    for (int slot = 1; slot <= RoundingSlotCount; ++slot) {
        settings.RateType[slot - 1] = ini->ReadInteger(OptionSection, rateTypeKey(slot), 1);
        settings.RateAccuracy[slot - 1] = ini->ReadInteger(OptionSection, rateAccuracyKey(slot), 0);
    }
}

void SaveOptionSettings()
{
    SaveOptionSettings(OptionSettings);
}

void SaveOptionSettings(const typOptionSettings& o)
{
    auto ini = std::make_unique<LGRegIni>();
    ini->RegIniFile()->BeginUpdate();
    ini->WriteBool(OptionSection, QStringLiteral("IS_REMAIN"), o.IsRemain);
    ini->WriteBool(OptionSection, QStringLiteral("BACKUPFILE"), o.BackupFile);
    ini->WriteBool(OptionSection, QStringLiteral("USE_TEMPLATE"), o.UseTemplate);
    ini->WriteString(OptionSection, QStringLiteral("TEMPLATE_FILE"), o.TemplateFile);
    ini->WriteBool(OptionSection, QStringLiteral("SET_TODAY"), o.SetToday);
    for (int slot = 1; slot <= RoundingSlotCount; ++slot) {
        ini->WriteInteger(OptionSection, rateTypeKey(slot), o.RateType[slot - 1]);
        ini->WriteInteger(OptionSection, rateAccuracyKey(slot), o.RateAccuracy[slot - 1]);
    }
    ini->RegIniFile()->EndUpdate();
}

void LoadSystemSettings(typWindowRect& window)
{
    const UnicodeString program = GetProgramFileName();
    if (!program.isEmpty())
        QDir::setCurrent(ExtractFilePath(program));
    auto ini = std::make_unique<LGRegIni>();
    // The path's write comes first but must stop no read: a store the user may not write (an
    // administrator's copy) refuses it at the update's end, once everything below is read.
    ini->RegIniFile()->BeginUpdate();
    ini->WriteString(SystemSection, QStringLiteral("INSTALL_EXE"), program);
    IsFirstRun = ini->ReadBool(SystemSection, QStringLiteral("IS_FIRST"), true);
    // Each field falls back by itself: with only WINDOW_WIDTH stored as 1200, the result is left
    // 50, top 4, width 1200, height 756.
    const typWindowRect defaults;
    window.Top = ini->ReadInteger(SystemSection, QStringLiteral("WINDOW_TOP"), defaults.Top);
    window.Left = ini->ReadInteger(SystemSection, QStringLiteral("WINDOW_LEFT"), defaults.Left);
    window.Width = ini->ReadInteger(SystemSection, QStringLiteral("WINDOW_WIDTH"), defaults.Width);
    window.Height = ini->ReadInteger(SystemSection, QStringLiteral("WINDOW_HEIGHT"), defaults.Height);
    // Emptying first keeps a second load from appending another set. Empty paths are added too, so
    // that index n - 1 always matches key n when the list is saved.
    RecentFiles.Clear();
    for (int n = 1; n <= RecentFileCount; ++n)
        RecentFiles.Add(new UnicodeString(ini->ReadString(HistorySection, historyKey(n), UnicodeString())));
    // When this throws, the caller still has the values, since they went out through the reference
    // and the globals.
    ini->RegIniFile()->EndUpdate();
}

void SaveWindowRect(const typWindowRect& window)
{
    auto ini = std::make_unique<LGRegIni>();
    ini->RegIniFile()->BeginUpdate();
    ini->WriteInteger(SystemSection, QStringLiteral("WINDOW_TOP"), window.Top);
    ini->WriteInteger(SystemSection, QStringLiteral("WINDOW_LEFT"), window.Left);
    ini->WriteInteger(SystemSection, QStringLiteral("WINDOW_WIDTH"), window.Width);
    ini->WriteInteger(SystemSection, QStringLiteral("WINDOW_HEIGHT"), window.Height);
    ini->RegIniFile()->EndUpdate();
}

void SaveFirstRunFlag(bool isFirst)
{
    auto ini = std::make_unique<LGRegIni>();
    // A single value needs no update bracket.
    ini->WriteBool(SystemSection, QStringLiteral("IS_FIRST"), isFirst);
}

typWindowRect PlaceWindowRect(const typWindowRect& stored, const std::vector<typWindowRect>& screens)
{
    if (stored.Width <= 0 || stored.Height <= 0)
        return typWindowRect();
    // With no screens to compare against, the stored position is kept unjudged.
    if (screens.empty())
        return stored;
    // Enough of the window, its top edge included, must lie on one screen for the user to
    // reach its title bar.
    const long long wantWidth = std::min(stored.Width, 100);
    // The window's own size caps the demand, so one only 80 pixels wide must show all 80.
    const long long wantHeight = std::min(stored.Height, 30);
    for (const typWindowRect& s : screens) {
        // The overlap is computed in 64 bits because a stored edge plus a size may exceed an int.
        // On a screen spanning 0 to 1920, a 900-wide window at left 1820 shows 100 pixels and
        // passes; at 1850 it shows 70 and fails.
        const long long left = std::max<long long>(stored.Left, s.Left);
        const long long right = std::min<long long>(static_cast<long long>(stored.Left) + stored.Width,
                                                    static_cast<long long>(s.Left) + s.Width);
        const long long top = std::max<long long>(stored.Top, s.Top);
        const long long bottom = std::min<long long>(static_cast<long long>(stored.Top) + stored.Height,
                                                     static_cast<long long>(s.Top) + s.Height);
        // Overlap alone would accept a window at top -10, whose upper edge is out of reach.
        const bool topOnScreen = stored.Top >= s.Top && stored.Top < static_cast<long long>(s.Top) + s.Height;
        if (topOnScreen && right - left >= wantWidth && bottom - top >= wantHeight)
            return stored;
    }
    return typWindowRect();
}

void SaveRecentFiles()
{
    auto ini = std::make_unique<LGRegIni>();
    ini->RegIniFile()->BeginUpdate();
    for (int n = 1; n <= RecentFileCount; ++n) {
        const UnicodeString* path = RecentFiles.GetItem(n - 1);
        // Writing the empty text clears a path stored earlier under this key.
        ini->WriteString(HistorySection, historyKey(n), path ? *path : UnicodeString());
    }
    ini->RegIniFile()->EndUpdate();
}

void LoadReopenState(bool& flag, typReopenList& list)
{
    auto ini = std::make_unique<LGRegIni>();
    flag = ini->ReadBool(ReopenSection, QStringLiteral("REOPEN"), flag);
    const int count = ini->ReadInteger(ReopenSection, QStringLiteral("FILENUM"), 0);
    // Keys past the highest stored PURL number read empty; not asking for them keeps a damaged
    // count from costing billions of reads.
    TStringList names;
    ini->ReadSection(ReopenSection, &names);
    int highest = 0;
    for (int i = 0; i < names.Count(); ++i) {
        const UnicodeString name = names[i];
        // The length test demands something after the prefix, and a suffix that is no number
        // counts as 0, so neither raises the highest number.
        if (name.size() > 5 && name.left(5).compare(QStringLiteral("PURL_"), Qt::CaseInsensitive) == 0)
            highest = std::max(highest, StrToIntDef(name.mid(5), 0));
    }
    // The smaller bound wins: a count of 2000000000 with keys up to PURL_03 stops at 3, while a
    // count of 2 ignores a leftover PURL_05.
    for (int i = 1; i <= std::min(count, highest); ++i) {
        const UnicodeString path = ini->ReadString(ReopenSection, reopenKey(i), UnicodeString());
        if (!path.isEmpty())
            list.Add(new typReopenEntry{path});
    }
}

void SaveReopenState(bool flag, const typReopenList& list)
{
    auto ini = std::make_unique<LGRegIni>();
    ini->RegIniFile()->BeginUpdate();
    ini->WriteBool(ReopenSection, QStringLiteral("REOPEN"), flag);
    // The count includes null entries, which are written as empty paths to keep the numbering
    // aligned and are skipped on loading.
    ini->WriteInteger(ReopenSection, QStringLiteral("FILENUM"), list.GetCount());
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        const typReopenEntry* entry = list.GetItem(i);
        ini->WriteString(ReopenSection, reopenKey(i + 1), entry ? entry->Path : UnicodeString());
    }
    ini->RegIniFile()->EndUpdate();
}
