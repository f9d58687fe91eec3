// The settings store over the registry: how each operation reads and writes typed values.
#include "model/RegIni.h"

#include "tests/common/RegistryTestSupport.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

using testsupport::ScopedRegistryFile;

// Ends right after the key line, so value lines appended to it belong to section TEST.
const QByteArray Top = "Windows Registry Editor Version 5.00\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\TEST]\n";

struct ReadCase {
    const char* what;
    QByteArray stored;  // value lines of section TEST ("" for none)
    // Wraps one typed read and turns its result into text, so integers, flags and strings can
    // share a single parameterised test.
    std::function<QString(LGRegIni&)> read;
    QString expected;
};

// GoogleTest finds this function by its name and argument type. Without it a failing case would be
// printed as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.what;
}

class RegIniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RegIniRead, GivesTheStoredValueOrTheDefault)
{
    // Must be declared before the LGRegIni, so that the test's own file is in place when the store
    // is opened and outlives it.
    ScopedRegistryFile file;
    const ReadCase& c = GetParam();
    if (!c.stored.isEmpty())
        file.seed(Top + c.stored + "\n");
    LGRegIni ini;
    EXPECT_EQ(c.read(ini), c.expected) << c.what;
}

// Builds a reader that runs later, inside the test. Capturing by value is enough, because the
// pointers refer to string literals that live as long as the program.
auto integer(const char* ident, int def)
{
    return [=](LGRegIni& ini) { return QString::number(ini.ReadInteger("TEST", ident, def)); };
}

// The cases with a readable value pass the opposite as default, so the expected answer cannot come
// from the fallback.
auto boolean(const char* ident, bool def)
{
    return [=](LGRegIni& ini) { return QString(ini.ReadBool("TEST", ident, def) ? "true" : "false"); };
}

auto text(const char* section, const char* ident, const char* def)
{
    return [=](LGRegIni& ini) { return ini.ReadString(section, ident, def); };
}

// Some values need decoding: fffffffe is -2 in two's complement, and 99999999999 does not fit 32
// bits, so the default applies. The hex lines hold UTF-16 text, low byte first: 25,00,41,00,25,00
// is "%A%", and in the hex(1) case the text stops at the first NUL, before the "B".
INSTANTIATE_TEST_SUITE_P(
    Cases, RegIniRead,
    ::testing::Values(
        ReadCase{"dword", "\"N\"=dword:0000000c", integer("N", -1), "12"},
        ReadCase{"negative dword", "\"N\"=dword:fffffffe", integer("N", -1), "-2"},
        ReadCase{"decimal text", "\"N\"=\"7\"", integer("N", -1), "7"},
        ReadCase{"text with blanks and sign", "\"N\"=\"  -42\"", integer("N", -1), "-42"},
        ReadCase{"dollar hex text", "\"N\"=\"$1F\"", integer("N", -1), "31"},
        ReadCase{"0x hex text", "\"N\"=\"0x10\"", integer("N", -1), "16"},
        ReadCase{"no integer", "\"N\"=\"x\"", integer("N", -1), "-1"},
        ReadCase{"empty text", "\"N\"=\"\"", integer("N", -1), "-1"},
        ReadCase{"too large", "\"N\"=\"99999999999\"", integer("N", -1), "-1"},
        ReadCase{"missing value", "\"Other\"=\"1\"", integer("N", 5), "5"},
        ReadCase{"missing section", "", integer("N", 5), "5"},
        ReadCase{"name in other case", "\"n\"=dword:00000003", integer("N", -1), "3"},
        ReadCase{"bool text 1", "\"B\"=\"1\"", boolean("B", false), "true"},
        ReadCase{"bool text 2", "\"B\"=\"2\"", boolean("B", false), "true"},
        ReadCase{"bool text 0", "\"B\"=\"0\"", boolean("B", true), "false"},
        ReadCase{"bool dword 1", "\"B\"=dword:00000001", boolean("B", false), "true"},
        ReadCase{"bool not a number", "\"B\"=\"yes\"", boolean("B", true), "true"},
        ReadCase{"bool missing", "", boolean("B", true), "true"},
        ReadCase{"text", "\"S\"=\"株式会社 \\\"テスト\\\"\"", text("TEST", "S", "d"), QString::fromUtf16(u"株式会社 \"テスト\"")},
        ReadCase{"empty text is not the default", "\"S\"=\"\"", text("TEST", "S", "d"), ""},
        ReadCase{"expand text unexpanded", "\"S\"=hex(2):25,00,41,00,25,00,00,00", text("TEST", "S", "d"), "%A%"},
        ReadCase{"text up to its NUL", "\"S\"=hex(1):41,00,00,00,42,00,00,00", text("TEST", "S", "d"), "A"},
        ReadCase{"missing text", "", text("TEST", "S", "d"), "d"},
        ReadCase{"section in other case", "\"S\"=\"v\"", text("test", "s", "d"), "v"}));

