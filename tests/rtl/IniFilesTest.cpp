// The in-memory ini file: decoding, the reading rules, write order and the exact output text.
#include "platform/rtl/IniFiles.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Shift-JIS bytes of 請求書 and 株式会社.
const QByteArray kSeikyushoSjis("\x90\xbf\x8b\x81\x8f\x91");
const QByteArray kKabushikiSjis("\x8a\x94\x8e\xae\x89\xef\x8e\xd0");

// Every call writes the same t.ini, so a second call with one dir overwrites the first file: a
// test must finish with the first store's file before it makes the next. The caller owns the
// returned store, and dir has to outlive any use of its file.
TMemIniFile* fromText(const QByteArray& bytes, QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    EXPECT_TRUE(writeFile(path, bytes));
    return new TMemIniFile(path);
}

TEST(MemIniFile, ReadingRules)
{
    QTemporaryDir dir;
    // One text holds all the rules at once: a key before any section, a comment, blanks around
    // names and values, an empty value, a name given three times in two spellings, a line without
    // "=", bare LF ends and a section that is opened twice.
    const QByteArray text = QByteArray("ignored=before any section\r\n"
                                       "; a comment\r\n"
                                       "[Setting]\r\n"
                                       "  Paper_Size =  A4P  \r\n"
                                       "EMPTY=\r\n"
                                       "\tTABBED\t=\tx y\t\r\n"
                                       "dup=first\r\n"
                                       "DUP=second\r\n"
                                       "no equals sign\r\n"
                                       "eq=a=b\r\n"
                                       "[ Other ]\n"
                                       "k=1\n"
                                       "[SETTING]\r\n"
                                       "late=joined\r\n"
                                       "dup=third\r\n"
                                       "[Title]\r\n"
                                       "name=") +
                            kSeikyushoSjis + "\r\n";
    std::unique_ptr<TMemIniFile> ini(fromText(text, dir));

    EXPECT_EQ(ini->ReadString(u"SETTING"_qs, u"PAPER_SIZE"_qs, u"def"_qs), u"A4P"_qs);
    EXPECT_EQ(ini->ReadString(u"setting"_qs, u"empty"_qs, u"def"_qs), QString()) << "present but empty";
    EXPECT_EQ(ini->ReadString(u"Setting"_qs, u"missing"_qs, u"def"_qs), u"def"_qs);
    EXPECT_EQ(ini->ReadString(u"Nowhere"_qs, u"k"_qs, u"def"_qs), u"def"_qs);
    EXPECT_EQ(ini->ReadString(u"Setting"_qs, u"tabbed"_qs, u""_qs), u"x y"_qs);
    // Three entries match when case is ignored, "first", "second" under DUP and "third" from the
    // repeated section; the earliest one in the text answers.
    EXPECT_EQ(ini->ReadString(u"Setting"_qs, u"dup"_qs, u""_qs), u"first"_qs);
    EXPECT_EQ(ini->ReadString(u"Setting"_qs, u"late"_qs, u""_qs), u"joined"_qs) << "repeated section joins";
    // The first "=" parts the name from the value, so later ones belong to the value.
    EXPECT_EQ(ini->ReadString(u"Setting"_qs, u"eq"_qs, u""_qs), u"a=b"_qs);
    EXPECT_EQ(ini->ReadString(u"Other"_qs, u"k"_qs, u""_qs), u"1"_qs);
    EXPECT_EQ(ini->ReadString(u"Title"_qs, u"name"_qs, u""_qs), u"請求書"_qs);
    EXPECT_FALSE(ini->ValueExists(u"Setting"_qs, u"ignored"_qs));
    EXPECT_TRUE(ini->ValueExists(u"setting"_qs, u"Empty"_qs));
    EXPECT_TRUE(ini->SectionExists(u"other"_qs));
    EXPECT_FALSE(ini->SectionExists(u"ignored"_qs));

    TStringList names;
    ini->ReadSections(&names);
    // The reopened [SETTING] adds no second entry and the first spelling stays, while "[ Other ]"
    // loses its inner blanks.
    EXPECT_EQ(names.Text(), u"Setting\r\nOther\r\nTitle\r\n"_qs);
    ini->ReadSection(u"SETTING"_qs, &names);
    // The section names from the call before are gone, so the list is refilled and not added to.
    // Duplicates are all listed in text order with their own spelling, those of the reopened
    // section last; the line without "=" is no key.
    EXPECT_EQ(names.Text(), u"Paper_Size\r\nEMPTY\r\nTABBED\r\ndup\r\nDUP\r\neq\r\nlate\r\ndup\r\n"_qs);
}

