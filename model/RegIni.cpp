/*
 * Opens the registry ini file on the key LGRegistryKey names.
 */
#include "RegIni.h"

LGRegIni::LGRegIni() : TRegistryIniFile(UnicodeString::fromUtf16(LGRegistryKey), KEY_ALL_ACCESS) {}

LGRegIni::~LGRegIni() = default;