// A missing or unparsable value gives the default, but one of an unsuitable type raises an
// exception. E holds the text "1" as an expandable string, which ReadString would accept and
// ReadInteger refuses.
TEST(RegIni, ValuesOfTheWrongTypeRaise)
{
    ScopedRegistryFile file;
    file.seed(Top + "\"D\"=dword:00000001\n\"H\"=hex:01\n\"E\"=hex(2):31,00,00,00\n");
    LGRegIni ini;
    EXPECT_THROW(ini.ReadString("TEST", "D", ""), ERegistryException);
    EXPECT_THROW(ini.ReadString("TEST", "H", ""), ERegistryException);
    EXPECT_THROW(ini.ReadInteger("TEST", "H", 0), ERegistryException);
    EXPECT_THROW(ini.ReadInteger("TEST", "E", 0), ERegistryException);  // only REG_SZ is parsed
    EXPECT_THROW(ini.ReadBool("TEST", "H", false), ERegistryException);
}

TEST(RegIni, WritesKeepTheirTypes)
{
    ScopedRegistryFile file;
    // WriteInteger adapts to what is there: an existing text value stays text and becomes "12",
    // while a number or a new value is stored as a dword. The two seeded values exist to show
    // both.
    file.seed(Top + "\"AsText\"=\"old\"\n\"AsNumber\"=dword:00000001\n");
    {
        LGRegIni ini;
        ini.WriteInteger("TEST", "AsText", 12);
        ini.WriteInteger("TEST", "AsNumber", 12);
        ini.WriteInteger("TEST", "New", 12);
        ini.WriteInteger("TEST", "Negative", -3);
        ini.WriteBool("TEST", "Flag", true);
        ini.WriteBool("TEST", "Off", false);
        ini.WriteString("NEWSECTION", "S", QString::fromUtf16(u"二行\r\n目"));
    }
    // Existing values keep their place and new ones follow in the order written. Flags are stored
    // as text, -3 as fffffffd, and a line break inside a text as escaped characters, so that it
    // stays on one line of the file.
    EXPECT_EQ(file.text(), QString::fromUtf8(Top) +
                               "\"AsText\"=\"12\"\n\"AsNumber\"=dword:0000000c\n\"New\"=dword:0000000c\n"
                               "\"Negative\"=dword:fffffffd\n\"Flag\"=\"1\"\n\"Off\"=\"0\"\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\NEWSECTION]\n"
                               "\"S\"=\"二行\\r\\n目\"\n\n");
    LGRegIni ini;
    EXPECT_EQ(ini.ReadString("TEST", "Flag", ""), "1");
    EXPECT_EQ(ini.ReadString("TEST", "Off", ""), "0");
    EXPECT_EQ(ini.ReadInteger("TEST", "Negative", 0), -3);
    EXPECT_EQ(ini.ReadString("NEWSECTION", "S", ""), QString::fromUtf16(u"二行\r\n目"));
}

// Opening the store creates the program's own key, and nothing more: reading from a missing
// section, listing it or asking whether it exists must not create it.
TEST(RegIni, FreshStoreCreatesTheKeyAndReadsCreateNothing)
{
    ScopedRegistryFile file;
    {
        LGRegIni ini;
        EXPECT_EQ(ini.ReadString("SETTING", "X", "d"), "d");
        EXPECT_EQ(ini.ReadInteger("SETTING", "X", 4), 4);
        TStringList list;
        ini.ReadSectionValues("SETTING", &list);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_FALSE(ini.SectionExists("SETTING"));
    }
    EXPECT_EQ(file.text(), "Windows Registry Editor Version 5.00\n\n"
                           "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro]\n\n");
}

// The stored values are merged into the list by name. B is replaced where it stands, the empty C
// removes its line, A is appended at the end, and the unrelated "keep" line stays.
TEST(RegIni, ReadSectionValuesAddsAndReplacesWithoutClearing)
{
    ScopedRegistryFile file;
    file.seed(Top + "\"A\"=\"x\"\n\"B\"=\"y, z\"\n\"C\"=\"\"\n\"{0F1E2D3C-0000-0000-0000-000000000000}\"=\"\\\"NameEdit\\\",\\\"t\\\"\"\n");
    LGRegIni ini;
    TStringList list;
    list.Add("keep=1");
    list.Add("B=old");
    list.Add("C=gone");
    ini.ReadSectionValues("TEST", &list);
    EXPECT_EQ(list.Text(), "keep=1\r\nB=y, z\r\nA=x\r\n{0F1E2D3C-0000-0000-0000-000000000000}=\"NameEdit\",\"t\"\r\n");
    TStringList untouched;
    untouched.Add("keep=1");
    ini.ReadSectionValues("MISSING", &untouched);
    EXPECT_EQ(untouched.Text(), "keep=1\r\n");
}

// The section is found regardless of case and goes together with its subkey SUB, while the
// neighbouring key KEEP stays.
TEST(RegIni, EraseSectionIsRecursiveAndQuietWhenMissing)
{
    ScopedRegistryFile file;
    file.seed(Top + "\"A\"=\"x\"\n\n[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\TEST\\SUB]\n\"B\"=\"y\"\n\n"
                    "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\KEEP]\n\"C\"=\"z\"\n\n");
    LGRegIni ini;
    ini.EraseSection("test");
    // Kept for comparison: erasing the section a second time must neither raise an exception nor
    // change the file.
    const QByteArray after = file.contents();
    EXPECT_EQ(QString::fromUtf8(after), "Windows Registry Editor Version 5.00\n\n"
                                        "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\KEEP]\n\"C\"=\"z\"\n\n");
    ini.EraseSection("TEST");
    EXPECT_EQ(file.contents(), after);
    TStringList list;
    ini.ReadSectionValues("TEST", &list);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
