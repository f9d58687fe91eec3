// The registry's text form: every value type written and read back, the escapes, Japanese
// text, files written by hand or by the system's own editor, and damaged files.
#include "platform/win/RegistryFormat.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Pins down how a registry tree becomes export text and how such text is read back or refused.
// Values are kept as a type plus raw bytes, so the tests build those bytes directly and compare
// whole trees or single values after parsing. The parser takes either a complete byte array or a
// source function that it calls repeatedly for more, and both ways must give the same tree.
// Refusals arrive as ERegistryException, whose message carries the name passed in with the text.
// This key path is shared by the tests that build a tree or look up a single list.
const QStringList Key{"HKEY_CURRENT_USER", "Software", "Test"};

// Gives the stored form of a text value: UTF-16 code units, low byte first, with a closing zero
// unit. "%TEMP%\x" has 8 characters and so becomes 18 bytes.
QByteArray u16(const char16_t* s)
{
    return RegistryTextData(UnicodeString::fromUtf16(s));
}

TEST(RegistryFormat, EveryValueTypeRoundTrips)
{
    TRegistryTree tree;
    TRegKeyNode& key = tree.CreateKey(Key);
    key.SetValue("", REG_SZ, u16(u"既定の値"));
    key.SetValue("Escapes", REG_SZ, u16(u"C:\\dir\\\"quoted\"\r\nnext line"));
    key.SetValue("名前", REG_SZ, u16(u"株式会社テスト ①～"));
    key.SetValue("Empty", REG_SZ, u16(u""));
    key.SetValue("Expand", REG_EXPAND_SZ, u16(u"%TEMP%\\x"));
    // A dword is stored low byte first but written as a number, so the bytes 0c 00 00 00 must come
    // out as dword:0000000c.
    key.SetValue("Dword", REG_DWORD, QByteArray::fromHex("0c000000"));
    key.SetValue("Negative", REG_DWORD, QByteArray::fromHex("ffffffff"));
    key.SetValue("Binary", REG_BINARY, QByteArray(100, '\xAB'));
    key.SetValue("NoBytes", REG_BINARY, QByteArray());
    key.SetValue("Qword", REG_QWORD, QByteArray::fromHex("0102030405060708"));
    // Nine bytes: "A", a zero unit, "B", another zero unit and one odd byte. Quoted text could not
    // carry the inner zero or the odd byte, so the value has to be written as hex(1), which keeps
    // its text type and its exact bytes.
    key.SetValue("InnerNul", REG_SZ, QByteArray::fromHex("410000004200000000"));
    // The unit 0xD800 is half of a surrogate pair, followed here by "A". UTF-8 has no form for it
    // alone, so this value too must be written as hex(1) to survive.
    key.SetValue("LoneSurrogate", REG_SZ, QByteArray::fromHex("00d841000000"));
    // A key without values or subkeys still needs its own header line, or it would be lost on
    // reading back.
    tree.CreateKey(Key + QStringList{"Empty subkey"});

    const QByteArray text = FormatRegistryText(tree);
    const QString s = QString::fromUtf8(text);
    EXPECT_TRUE(s.startsWith("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Test]\n")) << s.toStdString();
    EXPECT_TRUE(s.contains("@=\"既定の値\"\n"));
    EXPECT_TRUE(s.contains(R"("Escapes"="C:\\dir\\\"quoted\"\r\nnext line")"));
    EXPECT_TRUE(s.contains("\"名前\"=\"株式会社テスト ①～\"\n"));
    EXPECT_TRUE(s.contains("\"Empty\"=\"\"\n"));
    EXPECT_TRUE(s.contains("\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,78,00,00,00\n"));
    EXPECT_TRUE(s.contains("\"Dword\"=dword:0000000c\n"));
    EXPECT_TRUE(s.contains("\"Negative\"=dword:ffffffff\n"));
    EXPECT_TRUE(s.contains("\"NoBytes\"=hex:\n"));
    EXPECT_TRUE(s.contains("\"Qword\"=hex(b):01,02,03,04,05,06,07,08\n"));
    EXPECT_TRUE(s.contains("\"InnerNul\"=hex(1):41,00,00,00,42,00,00,00,00\n"));
    EXPECT_TRUE(s.contains("[HKEY_CURRENT_USER\\Software\\Test\\Empty subkey]\n"));
    EXPECT_TRUE(s.contains("\"LoneSurrogate\"=hex(1):00,d8,41,00,00,00\n"));
    // Long hex lists wrap with a trailing backslash and stay within 80 columns.
    for (const QString& line : s.split('\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
    // 100 bytes take about 300 characters, so this list has to wrap. A wrapped line ends in a
    // comma and a backslash, and the next starts with two spaces.
    EXPECT_TRUE(s.contains(",\\\n  ab,"));

    // The checks above look at fragments; this one compares the whole tree, so a lost value, a
    // changed type or a single wrong byte fails it.
    EXPECT_EQ(ParseRegistryText(text, "round trip"), tree);
}

TEST(RegistryFormat, ReadsHandWrittenFileWithContinuationsAndCrLf)
{
    const TRegistryTree tree = ParseRegistryText(testsupport::readFile(testsupport::fixturePath("registry/handwritten.reg")), "fixture");
    // Key lookup ignores case, while the node found keeps its own spelling, as the check on Name
    // shows. Value names are looked up without regard to case as well.
    const TRegKeyNode* setting = tree.FindKey(SplitRegistryPath("hkey_current_user\\SOFTWARE\\brindlecove\\LedgrinPro\\setting"));
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->Name, "SETTING");
    ASSERT_NE(setting->FindValue("is_remain"), nullptr);
    EXPECT_EQ(RegistryDataText(setting->FindValue("IS_REMAIN")->Data), "1");
    EXPECT_EQ(setting->FindValue("RATETYP01")->Type, REG_DWORD);
    EXPECT_EQ(setting->FindValue("RATETYP01")->Data, QByteArray::fromHex("02000000"));

    const TRegKeyNode* other = tree.FindKey(SplitRegistryPath("HKEY_CURRENT_USER\\Software\\Other Vendor\\Free Edition"));
    ASSERT_NE(other, nullptr);
    // The empty name stands for a key's default value, the one written as @ in the text.
    EXPECT_EQ(RegistryDataText(other->FindValue("")->Data), QString::fromUtf16(u"既定"));
    EXPECT_EQ(other->FindValue("Path")->Type, REG_EXPAND_SZ);
    EXPECT_EQ(RegistryDataText(other->FindValue("Path")->Data), QString::fromUtf16(u"%HOME%\\\u8AE8"));
    EXPECT_EQ(other->FindValue("Blob")->Data, QByteArray::fromHex("0001feff"));
    EXPECT_EQ(RegistryDataText(other->FindValue("Name")->Data), QString::fromUtf16(u"請求書 \"A\\B\"\n二行目"));
}

TEST(RegistryFormat, AHexListOverSeveralLinesReadsAsOneText)
{
    const QByteArray head = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Test]\n\"a\"=hex:";
    // Each list is put directly after "hex:" in the head, and bytes is the expected data in
    // hexadecimal. A backslash at a line end joins the lines before the list is split at commas,
    // so "0" and "1" on two lines give the single byte 01. Blanks around a byte are dropped, and a
    // list of blanks alone gives an empty value.
    const struct {
        const char* list;
        const char* bytes;
    } cases[] = {
        {"01,\\\n  02,03\n", "010203"},
        {"0\\\n1\n", "01"},                       // a byte split at the line end
        {"01\\\n\n", "01"},                        // then a blank line, which ends the list
        {"01\\\n\n\"b\"=dword:1\n", "01"},
        {"01, \\\n  02 ,\\\n 03\n", "010203"},
        {"\\\n01\n", "01"},
        {" \n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const TRegistryTree tree = ParseRegistryText(head + c.list, "hex");
        EXPECT_EQ(tree.FindKey(Key)->FindValue("a")->Data.toHex(), QByteArray(c.bytes));
    }
}

TEST(RegistryFormat, BigValuesRoundTrip)
{
    TRegistryTree tree;
    TRegKeyNode& key = tree.CreateKey(Key);
    QByteArray binary(300000, '\0');
    // The cast keeps the low 8 bits. As 7 and 256 share no factor, each run of 256 bytes holds
    // every byte value once.
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7);
    key.SetValue("Binary", REG_BINARY, binary);
    QString text;
    // Each round adds 10 UTF-16 units, the emoji counting as two, so the text reaches 500,000
    // units, dense with characters that need escaping.
    for (int i = 0; i < 50000; ++i)
        text += QString::fromUtf16(u"請求書\"\\\n\r😀x");
    key.SetValue("Text", REG_SZ, RegistryTextData(text));
    EXPECT_EQ(ParseRegistryText(FormatRegistryText(tree), "big"), tree);
}

TEST(RegistryFormat, ReadsTheSystemEditorsUtf16ExportAndDeletions)
{
    // Deletions act on what was read before them: "y" is set and then removed with a minus sign,
    // and key B is created and then removed by its bracketed minus line. What is left is key A
    // with "x" alone.
    const QString text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n"
                         "\"x\"=\"1\"\r\n\"y\"=\"2\"\r\n\"y\"=-\r\n\r\n[HKEY_CURRENT_USER\\Software\\B]\r\n"
                         "\"z\"=dword:1\r\n\r\n[-HKEY_CURRENT_USER\\Software\\B]\r\n";
    // The length is given so that the two mark bytes are taken as they are. They announce UTF-16
    // with the low byte first, and the text's units follow without a closing zero.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const TRegistryTree tree = ParseRegistryText(bytes, "export");
    const TRegKeyNode* a = tree.FindKey(SplitRegistryPath("HKEY_CURRENT_USER\\Software\\A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Values().size(), 1u);
    EXPECT_EQ(tree.FindKey(SplitRegistryPath("HKEY_CURRENT_USER\\Software\\B")), nullptr);
}

TEST(RegistryFormat, EmptyInputIsAnEmptyRegistry)
{
    // Nothing, or blank lines alone, counts as an empty registry even though the heading is
    // missing. The heading is demanded once there is other content.
    EXPECT_TRUE(ParseRegistryText(QByteArray(), "empty").Top().SubKeys().empty());
    EXPECT_TRUE(ParseRegistryText("\n\n", "blank").Top().SubKeys().empty());
}

// Bytes handed over `chunk` at a time.
TRegistryByteSource inChunks(const QByteArray& bytes, qsizetype chunk, qsizetype& at)
{
    // The source keeps references to the bytes and to the position, so both must outlive it. It
    // gives at most chunk bytes, fewer if the room or the remainder is smaller, and returns 0 once
    // they are used up, which marks the end.
    return [&bytes, chunk, &at](char* into, qsizetype room) {
        const qsizetype n = std::min({chunk, room, bytes.size() - at});
        std::memcpy(into, bytes.constData() + at, size_t(n));
        at += n;
        return n;
    };
}

// The bytes of a file arrive in pieces that cut characters, line ends and the byte order mark
// anywhere: what is read is what the whole text gives, in either encoding, and a character cut
// short at the end is found all the same.
TEST(RegistryFormat, ATextReadInPiecesOfAnySizeReadsAsAWholeOne)
{
    const QString text = QString::fromUtf16(u"Windows Registry Editor Version 5.00\r\n\r\n"
                                            u"[HKEY_CURRENT_USER\\Software\\請求書]\r\n"
                                            u"\"名前\"=\"株式会社テスト😀\\n二行目\"\r\n"
                                            u"\"List\"=hex:01,02,\\\r\n  03,04\r\n"
                                            u"\"n\"=dword:0000000c\r\n");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // A second mark after the first is dropped as a whole text's decoding drops it, wherever the
    // pieces cut.
    const QByteArray encodings[] = {text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8(), "\xEF\xBB\xBF\xEF\xBB\xBF" + text.toUtf8(), utf16};
    for (const QByteArray& bytes : encodings) {
        const TRegistryTree whole = ParseRegistryText(bytes, "whole.reg");
        // Without this check, a parser that returned an empty tree each time would pass the
        // comparisons below.
        ASSERT_NE(whole.FindKey(SplitRegistryPath(QString::fromUtf16(u"HKEY_CURRENT_USER\\Software\\請求書"))), nullptr);
        // A size of 1 cuts everything longer than a byte, such as the three-byte mark and the
        // four-byte emoji. The odd sizes also split UTF-16 units between two calls.
        for (qsizetype chunk : {1, 2, 3, 5, 7}) {
            SCOPED_TRACE(chunk);
            qsizetype at = 0;
            EXPECT_EQ(ParseRegistryText(inChunks(bytes, chunk, at), "pieces.reg"), whole);
            // A character cut short at the end: a lone UTF-8 lead byte, an odd UTF-16 byte.
            const QByteArray broken = bytes + "\xC3";
            // The position still stands where the previous read stopped, so it must go back to the
            // start for the new source.
            at = 0;
            EXPECT_THROW(ParseRegistryText(inChunks(broken, chunk, at), "broken.reg"), ERegistryException);
        }
    }
}

// A text that does not begin as an export is refused from its first characters, whatever
// follows them: each source below never ends, and the read proves its point by finishing.
TEST(RegistryFormat, ATextThatDoesNotBeginAsAnExportIsRefusedFromItsFirstCharacters)
{
    // The source gives start once and then repeats endless forever. Where endless holds no line
    // end, as with "x", a parser waiting for a complete line would never return.
    const struct {
        const char* what;
        QByteArray start;
        QByteArray endless;
        const char* message;
    } cases[] = {
        {"zeros, as a sparse file holds", QByteArray(), QByteArray(1, '\0'), "line 1: not a registry file"},
        {"an ini file", QByteArray(), "[SETTING]\r\nIS_REMAIN=1\r\n", "line 1: not a registry file"},
        {"blank lines, then anything", "\n\n  \n", "x", "line 4: not a registry file"},
        {"UTF-16 zeros", "\xFF\xFE", QByteArray(2, '\0'), "line 1: not a registry file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qint64 given = 0;
        const TRegistryByteSource endless = [&](char* into, qsizetype room) {
            for (qsizetype i = 0; i < room; ++i, ++given) {
                // Positions below zero are still inside start. With the 5 bytes of the blank-line
                // case, the sixth byte given has at = 0 and is the first "x".
                const qint64 at = given - c.start.size();
                into[i] = at < 0 ? c.start[given] : c.endless[at % c.endless.size()];
            }
            return room;
        };
        try {
            ParseRegistryText(endless, "endless.reg");
            FAIL() << "read";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Failure.Refusal.Fault, TFileFault::NotOfKind);
            EXPECT_EQ(e.Failure.Line, 0) << "the file as a whole is of another kind";
            EXPECT_TRUE(e.Message.contains(c.message)) << e.Message.toStdString();
        }
        // The bound is 1,048,576 bytes. It leaves room for reading in blocks, yet shows that the
        // refusal comes early.
        EXPECT_LE(given, 1 << 20);
    }
}

struct Broken {
    const char* what;
    QByteArray bytes;
    const char* message;  // part of the error text
};

// GoogleTest finds this through the argument's namespace, so it must stay beside Broken. Failures
// then show the case's description instead of a dump of its bytes.
void PrintTo(const Broken& b, std::ostream* os)
{
    *os << b.what;
}

class RegistryFormatBroken : public ::testing::TestWithParam<Broken> {};

TEST_P(RegistryFormatBroken, RaisesAClearError)
{
    const Broken& b = GetParam();
    try {
        // The bytes come from the case itself; the path is just the name that the message has to
        // repeat.
        ParseRegistryText(b.bytes, "/home/u/.config/ledgrin/registry.reg");
        FAIL() << "no error for " << b.what;
    } catch (const ERegistryException& e) {
        EXPECT_TRUE(e.Message.contains("/home/u/.config/ledgrin/registry.reg")) << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(b.message)) << e.Message.toStdString();
    }
}

const QByteArray H = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\K]\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryFormatBroken,
    ::testing::Values(Broken{"an ini file", "[SETTING]\nIS_REMAIN=1\n", "line 1: not a registry file"},
                      Broken{"binary junk", QByteArray("\x00\x01\x02garbage", 10), "line 1"},
                      Broken{"not UTF-8", "Windows Registry Editor Version 5.00\n\"a\"=\"\xff\"\n", "not UTF-8"},
                      Broken{"value before any key", "Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n", "line 2: a value comes before any key"},
                      Broken{"unknown root", "Windows Registry Editor Version 5.00\n[HKEY_NOWHERE\\X]\n", "line 2: 'HKEY_NOWHERE\\X' does not start with a root key"},
                      Broken{"unclosed key", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X\n", "line 2: a key line must end"},
                      Broken{"empty key name", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\\\X]\n", "line 2: a key name is empty"},
                      Broken{"unclosed text", H + "\"a\"=\"open\n", "line 3: a quoted text has no closing quote"},
                      Broken{"text after the quote", H + "\"a\"=\"x\" y\n", "line 3: text follows"},
                      Broken{"missing equals", H + "\"a\" \"x\"\n", "line 3: '=' is missing"},
                      Broken{"bad dword", H + "\"a\"=dword:12345678z\n", "line 3"},
                      Broken{"long dword", H + "\"a\"=dword:123456789\n", "line 3: a dword needs"},
                      Broken{"bad hex byte", H + "\"a\"=hex:01,2,03\n", "line 3: '2' is not a hexadecimal byte"},
                      Broken{"bad hex type", H + "\"a\"=hex(zz):01\n", "line 3: 'hex(zz)' is not a value type"},
                      Broken{"continuation at the end", H + "\"a\"=hex:01,\\\n", "line 3: a hexadecimal list ends"},
                      Broken{"backslash left in a list", H + "\"a\"=hex:01,\\\\\n\\\n02\n", "line 3: '\\02' is not a hexadecimal byte"},
                      Broken{"unknown data", H + "\"a\"=qword:1\n", "line 3: 'qword:1' is not a value"},
                      Broken{"stray line", H + "IS_REMAIN=1\n", "line 3: a value line must start"}));

} // namespace
