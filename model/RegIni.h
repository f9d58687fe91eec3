// The program's settings store: the registry ini file bound to the program's own key.
#pragma once

#include "platform/win/Registry.h"

// Key of every setting, below HKEY_CURRENT_USER.
inline constexpr const char16_t* LGRegistryKey = u"Software\\Brindlecove\\LedgrinPro";

// Every settings routine makes one for its reads or writes and frees it before it returns;
// each operation works on the store as it is at that moment. A routine that writes several
// values brackets them in RegIniFile()->BeginUpdate() and EndUpdate(), called in line rather
// than from a destructor: EndUpdate writes the store and must be free to report that it could
// not. Should a write throw first, freeing the object ends the update. An update whose writes
// the store refuses is read all the same and refused at its EndUpdate, so a routine that writes
// before it reads brackets both in one update: the refusal then stops none of its reads.
class LGRegIni : public TRegistryIniFile {
public:
    // Opens the program's key with full access, creating it when missing; reports nothing.
    LGRegIni();
    ~LGRegIni() override;
};
