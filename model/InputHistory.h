// The input history: texts the user entered into the customer-name and subject fields,
// offered again in a pick list, newest first. Kept in the settings store's section "INPUT".
#pragma once

#include "PtrList.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"

// Field key of the customer-name field.
inline constexpr const char16_t* InputKeyName = u"NameEdit";
// Field key of the subject field.
inline constexpr const char16_t* InputKeySubject = u"ItemEdit";
// Settings section holding the history.
inline constexpr const char16_t* InputHistorySection = u"INPUT";

// One remembered text; the history orders entries by field key, then text (ordinal).
struct typInputEntry {
    // Name of the page object the text was entered into ("NameEdit", "ItemEdit").
    UnicodeString FieldKey;
    // The text as the field held it.
    UnicodeString InputText;
    // Local time of the last use, "yyyymmddhhnnss"; compares as text in time order.
    UnicodeString TimeStamp;

    // True when a stands before b in the history.
    static bool Precedes(const typInputEntry& a, const typInputEntry& b)
    {
        const int byKey = CompareStr(a.FieldKey, b.FieldKey);
        return byKey != 0 ? byKey < 0 : CompareStr(a.InputText, b.InputText) < 0;
    }
    // True when field key and text are both equal.
    static bool Equals(const typInputEntry& a, const typInputEntry& b)
    {
        return CompareStr(a.FieldKey, b.FieldKey) == 0 && CompareStr(a.InputText, b.InputText) == 0;
    }
};

// The order of the pick list: newest time stamp first.
struct typInputEntryByTime {
    // True when a is newer than b.
    static bool Precedes(const typInputEntry& a, const typInputEntry& b)
    {
        return CompareStr(a.TimeStamp, b.TimeStamp) > 0;
    }
    // True when the stamps are equal.
    static bool Equals(const typInputEntry& a, const typInputEntry& b)
    {
        return CompareStr(a.TimeStamp, b.TimeStamp) == 0;
    }
};

// The whole history in memory: one list for every field, owning its entries.
class typInputHistory : public typSortedPtrList<typInputEntry> {
public:
    // Adds every value of section "INPUT" that holds at least three fields (key, text, stamp).
    // A value that is not text is skipped, so a foreign value never costs the rest. Always true;
    // a damaged store raises ERegistryException.
    bool Load();
    // Replaces section "INPUT" with one value per entry, each under a new GUID name, in one
    // rewrite of the store. With no entries the section is removed. Always true.
    bool Save();
    // Records a non-empty text for a field with the current time; a text already there only
    // takes the new time.
    void AddEntry(const UnicodeString& fieldKey, const UnicodeString& text);
    // Removes a field's text; nothing when it is empty or not there.
    void DeleteEntry(const UnicodeString& fieldKey, const UnicodeString& text);
    // Replaces the lines of `list` with the field's texts, newest first (equal stamps in
    // descending text order).
    void GetTexts(const UnicodeString& fieldKey, TStrings* list);
};

// The program's history, empty until Load runs.
extern typInputHistory InputHistory;

// The stored form of an entry: three quoted fields, inner quotes doubled.
UnicodeString FormatInputValue(const typInputEntry& entry);
