/*
 * Keeps the remembered texts in one list sorted by field key and text, and moves them between that
 * list and the settings section. Load and AddEntry both look for an equal entry before inserting,
 * so a text used again gets a newer stamp instead of a second entry. Save writes the list back
 * through FormatInputValue, whose field order Load relies on. GetTexts builds a second, temporary
 * list ordered by time.
 */
#include "InputHistory.h"

#include "CsvLine.h"
#include "RegIni.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Guid.h"

#include <memory>

namespace {

UnicodeString section()
{
    return UnicodeString::fromUtf16(InputHistorySection);
}

// Quotes a field; a quote inside is doubled so that the splitter gives the text back.
UnicodeString quoted(const UnicodeString& text)
{
    // The text a"b becomes "a""b"; the reserve covers the two outer quotes, and doubled inner ones
    // may grow the string.
    UnicodeString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        out += c;
        if (c == u'"')
            out += c;
    }
    out += u'"';
    return out;
}

} // namespace

UnicodeString FormatInputValue(const typInputEntry& entry)
{
    return quoted(entry.FieldKey) + u',' + quoted(entry.InputText) + u',' + quoted(entry.TimeStamp);
}

// Merges into the entries already in memory; the list is not cleared first.
bool typInputHistory::Load()
{
    auto ini = std::make_unique<LGRegIni>();
    TStringList names;
    ini->ReadSection(section(), &names);
    for (int i = 0; i < names.Count(); ++i) {
        UnicodeString value;
        try {
            value = ini->ReadString(section(), names[i], UnicodeString());
        } catch (const ERegistryException&) {
            continue;  // a number or binary value is no entry; the others still are
        }
        const std::vector<UnicodeString> fields = SplitCsvLine(value);
        if (fields.size() < 3)
            continue;
        // One entry per field and text: a settings file put together from two (a copy laid over
        // the one in use) may hold a text twice; the later use counts.
        auto entry = std::make_unique<typInputEntry>(typInputEntry{fields[0], fields[1], fields[2]});
        std::int32_t first = 0;
        std::int32_t last = 0;
        // The range search depends on the sort order, so the list is sorted before each lookup.
        EnsureSorted();
        if (FindRange(entry.get(), first, last)) {
            // Stamps have fixed width with the year first, so text order is time order. Changing
            // one in place keeps the list sorted, because its order ignores the stamp.
            if (CompareStr(entry->TimeStamp, GetItem(first)->TimeStamp) > 0)
                GetItem(first)->TimeStamp = entry->TimeStamp;
            continue;
        }
        AddSorted(entry.release());
    }
    return true;
}

bool typInputHistory::Save()
{
    auto ini = std::make_unique<LGRegIni>();
    ini->RegIniFile()->BeginUpdate();
    // Each value gets a fresh name below, so without this erase the old values would remain beside
    // the new ones.
    ini->EraseSection(section());
    for (const typInputEntry* entry : *this) {
        if (entry)
            ini->WriteString(section(), NewGUIDString(), FormatInputValue(*entry));
    }
    ini->RegIniFile()->EndUpdate();
    return true;
}

void typInputHistory::AddEntry(const UnicodeString& fieldKey, const UnicodeString& text)
{
    if (text.isEmpty())
        return;
    // In this format mm is the month and nn the minutes.
    auto entry = std::make_unique<typInputEntry>(
        typInputEntry{fieldKey, text, FormatDateTime(QStringLiteral("yyyymmddhhnnss"), Now())});
    if (GetCount() > 0) {
        EnsureSorted();
        std::int32_t first = 0;
        std::int32_t last = 0;
        if (FindRange(entry.get(), first, last)) {
            GetItem(first)->TimeStamp = entry->TimeStamp;
            return;
        }
    }
    AddSorted(entry.release());
}

void typInputHistory::DeleteEntry(const UnicodeString& fieldKey, const UnicodeString& text)
{
    if (text.isEmpty() || GetCount() == 0)
        return;
    EnsureSorted();
    // The stamp can stay empty because matching looks at key and text alone.
    const typInputEntry key{fieldKey, text, UnicodeString()};
    std::int32_t first = 0;
    std::int32_t last = 0;
    if (FindRange(&key, first, last))
        Delete(first);
}

void typInputHistory::GetTexts(const UnicodeString& fieldKey, TStrings* list)
{
    list->Clear();
    // Holds borrowed pointers for ordering; the entries still belong to the history.
    typSortedPtrList<typInputEntry, typInputEntryByTime> byTime(false);
    for (typInputEntry* entry : *this) {
        if (entry && CompareStr(entry->FieldKey, fieldKey) == 0)
            byTime.AddSorted(entry);
    }
    for (const typInputEntry* entry : byTime)
        list->Add(entry->InputText);
}
