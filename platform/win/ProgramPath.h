// Where the running program lies: the path of its executable file and the folder beside it,
// where the files shipped with the program (the postal-code table) are found.
#pragma once

#include "platform/rtl/System.h"

// Absolute path of the running program file; the override when one is set.
UnicodeString GetProgramFileName();
// Folder of the running program file, with a trailing "/".
UnicodeString GetProgramFolder();
// Makes GetProgramFileName answer `path` (tests place files "beside the program" this way);
// an empty path brings back the real one.
void SetProgramFileNameOverride(const UnicodeString& path);