TEST(MemIniFile, NumbersAndFlags)
{
    TMemIniFile ini;
    struct Case {
        const char16_t* text;
        int integer;  // with default -7
        bool flag;    // with default true
    };
    // Text that is not wholly a number in int range gives the default: "12abc" is not read as 12,
    // and 99999999999 does not wrap. A present but empty value gives the default too, unlike with
    // ReadString. As a flag, 0 is false and other numbers, such as 2 and -3, are true.
    const Case cases[] = {
        {u"12", 12, true},          {u"-3", -3, true},       {u"0", 0, false},
        {u"0x1F", 31, true},        {u"0X1f", 31, true},     {u"2", 2, true},
        {u"abc", -7, true},         {u"", -7, true},         {u"12abc", -7, true},
        {u"99999999999", -7, true}, {u"yes", -7, true},      {u"2147483647", 2147483647, true},
    };
    for (const Case& c : cases) {
        // The same key is written on each pass, so each case also relies on the write replacing
        // the value before it.
        ini.WriteString(u"S"_qs, u"K"_qs, QString::fromUtf16(c.text));
        EXPECT_EQ(ini.ReadInteger(u"S"_qs, u"K"_qs, -7), c.integer) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(ini.ReadBool(u"S"_qs, u"K"_qs, true), c.flag) << QString::fromUtf16(c.text).toStdString();
    }
    EXPECT_EQ(ini.ReadInteger(u"S"_qs, u"missing"_qs, 5), 5);
    EXPECT_FALSE(ini.ReadBool(u"S"_qs, u"missing"_qs, false));

    ini.WriteInteger(u"S"_qs, u"I"_qs, -42);
    ini.WriteBool(u"S"_qs, u"B"_qs, true);
    ini.WriteBool(u"S"_qs, u"C"_qs, false);
    ini.WriteFloat(u"S"_qs, u"F"_qs, 25.4L);
    EXPECT_EQ(ini.ReadString(u"S"_qs, u"I"_qs, u""_qs), u"-42"_qs);
    EXPECT_EQ(ini.ReadString(u"S"_qs, u"B"_qs, u""_qs), u"1"_qs);
    EXPECT_EQ(ini.ReadString(u"S"_qs, u"C"_qs, u""_qs), u"0"_qs);
    EXPECT_EQ(ini.ReadString(u"S"_qs, u"F"_qs, u""_qs), u"25.4"_qs);
    EXPECT_DOUBLE_EQ(double(ini.ReadFloat(u"S"_qs, u"F"_qs, 0)), 25.4);
    EXPECT_DOUBLE_EQ(double(ini.ReadFloat(u"S"_qs, u"B"_qs, 0)), 1.0);
    // The text is refused as a whole: the default 9 comes back, not the 1 before the comma.
    ini.WriteString(u"S"_qs, u"F"_qs, u"1,5"_qs);
    EXPECT_DOUBLE_EQ(double(ini.ReadFloat(u"S"_qs, u"F"_qs, 9)), 9.0) << "only \".\" is a decimal point";
}

TEST(MemIniFile, WritesInFirstWrittenOrderWithCrLfAndCodePage932)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.ini"));
    TMemIniFile ini(path);
    ini.WriteString(u"SETTING"_qs, u"PAPER_SIZE"_qs, u"A4P"_qs);
    ini.WriteString(u"BILL-DOCDATA"_qs, u"NameEdit"_qs, u"株式会社"_qs);
    ini.WriteString(u"setting"_qs, u"VERSION"_qs, u"2"_qs);
    // The key takes the new spelling as well as the new value but keeps its place before VERSION.
    // A section keeps the spelling it was first written with, so [SETTING] is not changed by the
    // write to "setting".
    ini.WriteString(u"SETTING"_qs, u"paper_size"_qs, u"B5L"_qs);  // replaces in place
    ini.WriteString(u"BILL-DOCDATA"_qs, u"Empty"_qs, QString());
    ini.UpdateFile();
    // A blank line closes each section, the last one too, and a key with an empty value is still
    // written, as "Empty=".
    EXPECT_EQ(readFile(path), QByteArray("[SETTING]\r\npaper_size=B5L\r\nVERSION=2\r\n\r\n"
                                         "[BILL-DOCDATA]\r\nNameEdit=") +
                                  kKabushikiSjis + "\r\nEmpty=\r\n\r\n");

    // Reading it back gives the same store.
    TMemIniFile again(path);
    // The blank lines between sections add nothing to the store when read, or the two texts would
    // differ.
    EXPECT_EQ(again.Text(), ini.Text());
    EXPECT_EQ(again.Encoding(), TTextEncoding::Ansi);

    // An empty store writes an empty file.
    TMemIniFile empty(dir.filePath(QStringLiteral("empty.ini")));
    empty.UpdateFile();
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("empty.ini"))), QByteArray());
}

