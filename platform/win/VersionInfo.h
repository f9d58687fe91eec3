// The version information of a program file. The running program's comes from the build's
// four-part version (the project version and the build number); other files carry none.
#pragma once

#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

#include <QByteArray>
#include <optional>

// What a program file's version resource holds, as far as readers look at it.
struct TVersionResource {
    // The first entry of the translation table (language, code page); none when the table is
    // missing.
    std::optional<std::pair<WORD, WORD>> Translation = std::pair<WORD, WORD>{0x0411, 0x04B0};
    // The "FileVersion" string of that translation; none when missing.
    std::optional<UnicodeString> FileVersion;
};

// The build's version: four numbers joined by "." ("0.1.0.412"), the last the build number.
UnicodeString BuildFileVersion();

// The size of the file's version information, 0 when it has none.
DWORD GetFileVersionInfoSize(const UnicodeString& fileName, DWORD* handle);
// Copies the file's version information into `data` (`size` bytes at most); false when the
// file has none or the room is too small.
bool GetFileVersionInfo(const UnicodeString& fileName, DWORD handle, DWORD size, void* data);
// Finds an item of version information: "\VarFileInfo\Translation" gives the translation table
// (4 bytes per entry), "\StringFileInfo\llllcccc\Name" a NUL-terminated UTF-16 string (its
// length in characters, terminator included). False when the item is missing.
bool VerQueryValue(const void* block, const UnicodeString& subBlock, void** buffer, unsigned* length);

// Makes the running program's file carry `resource` instead of the build's version (tests);
// ResetProgramVersionResource brings the build's back, SetProgramVersionMissing none at all.
void SetProgramVersionResource(const TVersionResource& resource);
void SetProgramVersionMissing();
void ResetProgramVersionResource();
