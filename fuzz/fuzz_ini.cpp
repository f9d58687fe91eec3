// Feeds arbitrary bytes to the ini text reader: it must never crash, and what it writes must
// read back as the same store.
#include "platform/rtl/IniFiles.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TMemIniFile ini;
    ini.SetText(DecodeTextFile(bytes));

    TStringList sections;
    ini.ReadSections(&sections);
    TStringList keys;
    for (int i = 0; i < sections.Count(); ++i) {
        ini.ReadSection(sections[i], &keys);
        for (int k = 0; k < keys.Count(); ++k) {
            (void)ini.ReadString(sections[i], keys[k], QString());
            (void)ini.ReadInteger(sections[i], keys[k], 0);
            (void)ini.ReadFloat(sections[i], keys[k], 0);
        }
    }

    // The written text is a fixed point of reading.
    const UnicodeString text = ini.Text();
    TMemIniFile again;
    again.SetText(text);
    if (again.Text() != text)
        std::abort();
    return 0;
}