TEST(MemIniFile, EncodingsOnReadAndWrite)
{
    QTemporaryDir dir;
    // Byte-order marks select UTF-8 and UTF-16LE; the store then writes back in that encoding.
    std::unique_ptr<TMemIniFile> utf8(fromText(QByteArray("\xEF\xBB\xBF[S]\r\nk=€ 𠮷\r\n"), dir));
    // The second character lies outside the basic plane, four bytes in UTF-8 and a surrogate pair
    // in the QString, so this also covers decoding beyond 16 bits.
    EXPECT_EQ(utf8->ReadString(u"S"_qs, u"k"_qs, u""_qs), u"€ 𠮷"_qs);
    EXPECT_EQ(utf8->Encoding(), TTextEncoding::Utf8);
    utf8->UpdateFile();
    EXPECT_EQ(readFile(utf8->FileName()), QByteArray("\xEF\xBB\xBF[S]\r\nk=€ 𠮷\r\n\r\n"));

    const QString utf16Text = u"[S]\r\nk=請求書\r\n"_qs;
    QByteArray utf16("\xFF\xFE");
    // Low byte first, to agree with the FF FE mark: "[" (U+005B) is stored as 5B 00.
    for (QChar c : utf16Text)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    // This overwrites the t.ini that the utf8 store wrote, which is why that file is compared
    // before this point.
    std::unique_ptr<TMemIniFile> wide(fromText(utf16, dir));
    EXPECT_EQ(wide->ReadString(u"s"_qs, u"K"_qs, u""_qs), u"請求書"_qs);
    EXPECT_EQ(wide->Encoding(), TTextEncoding::Utf16);

    // Code page 932 by default: a character it lacks becomes "?".
    TMemIniFile ansi(dir.filePath(QStringLiteral("ansi.ini")));
    ansi.WriteString(u"S"_qs, u"k"_qs, u"A€"_qs);
    ansi.UpdateFile();
    EXPECT_EQ(readFile(ansi.FileName()), QByteArray("[S]\r\nk=A?\r\n\r\n"));

    // Chosen by content: code page 932 when it holds every character, else UTF-8 with a mark.
    TMemIniFile chosen(dir.filePath(QStringLiteral("chosen.ini")));
    // The choice is made anew at each UpdateFile: the same store is first written in code page 932
    // and, once its value holds "€", in UTF-8 with the mark.
    chosen.SetEncoding(TTextEncoding::AnsiOrUtf8);
    chosen.WriteString(u"S"_qs, u"k"_qs, u"株式会社"_qs);
    chosen.UpdateFile();
    EXPECT_EQ(readFile(chosen.FileName()), QByteArray("[S]\r\nk=") + kKabushikiSjis + "\r\n\r\n");
    chosen.WriteString(u"S"_qs, u"k"_qs, u"株式会社 €"_qs);
    chosen.UpdateFile();
    EXPECT_TRUE(readFile(chosen.FileName()).startsWith("\xEF\xBB\xBF[S]"));
    // The mark alone tells the new store how to decode; nothing is set on it beforehand.
    TMemIniFile reread(chosen.FileName());
    EXPECT_EQ(reread.ReadString(u"S"_qs, u"k"_qs, u""_qs), u"株式会社 €"_qs);
}

