// Options, window, first run, recent files and the reopen list in the settings store.
#include "model/Globals.h"
#include "model/ProgramSettings.h"
#include "platform/win/ProgramPath.h"

#include "platform/win/RegistryFormat.h"
#include "tests/common/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using testsupport::ScopedRegistryFile;

// Tests that seed the store put one or more section() results after this text. It ends with the
// blank line that parts the version line from the first key.
const QByteArray Header = "Windows Registry Editor Version 5.00\n\n";
const QString KeyPath = "HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\";

// Builds one key block from ready-made value lines. Each value line brings its own newline; the
// extra one at the end adds the blank line that closes the block, so results can be joined with +
// in any number.
QByteArray section(const char* name, const QByteArray& values)
{
    return "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\" + QByteArray(name) + "]\n" + values + "\n";
}

// The stored values of a section as "NAME=type:text" lines in stored order.
QStringList stored(const ScopedRegistryFile& file, const QString& name)
{
    // The file's text is parsed directly instead of being read through the loaders, so a wrong
    // name or type that a saver and its loader agree on still shows up.
    const TRegistryTree tree = ParseRegistryText(file.contents(), "test");
    const TRegKeyNode* key = tree.FindKey(SplitRegistryPath(KeyPath + name));
    QStringList out;
    // A missing key and a key without values both give an empty list.
    if (!key)
        return out;
    for (const TRegValue& v : key->Values()) {
        if (v.Type == REG_DWORD) {
            // The four data bytes are little-endian. The top byte is shifted as unsigned, because
            // 128 or more shifted by 24 does not fit a signed int; the cast then restores the
            // sign: 50 FB FF FF gives 0xFFFFFB50, which is -1200.
            const auto* d = reinterpret_cast<const unsigned char*>(v.Data.constData());
            const qint32 n = qint32(d[0] | d[1] << 8 | d[2] << 16 | unsigned(d[3]) << 24);
            out << v.Name + "=dword:" + QString::number(n);
        } else {
            // Everything that is not a REG_DWORD is shown as "sz", so this label tells text from
            // numbers but does not prove the exact type REG_SZ.
            out << v.Name + "=sz:" + RegistryDataText(v.Data);
        }
    }
    return out;
}

// Copies the global list's slots in order. A null slot turns into a visible marker, so it cannot
// pass for the empty string that the tests expect in an unused slot.
QStringList recentFiles()
{
    QStringList out;
    for (const UnicodeString* p : RecentFiles)
        out << (p ? *p : QString("<null>"));
    return out;
}

// Runs with the program "installed" in a temporary folder and restores the current folder.
class ProgramSettingsTest : public ::testing::Test {
protected:
    // The override has to be in place before a test calls LoadSystemSettings, which stores this
    // path as INSTALL_EXE and makes its folder the current one.
    void SetUp() override
    {
        oldCwd_ = QDir::currentPath();
        SetProgramFileNameOverride(programDir_.path() + "/ledgrin");
    }
    // The options, the recent files and the first-run flag are globals that outlive the fixture,
    // so they are put back here for the next test. The current folder is restored while
    // programDir_ still exists; its destructor runs after this method and removes the folder.
    void TearDown() override
    {
        SetProgramFileNameOverride(QString());
        QDir::setCurrent(oldCwd_);
        RecentFiles.Clear();
        IsFirstRun = false;
        OptionSettings = typOptionSettings();
    }
    // GoogleTest builds a new fixture object for each test, so every test begins with its own
    // store and program folder.
    ScopedRegistryFile file_;
    QTemporaryDir programDir_;
    QString oldCwd_;
};

