// The postal-code table: seven-digit Japanese postal codes and the three parts of their
// address, read from "zip.csv" beside the program and searched by code.
#pragma once

#include "PtrList.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"

// One postal code and its address; ordered by the code text, compared ordinally.
struct typZipEntry {
    // The code as the file holds it: the sort and search key.
    UnicodeString Code;
    // First part of the address (the prefecture in the shipped table).
    UnicodeString Part1;
    // Second part (the city).
    UnicodeString Part2;
    // Third part (the town).
    UnicodeString Part3;

    // True when a's code sorts before b's.
    static bool Precedes(const typZipEntry& a, const typZipEntry& b) { return CompareStr(a.Code, b.Code) < 0; }
    // True when the codes are equal.
    static bool Equals(const typZipEntry& a, const typZipEntry& b) { return CompareStr(a.Code, b.Code) == 0; }
};

// The table: owns its entries; a load of a file in code order leaves it marked sorted, any other
// is sorted on the first lookup.
using typZipTable = typSortedPtrList<typZipEntry>;

// The program's table, empty until LoadZipTable runs.
extern typZipTable ZipTable;

// Name of the table file in the program's folder.
inline constexpr const char* ZipTableFileName = "zip.csv";

// Reads "zip.csv" from the program's folder into ZipTable. False when the file cannot be
// opened; the table then keeps what it held.
bool LoadZipTable();
// Starts reading the table on a thread of its own (after any read still running), so the
// first window does not wait for it. The program's lookups wait until it is done.
void StartLoadZipTable();
// Waits for a read that StartLoadZipTable began; returns at once when none runs.
void WaitForZipTable();
// Most bytes of a table file: more than three times the shipped table, which holds every code
// Japan Post gives.
inline constexpr long long MaxZipTableBytes = 16LL << 20;
// Most bytes of one line of a table file: hundreds of times the shipped table's longest.
inline constexpr size_t MaxZipLineBytes = 64 * 1024;

// Reads a table file into `table` (emptied first): code page 932 lines "code,part1,part2,part3"
// ending in LF or CR LF. A line that does not split into exactly four fields, or is longer than
// MaxZipLineBytes, is skipped. False, with the table untouched, when the file cannot be opened,
// is no regular file or is longer than MaxZipTableBytes; false too when a read fails part way,
// with the lines read before it in the table.
bool LoadZipTableFile(typZipTable& table, const UnicodeString& path);
// Finds the exact code in ZipTable. On success sets the three parts (of the first of several
// entries with that code) and returns true; otherwise returns false and leaves them alone.
bool LookupZipCode(const UnicodeString& code, UnicodeString& part1, UnicodeString& part2, UnicodeString& part3);
// The same lookup in a given table.
bool LookupZipCode(typZipTable& table, const UnicodeString& code, UnicodeString& part1, UnicodeString& part2,
                   UnicodeString& part3);
// Empties a table, freeing its entries; its storage is kept.
void ClearZipTable(typZipTable& table);

// What the postal-code commands look up for a typed code: the text trimmed, mapped to
// half-width form (full-width digits become ASCII) and stripped of everything but "0" to "9".
// The caller checks for exactly seven digits.
UnicodeString ZipCodeDigits(const UnicodeString& text);