TEST(MemIniFile, EraseDeleteAndStrings)
{
    TMemIniFile ini;
    ini.SetText(u"[A]\r\nx=1\r\ny=2\r\nx=3\r\n[B]\r\nz=4\r\n[C]\r\n"_qs);
    // Only the first match goes, whatever its case: of x=1, y=2, x=3 the last two remain, so the
    // next lookup of x finds 3.
    ini.DeleteKey(u"a"_qs, u"X"_qs);
    EXPECT_EQ(ini.ReadString(u"A"_qs, u"x"_qs, u"-"_qs), u"3"_qs) << "the later duplicate shows through";
    // Deleting a key or section that is not there does nothing and does not throw.
    ini.DeleteKey(u"A"_qs, u"missing"_qs);
    ini.DeleteKey(u"missing"_qs, u"x"_qs);
    ini.EraseSection(u"b"_qs);
    ini.EraseSection(u"missing"_qs);
    EXPECT_FALSE(ini.SectionExists(u"B"_qs));
    EXPECT_TRUE(ini.SectionExists(u"C"_qs)) << "an empty section is kept";
    ini.WriteString(u"B"_qs, u"z"_qs, u"5"_qs);  // comes back at the end
    TStringList lines;
    ini.GetStrings(&lines);
    // [B] was erased from between [A] and [C], yet when written again it is a new section and goes
    // last. The empty [C] is written as its header and a blank line.
    EXPECT_EQ(lines.Text(), u"[A]\r\ny=2\r\nx=3\r\n\r\n[C]\r\n\r\n[B]\r\nz=5\r\n\r\n"_qs);
    TMemIniFile copy;
    copy.SetStrings(&lines);
    EXPECT_EQ(copy.Text(), ini.Text());
    // The list still holds the whole store's text here; the call replaces it with the section's
    // lines alone, without header or blank line.
    ini.ReadSectionValues(u"a"_qs, &lines);
    EXPECT_EQ(lines.Text(), u"y=2\r\nx=3\r\n"_qs);
}

// Any of CR, LF and CR LF ends a line, mixed in one text, and a lone CR is never joined to the
// line after it.
TEST(MemIniFile, EveryLineEndSplitsLines)
{
    // In the fourth text "\n\r" counts as two line ends with an empty line between, so c=3 and d=4
    // stay apart. The fifth runs CR, CR LF, LF after the header; the empty lines that makes are
    // skipped. The second shows that the last line needs no end.
    const struct {
        const char16_t* text;
        const char16_t* keys;  // the keys of [S], as "key=value" lines
    } cases[] = {
        {u"[S]\r\na=1\r\nb=2\r\n", u"a=1\r\nb=2\r\n"},
        {u"[S]\na=1\nb=2", u"a=1\r\nb=2\r\n"},
        {u"[S]\ra=1\rb=2\r", u"a=1\r\nb=2\r\n"},
        {u"[S]\ra=1\nb=2\r\nc=3\n\rd=4", u"a=1\r\nb=2\r\nc=3\r\nd=4\r\n"},
        {u"[S]\r\r\n\na=1\r\r", u"a=1\r\n"},
    };
    for (const auto& c : cases) {
        TMemIniFile ini;
        ini.SetText(QString::fromUtf16(c.text));
        TStringList lines;
        ini.ReadSectionValues(u"S"_qs, &lines);
        EXPECT_EQ(lines.Text(), QString::fromUtf16(c.keys)) << QString::fromUtf16(c.text).toStdString();
    }
}

// A section just read stays right after sections are removed, cleared or read anew.
TEST(MemIniFile, LookupsFollowErasedAndReplacedSections)
{
    TMemIniFile ini;
    ini.SetText(u"[A]\r\nk=a\r\n[B]\r\nk=b\r\n"_qs);
    // This lookup comes first on purpose: it makes B the section just read, at the second place,
    // before the erase below moves it to the first. A remembered place that was not renewed would
    // miss it.
    EXPECT_EQ(ini.ReadString(u"B"_qs, u"k"_qs, u"-"_qs), u"b"_qs);
    ini.EraseSection(u"A"_qs);  // B moves to the front
    EXPECT_EQ(ini.ReadString(u"B"_qs, u"k"_qs, u"-"_qs), u"b"_qs);
    ini.EraseSection(u"b"_qs);
    EXPECT_EQ(ini.ReadString(u"B"_qs, u"k"_qs, u"-"_qs), u"-"_qs);
    // C now stands at the first place, where B stood when it was last found, so the place alone
    // cannot tell which section is meant.
    ini.WriteString(u"C"_qs, u"k"_qs, u"c"_qs);
    EXPECT_EQ(ini.ReadString(u"C"_qs, u"k"_qs, u"-"_qs), u"c"_qs);
    // The new text replaces the whole store and moves C behind D: "c" would be the old value and
    // "d" that of the section now at C's former place.
    ini.SetText(u"[D]\r\nk=d\r\n[C]\r\nk=e\r\n"_qs);
    EXPECT_EQ(ini.ReadString(u"C"_qs, u"k"_qs, u"-"_qs), u"e"_qs);
    ini.Clear();
    EXPECT_FALSE(ini.SectionExists(u"C"_qs));
    EXPECT_EQ(ini.ReadString(u"c"_qs, u"k"_qs, u"-"_qs), u"-"_qs);
}

