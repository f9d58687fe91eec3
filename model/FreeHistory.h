// The free edition's history: the documents its user made, kept as one registry subkey per
// entry. Reading it into entries, the amount and file-name rules of the import, and an entry's
// data in a document. The history is only read, never written.
#pragma once

#include "Document.h"
#include "NullTypes.h"

#include "platform/rtl/System.h"

#include <array>
#include <vector>

class TRegistryTree;

// The history below HKEY_CURRENT_USER.
inline constexpr const char16_t* FreeHistoryKey = u"Software\\Brindlecove\\LedgrinFree\\history";
// The subkey of the history that the free edition keeps for another product of the maker; it
// holds no document and gives no file.
UnicodeString FreeHistoryReservedSubkey();
// Replaces that name (a packager's setting; tests set their own).
void SetFreeHistoryReservedSubkey(const UnicodeString& name);

// Item rows in a history entry, and fields used of each row.
constexpr int FreeHistoryRowCount = 14;
constexpr int FreeHistoryRowFields = 5;
// The longest row value read; the rest of a longer one is ignored.
constexpr int FreeHistoryRowLength = 1023;

// One entry as the free edition stored it.
struct typFreeHistEntry {
    // The subkey's name.
    UnicodeString KeyName;
    // Date; 2008-01-01 where a part is missing or no integer.
    std::int32_t Year = 2008;
    std::int32_t Month = 1;
    std::int32_t Day = 1;
    UnicodeString CustomerName;
    UnicodeString Subject;
    UnicodeString Number;
    // The amount texts as stored: billed amount, subtotal, tax, total.
    UnicodeString Money;
    UnicodeString Subtotal;
    UnicodeString Tax;
    UnicodeString Total;
    // Rows 1 to 14: item, item name, quantity, unit price, amount (missing fields empty).
    std::array<std::array<UnicodeString, FreeHistoryRowFields>, FreeHistoryRowCount> Rows;
};

// The entries of the history in the registry's order, the reserved subkey left out. A missing
// key gives none; a value that is not text reads as missing (empty).
std::vector<typFreeHistEntry> ReadFreeHistory(const TRegistryTree& registry);

// An amount of the free edition: full-width characters made half-width, currency marks, commas
// and blanks dropped, then read as a number (sign, digits, one point). No value for a text
// without a digit, and for what the document model cannot hold as an amount.
typNullAmount ReadFreeAmount(const UnicodeString& text);

// The entry's file name without folder and extension: "yyyymmdd-customer-subject", with "/",
// "\", control characters and : * ? " < > | replaced by "_".
UnicodeString FreeHistFileName(const typFreeHistEntry& entry);

// A path in `folder` for `baseName` + ".lgd" that names no existing file: "-2", "-3" ... go
// before the extension; the name is cut at a character boundary so that it fits the file
// system's limit of a name (255 bytes in UTF-8).
UnicodeString UniqueDocPath(const UnicodeString& folder, const UnicodeString& baseName);

// Puts the entry into every kind of the document: date, number, customer, subject, the four
// amounts and 14 rows (no unit); the rest of the kinds' data stays.
void FillDocumentFromEntry(typDocument& document, const typFreeHistEntry& entry);
