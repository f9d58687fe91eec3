// Globally unique identifiers and their registry text form.
#pragma once

#include "System.h"
#include "WinTypes.h"

// A 128-bit identifier laid out as the system lays it out.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

// Makes a new random identifier (version 4).
GUID CreateGUID();
// The registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", 38 characters, upper case.
UnicodeString GUIDToString(const GUID& guid);
// A new identifier in registry form.
UnicodeString NewGUIDString();