TEST(MemIniFile, FailedUpdateKeepsTheOldFileAndReports)
{
    QTemporaryDir dir;
    // Making a store for a path whose folder is missing does not throw; the error comes only from
    // UpdateFile, which does not create the folders.
    TMemIniFile missingFolder(dir.filePath(QStringLiteral("no/such/folder/x.ini")));
    missingFolder.WriteString(u"S"_qs, u"k"_qs, u"v"_qs);
    EXPECT_THROW(missingFolder.UpdateFile(), EInOutError);

    // A folder in the way of the file: the write fails and the folder is untouched.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.ini")));
    TMemIniFile blocked(dir.filePath(QStringLiteral("taken.ini")));
    blocked.WriteString(u"S"_qs, u"k"_qs, u"v"_qs);
    EXPECT_THROW(blocked.UpdateFile(), EInOutError);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken.ini"))).isDir());

    // A good write replaces the old file completely and leaves no temporary file behind.
    const QString path = dir.filePath(QStringLiteral("ok.ini"));
    ASSERT_TRUE(writeFile(path, "[Old]\r\nold=1\r\n"));
    TMemIniFile fresh;
    // With false the store takes the name without loading the file, so [Old] never enters it and
    // is absent from what is written below.
    fresh.Rename(path, false);
    fresh.WriteString(u"New"_qs, u"k"_qs, u"v"_qs);
    fresh.UpdateFile();
    EXPECT_EQ(readFile(path), QByteArray("[New]\r\nk=v\r\n\r\n"));
    // The taken.ini folder is not counted under QDir::Files, so a second entry could only be a
    // file left by one of the writes, the failed ones included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "only ok.ini";
}

// An ini file longer than any store holds is refused before a byte of it is read.
TEST(MemIniFile, AFileLongerThanAStoreHoldsIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.ini"));
    ASSERT_TRUE(writeFile(path, "[S]\r\nk=v\r\n"));
    // The length is 2,147,483,648 bytes, one more than an int can hold; the shift is done in
    // qint64 because it would overflow in int.
    ASSERT_TRUE(QFile(path).resize(qint64(1) << 31));  // a hole: no disk is spent
    // The braces matter: TMemIniFile(path) as a statement would declare a new variable called path
    // and never open the file.
    const testsupport::ReadCount read = testsupport::readBy([&] { EXPECT_THROW(TMemIniFile{path}, EInOutError); });
    // A negative count means that reads could not be counted, so the test stops here before it
    // compares with zero.
    ASSERT_GE(read.calls, 0) << "the kernel counts no reads of this process";
    EXPECT_EQ(read.calls, 0);
}

TEST(StringsFile, SavesCrLfInCodePage932AndLoadsAnyLineEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    TStringList list;
    list.Add(u"/tmp/a b/TEMP_LGD.ini"_qs);
    list.Add(u"株式会社"_qs);
    SaveStringsToFile(list, path);
    EXPECT_EQ(readFile(path), QByteArray("/tmp/a b/TEMP_LGD.ini\r\n") + kKabushikiSjis + "\r\n");
    // The file mixes LF and CR LF and its last line has no end; the loaded list still has three
    // lines.
    ASSERT_TRUE(writeFile(path, QByteArray("one\ntwo\r\n") + kSeikyushoSjis));
    // Loading replaces the two lines that the list held from the save above.
    LoadStringsFromFile(list, path);
    EXPECT_EQ(list.Text(), u"one\r\ntwo\r\n請求書\r\n"_qs);
    // A missing file is an error here, while a TMemIniFile can be made for one and simply starts
    // empty.
    EXPECT_THROW(LoadStringsFromFile(list, dir.filePath(QStringLiteral("missing"))), EInOutError);
}

} // namespace