TEST_F(ProgramSettingsTest, FirstStartGivesTheDefaults)
{
    typOptionSettings o;
    // The nines are no defaults. A loader that skipped missing values instead of assigning the
    // default would leave them standing, and the checks below would fail.
    o.RateType.fill(9);
    o.RateAccuracy.fill(9);
    LoadOptionSettings(o);
    EXPECT_TRUE(o.IsRemain);
    EXPECT_TRUE(o.BackupFile);
    EXPECT_FALSE(o.UseTemplate);
    EXPECT_TRUE(o.TemplateFile.isEmpty());
    EXPECT_TRUE(o.SetToday);
    EXPECT_EQ(o.RateType, (std::array<std::int32_t, 5>{1, 1, 1, 1, 1}));
    EXPECT_EQ(o.RateAccuracy, (std::array<std::int32_t, 5>{0, 0, 0, 0, 0}));

    // Starts from a rectangle that differs from the default in all four fields, for the same
    // reason as the nines above.
    typWindowRect window{1, 2, 3, 4};
    LoadSystemSettings(window);
    EXPECT_TRUE(IsFirstRun);
    EXPECT_EQ(window, (typWindowRect{50, 4, 900, 756}));
    // Without stored paths the list still has five slots, each holding an empty string and not
    // null.
    EXPECT_EQ(recentFiles(), QStringList({"", "", "", "", ""}));
    // The temporary folder may be reached through a symbolic link, while the current folder is
    // reported with links resolved, so the expected path is made canonical.
    EXPECT_EQ(QDir::currentPath(), QDir(programDir_.path()).canonicalPath());
    EXPECT_EQ(stored(file_, "SYSTEM_SETTING"), QStringList({"INSTALL_EXE=sz:" + programDir_.path() + "/ledgrin"}))
        << "only the program's path is written";
}

// Flags are stored as the texts "0" and "1", rate settings as numbers. The comparison is on a
// whole ordered list, so a changed type, an extra value or a type/accuracy pair written in another
// order fails the test.
TEST_F(ProgramSettingsTest, OptionsAreWrittenInOrderAndReadBack)
{
    OptionSettings.IsRemain = false;
    OptionSettings.BackupFile = true;
    OptionSettings.UseTemplate = true;
    OptionSettings.TemplateFile = QString::fromUtf16(u"/home/u/ひな形.lgd");
    OptionSettings.SetToday = false;
    OptionSettings.RateType = {0, 1, 2, 1, 0};
    OptionSettings.RateAccuracy = {2, 1, 0, 0, 2};
    SaveOptionSettings();
    EXPECT_EQ(stored(file_, "SETTING"),
              QStringList({"IS_REMAIN=sz:0", "BACKUPFILE=sz:1", "USE_TEMPLATE=sz:1",
                           QString::fromUtf16(u"TEMPLATE_FILE=sz:/home/u/ひな形.lgd"), "SET_TODAY=sz:0",
                           "RATETYP01=dword:0", "RATEACCURACY01=dword:2", "RATETYP02=dword:1",
                           "RATEACCURACY02=dword:1", "RATETYP03=dword:2", "RATEACCURACY03=dword:0",
                           "RATETYP04=dword:1", "RATEACCURACY04=dword:0", "RATETYP05=dword:0",
                           "RATEACCURACY05=dword:2"}));
    // Loading goes into a separate object, so the values compared come from the store and not from
    // the global that was just saved.
    typOptionSettings back;
    LoadOptionSettings(back);
    EXPECT_EQ(back.IsRemain, false);
    EXPECT_EQ(back.UseTemplate, true);
    EXPECT_EQ(back.TemplateFile, OptionSettings.TemplateFile);
    EXPECT_EQ(back.SetToday, false);
    EXPECT_EQ(back.RateType, OptionSettings.RateType);
    EXPECT_EQ(back.RateAccuracy, OptionSettings.RateAccuracy);
}

// Each value falls back to its default on its own, so one that is missing or unreadable does not
// affect its neighbours. "2" gives RateType 2, while "two" gives the default 1, and the stored 7
// is handed on as it is.
TEST_F(ProgramSettingsTest, StoredFormsOfFlagsAndIntegers)
{
    file_.seed(Header + section("SETTING", "\"IS_REMAIN\"=dword:00000000\n"  // a number value counts too
                                           "\"BACKUPFILE\"=\"yes\"\n"         // no number: default
                                           "\"USE_TEMPLATE\"=dword:00000001\n"
                                           "\"SET_TODAY\"=\"0\"\n"
                                           "\"RATETYP01\"=\"2\"\n"            // decimal text
                                           "\"RATETYP02\"=\"two\"\n"
                                           "\"RATEACCURACY03\"=dword:00000007\n")  // no range check
                        + section("SYSTEM_SETTING", "\"IS_FIRST\"=dword:00000000\n"
                                                    "\"WINDOW_LEFT\"=\"-1200\"\n"
                                                    "\"WINDOW_WIDTH\"=dword:00000400\n")
                        + section("HISTRY", "\"HISTRY_01\"=\"/docs/a.lgd\"\n"
                                            "\"HISTRY_03\"=\"/docs/c.lgd\"\n"
                                            "\"HISTRY_06\"=\"/docs/ignored.lgd\"\n"));
    typOptionSettings o;
    LoadOptionSettings(o);
    EXPECT_FALSE(o.IsRemain);
    EXPECT_TRUE(o.BackupFile);
    EXPECT_TRUE(o.UseTemplate);
    EXPECT_FALSE(o.SetToday);
    EXPECT_EQ(o.RateType, (std::array<std::int32_t, 5>{2, 1, 1, 1, 1}));
    EXPECT_EQ(o.RateAccuracy, (std::array<std::int32_t, 5>{0, 0, 7, 0, 0}));

    typWindowRect window;
    LoadSystemSettings(window);
    EXPECT_FALSE(IsFirstRun);
    // Left comes from the text "-1200" and width from the number 0x400, which is 1024. Top and
    // height are not stored and get 4 and 756.
    EXPECT_EQ(window, (typWindowRect{-1200, 4, 1024, 756}));
    // Slots go by number: the missing second path leaves an empty slot instead of moving the third
    // one up, and a sixth path is not read.
    EXPECT_EQ(recentFiles(), QStringList({"/docs/a.lgd", "", "/docs/c.lgd", "", ""}));
}

