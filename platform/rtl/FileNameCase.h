// File names that come from Windows data, where names ignore letter case.
#pragma once

#include "SysUtils.h"

// The path as it stands when that file exists; otherwise the one file of its folder whose name
// differs from it only in letter case; an empty text when there is none or more than one.
UnicodeString FindFileIgnoringCase(const UnicodeString& path);