// The list has only three entries here. The saver writes the remaining two slots as empty text,
// which overwrites paths left by an earlier, longer list, and the empty second entry keeps its
// place.
TEST_F(ProgramSettingsTest, RecentFilesAlwaysWriteFiveSlots)
{
    RecentFiles.Add(new UnicodeString("/a.lgd"));
    RecentFiles.Add(new UnicodeString(""));
    RecentFiles.Add(new UnicodeString("/c.lgd"));
    SaveRecentFiles();
    EXPECT_EQ(stored(file_, "HISTRY"), QStringList({"HISTRY_01=sz:/a.lgd", "HISTRY_02=sz:", "HISTRY_03=sz:/c.lgd",
                                                    "HISTRY_04=sz:", "HISTRY_05=sz:"}));
}

TEST_F(ProgramSettingsTest, WindowAndFirstRunAreWrittenAsTheWindowsCloseSaysSo)
{
    // The rectangle's fields are left, top, width and height, but the store gets top before left;
    // the expected list below fixes that order.
    SaveWindowRect(typWindowRect{10, 20, 800, 600});
    SaveFirstRunFlag(false);
    EXPECT_EQ(stored(file_, "SYSTEM_SETTING"), QStringList({"WINDOW_TOP=dword:20", "WINDOW_LEFT=dword:10",
                                                            "WINDOW_WIDTH=dword:800", "WINDOW_HEIGHT=dword:600",
                                                            "IS_FIRST=sz:0"}));
    typWindowRect window;
    LoadSystemSettings(window);
    EXPECT_EQ(window, (typWindowRect{10, 20, 800, 600}));
    EXPECT_FALSE(IsFirstRun);
}

TEST_F(ProgramSettingsTest, ReopenStateReadsUpToTheCountAndSkipsEmptyPaths)
{
    // With a count of 3, the first path is taken, the empty second one is skipped, the third
    // becomes entry 1 of the list, and the fourth lies past the count.
    file_.seed(Header + section("REOPEN", "\"REOPEN\"=\"1\"\n\"FILENUM\"=dword:00000003\n"
                                          "\"PURL_01\"=\"/x/one.lgd\"\n\"PURL_02\"=\"\"\n"
                                          "\"PURL_03\"=\"/x/three.lgd\"\n\"PURL_04\"=\"/x/stale.lgd\"\n"));
    bool flag = false;
    typReopenList list;
    LoadReopenState(flag, list);
    EXPECT_TRUE(flag);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0]->Path, "/x/one.lgd");
    EXPECT_EQ(list[1]->Path, "/x/three.lgd");

    // An untitled document at close: the count drops to 0 and older paths stay unread.
    typReopenList none;
    SaveReopenState(false, none);
    typReopenList again;
    // Set to the opposite of what was saved, because the loader leaves the flag alone when nothing
    // is stored; only a real read can turn it to false.
    flag = true;
    LoadReopenState(flag, again);
    EXPECT_FALSE(flag);
    EXPECT_EQ(again.GetCount(), 0);
    // Saving does not erase old paths. The count alone decides which of them are valid, so it has
    // to be written even for an empty list.
    EXPECT_TRUE(stored(file_, "REOPEN").contains("PURL_01=sz:/x/one.lgd"));

    typReopenList one;
    // Far longer than the 260 characters of the classic Windows path limit, so a fixed buffer of
    // that size would cut it. The new count of 1 also keeps the old third path out.
    one.Add(new typReopenEntry{QString(3000, QChar(u'p'))});
    SaveReopenState(true, one);
    LoadReopenState(flag, again);
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again[0]->Path.size(), 3000) << "long paths are kept whole";
}

TEST_F(ProgramSettingsTest, WithoutAStoredReopenFlagTheOptionKeepsItsValue)
{
    // Both values are tried, since a loader that always gave one fixed answer would pass with one
    // of them. The rounds share a store, so a flag written by the first load would spoil the
    // second.
    for (const bool option : {true, false}) {
        bool flag = option;
        typReopenList list;
        LoadReopenState(flag, list);
        EXPECT_EQ(flag, option);
        EXPECT_EQ(list.GetCount(), 0);
    }
}

TEST_F(ProgramSettingsTest, AHugeStoredCountReadsOnlyWhatIsThere)
{
    // The count is 2147483647, the largest 32-bit signed number. A loop that tried every number up
    // to it would hardly end, so reading must be bounded by the values present. The missing first
    // path does not stop the search either.
    file_.seed(Header + section("REOPEN", "\"FILENUM\"=dword:7fffffff\n\"PURL_02\"=\"/two.lgd\"\n"));
    bool flag = false;
    typReopenList list;
    LoadReopenState(flag, list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0]->Path, "/two.lgd");
}

// A store that cannot be written (here: the file size limit is hit) is reported to the caller
// by every routine that writes several values in one update, instead of ending the program.
// The start's first write, the program's path, refused by a settings file marked read-only,
// stops none of the reads after it: first run, window and recent files are read, and the refusal
// comes once they are.
TEST_F(ProgramSettingsTest, ASystemSettingsLoadWhosePathIsRefusedReadsEverythingAndThenSaysSo)
{
    // The hexadecimal numbers are 20 for top, 30 for left, 700 for width and 500 for height. None
    // is a default, so a load that gave up before the window would be noticed.
    const QByteArray settings = Header
                                + section("SYSTEM_SETTING", "\"IS_FIRST\"=\"0\"\n\"WINDOW_TOP\"=dword:00000014\n"
                                                            "\"WINDOW_LEFT\"=dword:0000001e\n\"WINDOW_WIDTH\"=dword:000002bc\n"
                                                            "\"WINDOW_HEIGHT\"=dword:000001f4\n")
                                + section("HISTRY", "\"HISTRY_01\"=\"/docs/a.lgd\"\n\"HISTRY_02\"=\"/docs/b.lgd\"\n");
    file_.seed(settings);
    ASSERT_EQ(::chmod(QFile::encodeName(file_.path()).constData(), 0444), 0);
    // Starts as true so that reading the stored "0" is what makes it false.
    IsFirstRun = true;
    typWindowRect window;
    EXPECT_THROW(LoadSystemSettings(window), ERegistryWriteError);
    EXPECT_FALSE(IsFirstRun);
    EXPECT_EQ(window, (typWindowRect{30, 20, 700, 500}));
    EXPECT_EQ(recentFiles(), QStringList({"/docs/a.lgd", "/docs/b.lgd", "", "", ""}));
    // The refused write must leave the file as it was, byte for byte, and not shortened or half
    // rewritten.
    EXPECT_EQ(file_.contents(), settings);
}

TEST_F(ProgramSettingsTest, AFailedWriteOfTheStoreIsReported)
{
    // From here to the table, each saver's source is given some content, so every one of them has
    // something to write when its turn comes.
    OptionSettings.TemplateFile = "template.lgt";
    AddRecentFile(RecentFiles, "/docs/a.lgd");
    typReopenList reopen;
    reopen.Add(new typReopenEntry{"/docs/b.lgd"});
    InputHistory.AddEntry(UnicodeString::fromUtf16(InputKeyName), "Customer");
    CompanyInfo[0].CompanyName = "Company";
    const std::pair<const char*, std::function<void()>> savers[] = {
        {"options", [] { SaveOptionSettings(); }},
        {"window", [] { SaveWindowRect(typWindowRect{10, 20, 800, 600}); }},
        {"recent files", [] { SaveRecentFiles(); }},
        {"reopen list", [&] { SaveReopenState(true, reopen); }},
        {"input history", [] { InputHistory.Save(); }},
        {"company profiles", [] { SaveCompanyInfo(); }},
    };
    // Collects the savers that returned normally. Names are gathered instead of checked on the
    // spot, and an empty list at the end means that each one threw.
    std::vector<std::string> unreported;
    {
        // Nothing else writes a file while the limit holds; the results are checked after it.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit oldLimit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        rlimit small = oldLimit;
        // Sixteen bytes are fewer than the 36 characters of the store's version line, so no save
        // can fit. With SIGXFSZ ignored, the write fails with an error instead of ending the
        // process. Only the soft limit is lowered, which lets the process raise it again without
        // special rights.
        small.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        for (const auto& [name, save] : savers) {
            try {
                save();
                unreported.push_back(name);
            } catch (const ERegistryException&) {
            }
        }
        // The limit holds for the whole process, so it is lifted before the checks and the tests
        // that follow.
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldSignal);
    }
    EXPECT_EQ(unreported, std::vector<std::string>());
    // None of the failed saves may leave its first sixteen bytes behind as a damaged store.
    EXPECT_TRUE(file_.contents().isEmpty());
    // TearDown does not reset these two globals, so the test that filled them does.
    InputHistory.Clear();
    CompanyInfo[0] = typCompanyInfo();
}

TEST(WindowPlacement, AStoredRectangleIsUsedOnlyWhereItCanBeReached)
{
    // The screens stand side by side and cover x from 0 to 1920 and from 1920 to 3200. That is why
    // a left edge of 3500 counts as unreachable, while 1800 with a width of 800 merely spans both.
    const std::vector<typWindowRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    // A default rectangle is what PlaceWindowRect returns in place of a stored one it rejects.
    const typWindowRect standard;
    const struct {
        const char* what;
        typWindowRect stored;
        typWindowRect expected;
    } cases[] = {
        {"inside the first screen", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"on the second screen", {2000, 50, 800, 600}, {2000, 50, 800, 600}},
        {"partly off the right edge", {1800, 100, 800, 600}, {1800, 100, 800, 600}},
        {"minimised far away", {-32000, -32000, 160, 28}, standard},
        {"title bar above every screen", {100, -700, 800, 600}, standard},
        {"a screen that is gone", {3500, 100, 800, 600}, standard},
        {"no size", {100, 100, 0, 600}, standard},
        {"negative size", {100, 100, 800, -5}, standard},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceWindowRect(c.stored, screens), c.expected) << c.what;
    EXPECT_EQ(PlaceWindowRect(typWindowRect{5, 5, 10, 10}, {}), (typWindowRect{5, 5, 10, 10}))
        << "without screen information the rectangle stands";
}

// A new path goes first and the others move down. A known path leaves its old slot, so with "/c"
// in third place only "/a" and "/b" move. Gaps are not closed: "/a", empty, "/b" becomes "/c",
// "/a", empty, "/b", and the last slot drops out. An empty path changes nothing.
TEST(RecentFileList, NewestFirstFiveSlotsExactPaths)
{
    const struct {
        const char* what;
        QStringList before;
        const char* path;
        QStringList after;
    } cases[] = {
        {"first file", {}, "/a", {"/a", "", "", "", ""}},
        {"into free slots", {"/a", "", "/b", "", ""}, "/c", {"/c", "/a", "", "/b", ""}},
        {"known path moves up", {"/a", "/b", "/c", "/d", "/e"}, "/c", {"/c", "/a", "/b", "/d", "/e"}},
        {"full list drops the oldest", {"/a", "/b", "/c", "/d", "/e"}, "/f", {"/f", "/a", "/b", "/c", "/d"}},
        {"case matters", {"/A.lgd", "", "", "", ""}, "/a.lgd", {"/a.lgd", "/A.lgd", "", "", ""}},
        {"empty path", {"/a", "", "", "", ""}, "", {"/a", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        typRecentFileList list;
        // The list is passed in, so these cases work on their own lists and leave the global
        // RecentFiles alone.
        for (const QString& p : c.before)
            list.Add(new UnicodeString(p));
        AddRecentFile(list, c.path);
        QStringList got;
        for (const UnicodeString* p : list)
            got << *p;
        EXPECT_EQ(got, c.after) << c.what;
    }
}

} // namespace
