// The registry classes over the per-user file: key semantics, typed values, sharing between
// objects and processes, atomic rewrites and damaged files.
#include "platform/win/Registry.h"
#include "platform/win/RegistryStore.h"
#include "platform/rtl/FileReplacement.h"

#include "tests/common/OtherUsers.h"
#include "tests/common/RegistryTestSupport.h"
#include "tests/common/SmallDisk.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::ScopedRegistryFile;

const QString Header = "Windows Registry Editor Version 5.00\n\n";

TEST(Registry, LocationFollowsTheEnvironment)
{
    ScopedRegistryFile file;
    EXPECT_EQ(RegistryFilePath(), file.path());
    const QByteArray saved = qgetenv("LEDGRIN_REGISTRY_FILE");
    qunsetenv("LEDGRIN_REGISTRY_FILE");
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/xdg-test");
    EXPECT_EQ(RegistryFilePath(), "/tmp/xdg-test/ledgrin/registry.reg");
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(RegistryFilePath(), QDir::homePath() + "/.config/ledgrin/registry.reg");
    qputenv("XDG_CONFIG_HOME", xdg);
    qputenv("LEDGRIN_REGISTRY_FILE", saved);
}

TEST(Registry, WritesTheFileAtOnceAndASecondObjectSeesIt)
{
    ScopedRegistryFile file;
    TRegistry a;
    TRegistry b;
    ASSERT_TRUE(a.OpenKey("Software\\Brindlecove\\Test", true));
    EXPECT_EQ(a.CurrentPath(), "Software\\Brindlecove\\Test");
    a.WriteString("名前", QString::fromUtf16(u"株式会社テスト"));
    a.WriteInteger("Count", 12);

    // The file holds the change as soon as the call returns.
    EXPECT_EQ(file.text(), Header + "[HKEY_CURRENT_USER\\Software\\Brindlecove\\Test]\n"
                                    "\"名前\"=\"株式会社テスト\"\n\"Count\"=dword:0000000c\n\n");

    ASSERT_TRUE(b.OpenKey("software\\BRINDLECOVE\\test", false));
    EXPECT_EQ(b.ReadString("名前"), QString::fromUtf16(u"株式会社テスト"));
    EXPECT_EQ(b.ReadInteger("count"), 12);
    b.WriteInteger("COUNT", -1);
    EXPECT_EQ(a.ReadInteger("Count"), -1);
    // The name keeps the case it was created with.
    EXPECT_TRUE(file.text().contains("\"Count\"=dword:ffffffff"));
}

TEST(Registry, KeysNestDeleteRecursivelyAndListInCreationOrder)
{
    ScopedRegistryFile file;
    TRegistry r;
    EXPECT_TRUE(r.CreateKey("Software\\P\\Zeta\\Deep"));
    EXPECT_FALSE(r.CreateKey("SOFTWARE\\p\\zeta"));
    EXPECT_TRUE(r.CreateKey("Software\\P\\Alpha"));
    ASSERT_TRUE(r.OpenKey("\\Software\\P", false));
    EXPECT_TRUE(r.HasSubKeys());
    TStringList names;
    r.GetKeyNames(&names);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names[0], "Zeta");
    EXPECT_EQ(names[1], "Alpha");
    // A relative path opens below the open key.
    ASSERT_TRUE(r.OpenKey("Zeta", false));
    EXPECT_EQ(r.CurrentPath(), "Software\\P\\Zeta");
    r.WriteString("v", "1");
    EXPECT_TRUE(r.DeleteKey("\\Software\\P\\zeta"));
    EXPECT_FALSE(r.KeyExists("\\Software\\P\\Zeta\\Deep"));
    EXPECT_FALSE(r.DeleteKey("\\Software\\P\\Zeta"));
    EXPECT_TRUE(r.KeyExists("\\Software\\P\\Alpha"));
}

TEST(Registry, ValueTypesAndTheirErrors)
{
    ScopedRegistryFile file;
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\T", true));
    r.WriteString("s", "text");
    r.WriteExpandString("e", "%HOME%\\x");
    r.WriteInteger("i", 7);
    r.WriteBool("b", true);
    const unsigned char bytes[] = {1, 2, 0, 255};
    r.WriteBinaryData("bin", bytes, 4);

    EXPECT_EQ(r.GetDataType("s"), rdString);
    EXPECT_EQ(r.GetDataType("e"), rdExpandString);
    EXPECT_EQ(r.GetDataType("i"), rdInteger);
    EXPECT_EQ(r.GetDataType("bin"), rdBinary);
    EXPECT_EQ(r.GetDataType("missing"), rdUnknown);
    EXPECT_EQ(r.GetDataSize("s"), 10);  // UTF-16 with the terminator
    EXPECT_EQ(r.GetDataSize("missing"), -1);
    EXPECT_EQ(r.ReadString("e"), "%HOME%\\x");  // not expanded
    EXPECT_EQ(r.ReadString("missing"), "");
    EXPECT_TRUE(r.ReadBool("b"));
    unsigned char back[8] = {};
    EXPECT_EQ(r.ReadBinaryData("bin", back, 8), 4);
    EXPECT_EQ(back[3], 255);

    EXPECT_THROW(r.ReadString("i"), ERegistryException);
    EXPECT_THROW(r.ReadString("bin"), ERegistryException);
    EXPECT_THROW(r.ReadInteger("s"), ERegistryException);
    EXPECT_THROW(r.ReadInteger("missing"), ERegistryException);
    EXPECT_THROW(r.ReadBinaryData("bin", back, 2), ERegistryException);
    try {
        r.ReadString("i");
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message, "Invalid data type for 'i'");
    }

    EXPECT_TRUE(r.DeleteValue("S"));
    EXPECT_FALSE(r.ValueExists("s"));
    TStringList names;
    r.GetValueNames(&names);
    EXPECT_EQ(names.CommaText(), "e,i,b,bin");

    TRegistry ro;
    ASSERT_TRUE(ro.OpenKeyReadOnly("Software\\T"));
    EXPECT_THROW(ro.WriteString("x", "y"), ERegistryException);
    EXPECT_FALSE(ro.OpenKeyReadOnly("Software\\Missing"));
}

TEST(Registry, KeepsKeysItDoesNotKnow)
{
    ScopedRegistryFile file;
    const QString otherVendor = "[HKEY_CURRENT_USER\\Software\\Other Vendor\\Free]\n"
                                "\"History\"=hex(7):41,00,00,00,00,00\n\"Weird\"=hex(99):01\n\n";
    const QString machine = "[HKEY_LOCAL_MACHINE\\Software\\X]\n@=\"m\"\n\n";
    file.seed((Header + otherVendor + machine).toUtf8());
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\Mine", true));
    r.WriteString("a", "b");
    EXPECT_EQ(file.text(), Header + otherVendor + "[HKEY_CURRENT_USER\\Software\\Mine]\n\"a\"=\"b\"\n\n" + machine);
}

TEST(Registry, DamagedFileRaisesAndIsNeverOverwritten)
{
    ScopedRegistryFile file;
    const QByteArray broken = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\A]\n\"x\"=dword:zz\n";
    file.seed(broken);
    TRegistry r;
    EXPECT_FALSE(r.OpenKey("Software\\A", true));  // the class library answers by the result
    try {
        r.KeyExists("Software\\A");
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_TRUE(e.Message.contains(file.path()));
        EXPECT_TRUE(e.Message.contains("line 3"));
    }
    EXPECT_THROW(r.WriteString("x", "y"), ERegistryException);
    EXPECT_THROW(r.CreateKey("Software\\B"), ERegistryException);
    TRegistryIniFile ini("Software\\A");  // reports nothing
    EXPECT_THROW(ini.ReadString("S", "x", "d"), ERegistryException);
    EXPECT_THROW(ini.WriteString("S", "x", "d"), ERegistryException);
    EXPECT_EQ(file.contents(), broken);
}

// A settings file larger than one may be (a sparse file of a gigabyte) is refused before it is
// read, as too large, and never written over; and the store writes no file it would so refuse.
TEST(Registry, AFileLargerThanASettingsFileMayBeIsRefusedUnreadAndNoneSuchIsWritten)
{
    ScopedRegistryFile file;
    const qint64 gigabyte = qint64(1) << 30;
    file.seed(QByteArray());
    ASSERT_EQ(::truncate(QFile::encodeName(file.path()).constData(), gigabyte), 0);
    TRegistryIniFile ini("Software\\Brindlecove\\LedgrinPro");
    std::optional<ERegistryException> refused;
    const testsupport::ReadCount read = testsupport::readBy([&] {
        try {
            ini.ReadString("SETTING", "IS_REMAIN", "d");
        } catch (const ERegistryException& e) {
            refused = e;
        }
    });
    ASSERT_TRUE(refused) << "read";
    // The settings file is judged from its length; no more than the lock file's record is read.
    ASSERT_GE(read.bytes, 0) << "the kernel counts no reads of this process";
    EXPECT_LT(read.bytes, 4096);
    EXPECT_EQ(refused->Failure.Refusal.Fault, TFileFault::TooLong);
    EXPECT_EQ(refused->Failure.Path, file.path());
    EXPECT_EQ(refused->Failure.Size, gigabyte);
    EXPECT_EQ(refused->Message, QStringLiteral("Registry file '%1' is too large: 1073741824 bytes, more than the 67108864 a settings "
                                               "file may hold")
                                    .arg(file.path()));
    EXPECT_THROW(ini.WriteString("SETTING", "IS_REMAIN", "1"), ERegistryException);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file.path()).constData(), &st), 0);
    EXPECT_EQ(st.st_size, gigabyte);
    EXPECT_EQ(st.st_blocks, 0);

    ScopedRegistryFile small;
    small.seed((Header + "[HKEY_CURRENT_USER\\Software\\K]\n\"a\"=\"1\"\n").toUtf8());
    const QByteArray before = small.contents();
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\K", false));
    try {
        // Three bytes a character as the file holds it.
        r.WriteString("big", QString(qsizetype(MaxRegistryFileBytes / 3 + 1), QChar(u'請')));
        FAIL() << "written";
    } catch (const ERegistryWriteError& e) {
        EXPECT_EQ(e.Failure.Refusal.Fault, TFileFault::TooLong);
        EXPECT_GT(e.Failure.Size, MaxRegistryFileBytes);
    }
    EXPECT_EQ(small.contents(), before);
    EXPECT_EQ(r.ReadString("a"), "1");
}

using testsupport::inChild;

// Runs `body` as inChild does, in a child that may write no file larger than 4 KB, so that its
// rewrite of the settings fails half-way.
template <typename F>
int inChildWithSmallFiles(F body)
{
    return inChild([&body] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        return body();
    });
}

TEST(Registry, FailedWriteLeavesTheOldFileWholeAndNoLitter)
{
    ScopedRegistryFile file;
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\A", true));
    r.WriteString("keep", "old");
    const QByteArray before = file.contents();

    const int status = inChildWithSmallFiles([] {
        TRegistry child;
        child.OpenKey("Software\\A", false);
        try {
            child.WriteString("big", QString(20000, 'x'));
        } catch (const ERegistryException& e) {
            return e.Message.contains("Cannot write the registry file") ? 0 : 2;
        }
        return 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file.contents(), before);
    const QStringList left = QDir(file.folder()).entryList(QDir::Files);
    EXPECT_EQ(left, (QStringList{"registry.reg", "registry.reg.last", "registry.reg.lock"}));
}

TEST(Registry, ReadersNeverSeeAHalfWrittenFile)
{
    ScopedRegistryFile file;
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\A", true));
    r.WriteString("v", QString(3000, 'a'));
    const pid_t writer = fork();
    if (writer == 0) {
        TRegistry w;
        w.OpenKey("Software\\A", false);
        for (int i = 0; i < 200; ++i)
            w.WriteString("v", QString(3000 + (i % 2) * 5000, QChar('a' + i % 2)));
        _exit(0);
    }
    int reads = 0;
    for (;;) {
        const QString v = r.ReadString("v");  // a torn file would raise here
        ASSERT_TRUE(v == QString(3000, 'a') || v == QString(8000, 'b')) << v.size();
        ++reads;
        if (waitpid(writer, nullptr, WNOHANG) == writer)
            break;
    }
    EXPECT_GT(reads, 0);
}

TEST(Registry, ConcurrentWritersLoseNothing)
{
    ScopedRegistryFile file;
    auto writeMany = [](const char* prefix) {
        return [prefix] {
            TRegistry w;
            w.OpenKey("Software\\Shared", true);
            for (int i = 0; i < 40; ++i)
                w.WriteInteger(QString("%1%2").arg(prefix).arg(i), i);
            return 0;
        };
    };
    fflush(nullptr);
    const pid_t a = fork();
    if (a == 0)
        _exit(writeMany("a")());
    const pid_t b = fork();
    if (b == 0)
        _exit(writeMany("b")());
    waitpid(a, nullptr, 0);
    waitpid(b, nullptr, 0);
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\Shared", false));
    TStringList names;
    r.GetValueNames(&names);
    EXPECT_EQ(names.Count(), 80);
    EXPECT_EQ(r.ReadInteger("a39") + r.ReadInteger("b39"), 78);
}

using testsupport::FileWatch;

TEST(Registry, AFileNobodyElseChangedIsReadOnceAndEachChangeWrittenOnce)
{
    ScopedRegistryFile file;
    file.seed((Header + "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\SETTING]\n\"IS_REMAIN\"=\"1\"\n\n").toUtf8());
    FileWatch watch(file);
    ASSERT_TRUE(watch.ok());
    TRegistryIniFile ini("Software\\Brindlecove\\LedgrinPro");
    EXPECT_EQ(ini.ReadString("SETTING", "IS_REMAIN", "0"), "1");
    // A file changed just before it was read may be read once more; one this program wrote is
    // known as it is.
    ini.WriteString("SETTING", "IS_REMAIN", "0");
    EXPECT_EQ(watch.take().second, 1);

    struct Case {
        const char* what;
        std::function<void()> change;
        int rewrites;
    };
    const Case cases[] = {
        {"a value in a new section", [&] { ini.WriteString("NEW", "a", "b"); }, 1},
        {"an integer in a new section", [&] { ini.WriteInteger("NEWER", "n", 5); }, 1},
        {"a value that is there already", [&] { ini.WriteString("NEW", "a", "b"); }, 0},
        {"twenty values in one update",
         [&] {
             ini.RegIniFile()->BeginUpdate();
             for (int i = 0; i < 20; ++i)
                 ini.WriteInteger("BATCH", QString("V%1").arg(i), i);
             ini.RegIniFile()->EndUpdate();
         },
         1},
        {"a section erased", [&] { ini.EraseSection("NEWER"); }, 1},
        {"reads", [&] { EXPECT_EQ(ini.ReadInteger("BATCH", "V19", 0), 19); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const auto [reads, rewrites] = watch.take();
        EXPECT_EQ(reads, 0) << "the file was read again";
        EXPECT_EQ(rewrites, c.rewrites);
    }
    EXPECT_TRUE(file.text().contains("\"V19\"=dword:00000013"));
    EXPECT_FALSE(file.text().contains("NEWER"));
}

TEST(Registry, AChangeByAnotherProgramIsSeenAndKept)
{
    ScopedRegistryFile file;
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\S", true));
    r.WriteString("mine", "1");
    EXPECT_EQ(r.ReadString("theirs"), "");

    // Another program replaces the file ...
    EXPECT_EQ(inChild([] {
                  TRegistry other;
                  other.OpenKey("Software\\S", false);
                  other.WriteString("theirs", "2");
                  return 0;
              }),
              0);
    EXPECT_EQ(r.ReadString("theirs"), "2");
    r.WriteString("mine", "3");
    EXPECT_TRUE(file.text().contains("\"mine\"=\"3\"\n\"theirs\"=\"2\""));

    // ... or a hand edits it in place: the file stands as edited, what it left out gone too.
    file.seed((Header + "[HKEY_CURRENT_USER\\Software\\S]\n\"mine\"=\"edited\"\n\n").toUtf8());
    EXPECT_EQ(r.ReadString("mine"), "edited");
    EXPECT_EQ(r.ReadString("theirs"), "");

    // A file damaged meanwhile is reported, not served from memory, and left alone.
    const QByteArray broken = (Header + "[HKEY_CURRENT_USER\\Software\\S]\n\"mine\"=dword:zz\n").toUtf8();
    file.seed(broken);
    try {
        r.ReadString("mine");
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_TRUE(e.Message.contains(file.path()));
        EXPECT_TRUE(e.Message.contains("line 4"));
    }
    EXPECT_THROW(r.WriteString("mine", "4"), ERegistryException);
    EXPECT_EQ(file.contents(), broken);
}

// The settings file removed under the running program loses nothing the program held; a
// complete file another program puts in its place stands as written, one company's profile and
// not a mix of two.
TEST(Registry, AFileRemovedLosesNothingAndACompleteOneInItsPlaceStandsAsWritten)
{
    ScopedRegistryFile file;
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\P\\COMPANY_INFO_01", true));
    r.WriteString("NAME", "Brindle");
    r.WriteString("TEL", "03-1111");
    ASSERT_TRUE(r.OpenKey("\\Software\\P\\OPTIONS", true));
    r.WriteString("ROUND", "1");

    // Removed while the program runs: still read, and back with the next write.
    ASSERT_TRUE(QFile::remove(file.path()));
    EXPECT_EQ(r.ReadString("ROUND"), "1");
    r.WriteString("ROUND", "2");
    EXPECT_TRUE(file.text().contains("[HKEY_CURRENT_USER\\Software\\P\\COMPANY_INFO_01]\n\"NAME\"=\"Brindle\""));
    EXPECT_TRUE(file.text().contains("\"ROUND\"=\"2\""));

    // Removed again, and the next write changes nothing: the held settings go back all the same.
    // Left empty, it is as good as removed.
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "left empty" : "removed");
        ASSERT_TRUE(QFile::remove(file.path()));
        if (empty) {
            ASSERT_TRUE(QFile(file.path()).open(QIODevice::WriteOnly));
        }
        r.WriteString("ROUND", "2");
        EXPECT_TRUE(file.text().contains("\"NAME\"=\"Brindle\"")) << file.text().toStdString();
    }

    // Replaced by another company's complete file: its values and nothing else.
    const QByteArray theirs = (Header + "[HKEY_CURRENT_USER\\Software\\P\\COMPANY_INFO_01]\n\"NAME\"=\"Other\"\n\n").toUtf8();
    QFile other(file.folder() + QStringLiteral("/other.reg"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(theirs);
    other.close();
    ASSERT_EQ(::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(file.path()).constData()), 0);
    ASSERT_TRUE(r.OpenKey("\\Software\\P\\COMPANY_INFO_01", false));
    EXPECT_EQ(r.ReadString("NAME"), "Other");
    EXPECT_EQ(r.ReadString("TEL"), "");
    EXPECT_FALSE(r.KeyExists("\\Software\\P\\OPTIONS"));
    EXPECT_EQ(file.contents(), theirs);
    r.WriteString("FAX", "x");
    EXPECT_EQ(file.text(), QString::fromUtf8(theirs).replace("\"Other\"\n", "\"Other\"\n\"FAX\"=\"x\"\n"));
}

// The values the file holds under one key, as the parser alone reads them.
int valuesInFile(const ScopedRegistryFile& file, const QString& key)
{
    const TRegistryTree tree = ParseRegistryText(file.contents(), file.path());
    const TRegKeyNode* node = tree.FindKey(SplitRegistryPath("HKEY_CURRENT_USER\\" + key));
    return node ? int(node->Values().size()) : 0;
}

// The file removed while the store syncs its folder after its own rename: what the store held
// stays, and the next write puts it all back.
TEST(Registry, AFileRemovedRightAfterTheStoresOwnWriteLosesNothing)
{
    ScopedRegistryFile file;
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\Many", true));
    r.BeginUpdate();
    for (int i = 0; i < 100; ++i)
        r.WriteInteger(QString("k%1").arg(i), i);
    r.EndUpdate();
    SetReplacementStepHook([&](TReplacementStep step, const std::string& target) {
        if (step == TReplacementStep::Renamed && QFile::decodeName(target.c_str()).endsWith("/registry.reg"))
            QFile::remove(file.path());
    });
    r.WriteInteger("k100", 100);
    SetReplacementStepHook({});
    ASSERT_FALSE(QFile::exists(file.path()));
    r.WriteInteger("k101", 101);
    EXPECT_EQ(valuesInFile(file, "Software\\Many"), 102);
}

// A program looked at the settings while the file was gone; another program then wrote, and the
// file was removed again before the first looked once more. The first reads what the other
// wrote, and its next change keeps it.
TEST(Registry, WhatAnotherProgramWroteWhileTheFileWasGoneIsSeenAndKept)
{
    ScopedRegistryFile file;
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\G", true));
    r.WriteString("mine", "1");
    const QString path = file.path();
    auto otherWritesAndTheFileGoes = [&path](const char* value) {
        return inChild([&path, value] {
            TRegistry other;
            other.OpenKey("Software\\G", false);
            other.WriteString("theirs", value);
            return QFile::remove(path) ? 0 : 1;
        });
    };
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(r.ReadString("mine"), "1");

    ASSERT_EQ(otherWritesAndTheFileGoes("2"), 0);
    EXPECT_EQ(r.ReadString("theirs"), "2");

    ASSERT_EQ(otherWritesAndTheFileGoes("3"), 0);
    r.WriteString("mine", "4");
    EXPECT_TRUE(file.text().contains("\"mine\"=\"4\"\n\"theirs\"=\"3\"")) << file.text().toStdString();
}

// A backup links the settings file under another name (which moves the file's change time, as a
// sync tool's mode or attribute change does), another program reads it, and then the file is
// removed: the version the stores wrote last is still what a store restores, not an older one.
TEST(Registry, AFileLinkedByABackupAndThenRemovedLosesNothing)
{
    ScopedRegistryFile file;
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\B", true));
    r.WriteString("mine", "1");
    const QString path = file.path();
    EXPECT_EQ(inChild([&path] {
                  TRegistry other;
                  other.OpenKey("Software\\B", false);
                  other.WriteString("theirs", "2");
                  const QByteArray native = QFile::encodeName(path);
                  if (::link(native.constData(), (native + ".backup").constData()) != 0)
                      return 1;
                  if (other.ReadString("theirs") != "2")
                      return 2;
                  return QFile::remove(path) ? 0 : 3;
              }),
              0);
    r.WriteString("mine", "3");
    EXPECT_TRUE(file.text().contains("\"mine\"=\"3\"\n\"theirs\"=\"2\"")) << file.text().toStdString();
}

// Three programs write while a folder sync removes the file again and again: each program's
// values are all in the file at the end, the last ones written once the removals stopped.
TEST(Registry, ThreeWritersLoseNothingWhileTheFileIsRemovedAgainAndAgain)
{
    ScopedRegistryFile file;
    constexpr int Writers = 3;
    constexpr int Values = 60;
    int done[2];
    int go[2];
    ASSERT_EQ(::pipe(done), 0);
    ASSERT_EQ(::pipe(go), 0);
    fflush(nullptr);
    std::vector<pid_t> writers;
    for (int w = 0; w < Writers; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            int code = 0;
            try {
                TRegistry mine;
                mine.OpenKey("Software\\Shared", true);
                for (int i = 0; i < Values; ++i)
                    mine.WriteInteger(QString("w%1v%2").arg(w).arg(i), i);
                char byte = 0;
                // Told the parent, the writer waits until the removals have stopped.
                code = ::write(done[1], "d", 1) == 1 && ::read(go[0], &byte, 1) == 1 ? 0 : 2;
                mine.WriteInteger(QString("w%1last").arg(w), 1);
            } catch (...) {
                code = 3;
            }
            _exit(code);
        }
        writers.push_back(pid);
    }
    const pid_t remover = fork();
    if (remover == 0) {
        for (;;) {
            ::unlink(QFile::encodeName(file.path()).constData());
            ::usleep(2000);
        }
    }
    for (int w = 0; w < Writers; ++w) {
        char byte = 0;
        ASSERT_EQ(::read(done[0], &byte, 1), 1);
    }
    ::kill(remover, SIGKILL);
    ::waitpid(remover, nullptr, 0);
    ASSERT_EQ(::write(go[1], "ggg", Writers), Writers);
    for (const pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const int fd : {done[0], done[1], go[0], go[1]})
        ::close(fd);
    EXPECT_EQ(valuesInFile(file, "Software\\Shared"), Writers * (Values + 1));
}

// In a shared sticky folder another user made the settings' lock file a link to the user's
// private file, and another settings file a link to the user's private settings: neither a
// change of the settings, nor ledgrin-regmerge, nor a read goes through them, and each says why.
TEST(Registry, AnotherUsersLinkInASharedFolderIsNeitherLockedNorRead)
{
    const QByteArray secret = "the user's private notes\n";
    const QByteArray secretSettings = (Header + "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\SETTING]\n"
                                                "\"PIN\"=\"4711\"\n\n").toUtf8();
    const QString base = testsupport::asUserArgument();
    if (base.isEmpty()) {
        if (!testsupport::canActAsOtherUsers())
            GTEST_SKIP() << "only the superuser can lay out two users' files";
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString home = dir.filePath("home"), shared = dir.filePath("shared");
        ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const struct {
            QString path;
            QByteArray bytes;
        } privateFiles[] = {{home + "/notes.txt", secret}, {home + "/private.reg", secretSettings}};
        for (const auto& f : privateFiles) {
            ASSERT_TRUE(testsupport::writeFile(f.path, f.bytes));
            ASSERT_EQ(::chmod(QFile::encodeName(f.path).constData(), 0600), 0);
            ASSERT_TRUE(testsupport::giveTo(f.path, testsupport::TestUser));
        }
        const struct {
            QString link, to;
        } planted[] = {{shared + "/settings.reg.lock", home + "/notes.txt"}, {shared + "/planted.reg", home + "/private.reg"}};
        for (const auto& p : planted) {
            ASSERT_EQ(::symlink(QFile::encodeName(p.to).constData(), QFile::encodeName(p.link).constData()), 0);
            ASSERT_TRUE(testsupport::giveTo(p.link, testsupport::OtherUser));
        }
        // The merge command and its input where the user may run and read them.
        const QString command = QCoreApplication::applicationDirPath() + "/../bin/ledgrin-regmerge";
        if (QFileInfo::exists(command)) {
            ASSERT_TRUE(QFile::copy(command, dir.filePath("ledgrin-regmerge")));
            ASSERT_TRUE(testsupport::writeFile(dir.filePath("merge.reg"),
                                               (Header + "[HKEY_CURRENT_USER\\Software\\M]\n\"a\"=\"b\"\n\n").toUtf8()));
            ::chmod(QFile::encodeName(dir.filePath("merge.reg")).constData(), 0644);
        }

        EXPECT_EQ(testsupport::runCurrentTestAs(testsupport::TestUser, home, dir.path()), 0);

        for (const auto& f : privateFiles) {
            EXPECT_EQ(testsupport::readFile(f.path), f.bytes) << f.path.toStdString();
            EXPECT_EQ(testsupport::fileMode(f.path), mode_t(0600));
        }
        for (const auto& p : planted)
            EXPECT_TRUE(QFileInfo(p.link).isSymLink());
        return;
    }
    // The user's own run.
    ASSERT_NE(::geteuid(), 0u);
    const QString shared = base + "/shared";
    const QString refused = QStringLiteral("a link made by another user in a shared folder is not followed");
    const QByteArray home = qgetenv("LEDGRIN_REGISTRY_FILE");

    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(shared + "/settings.reg"));
    TRegistryIniFile ini("Software\\Brindlecove\\LedgrinPro");
    try {
        ini.WriteString("SYSTEM_SETTING", "PATH", "/usr/bin/ledgrin");
        ADD_FAILURE() << "the settings were changed under another user's lock link";
    } catch (const ERegistryException& e) {
        EXPECT_TRUE(e.Message.contains(refused)) << e.Message.toStdString();
    }
    if (QFileInfo::exists(base + "/ledgrin-regmerge")) {
        QByteArray out;
        EXPECT_EQ(testsupport::runProgram(base + "/ledgrin-regmerge", {base + "/merge.reg"}, &out), 1);
        EXPECT_TRUE(out.contains(refused.toUtf8())) << out.toStdString();
    }

    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(shared + "/planted.reg"));
    try {
        EXPECT_NE(ini.ReadString("SETTING", "PIN", ""), "4711");
        ADD_FAILURE() << "the settings were read through another user's link";
    } catch (const ERegistryException& e) {
        EXPECT_TRUE(e.Message.contains(refused)) << e.Message.toStdString();
    }
    qputenv("LEDGRIN_REGISTRY_FILE", home);
}

TEST(Registry, WhatAnotherProgramDeletedThroughTheStoreStaysDeleted)
{
    ScopedRegistryFile file;
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\D", true));
    r.WriteString("gone", "1");
    r.WriteString("kept", "1");
    EXPECT_EQ(inChild([] {
                  TRegistry other;
                  other.OpenKey("Software\\D", false);
                  return other.DeleteValue("gone") ? 0 : 1;
              }),
              0);
    EXPECT_FALSE(r.ValueExists("gone"));
    r.WriteString("kept", "2");
    EXPECT_FALSE(file.text().contains("\"gone\""));
}

TEST(Registry, UpdateWritesOnceAtTheEnd)
{
    ScopedRegistryFile file;
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\U", true));
    r.BeginUpdate();
    r.WriteString("a", "1");
    r.WriteString("b", "2");
    EXPECT_EQ(r.ReadString("a"), "1");  // the update's own changes are visible
    EXPECT_FALSE(file.text().contains("\"a\""));
    r.EndUpdate();
    EXPECT_TRUE(file.text().contains("\"a\"=\"1\"\n\"b\"=\"2\""));
}

// An update ended in the background is written on a thread of its own while its caller goes on.
// Until the write is over every other thread's look at the registry waits for it, and the
// caller's own reads see the update; FinishBackgroundUpdate waits for it, and tells a write that
// failed, which leaves the file as it was.
TEST(Registry, AnUpdateEndedInTheBackgroundIsWaitedForByEveryReaderAndItsFailureIsTold)
{
    ScopedRegistryFile file;
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\B", true));
    r.WriteString("keep", "old");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> held;
    SetReplacementStepHook([&](TReplacementStep step, const std::string&) {
        if (step == TReplacementStep::Written) {
            held.set_value();
            released.wait();
        }
    });
    r.BeginUpdate();
    r.WriteString("new", "1");
    r.EndUpdateInBackground();
    // The write is under way, held once its file is synced: the caller was not kept waiting.
    held.get_future().wait();
    auto other = std::async(std::launch::async, [] {
        return QString::fromUtf8(FormatRegistryText(*RegistryStore::Snapshot()));
    });
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(r.ReadString("new"), "1");
    RegistryStore::FinishBackgroundUpdate();
    SetReplacementStepHook({});
    EXPECT_TRUE(file.text().contains("\"new\"=\"1\""));
    EXPECT_TRUE(other.get().contains("new"));

    const QByteArray before = file.contents();
    const int status = inChildWithSmallFiles([] {
        TRegistry child;
        child.OpenKey("Software\\B", false);
        child.BeginUpdate();
        child.WriteString("big", QString(20000, 'x'));
        child.EndUpdateInBackground();
        try {
            RegistryStore::FinishBackgroundUpdate();
        } catch (const ERegistryException& e) {
            return e.Message.contains("Cannot write the registry file") ? 0 : 2;
        }
        return 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file.contents(), before);
}

// The settings file on a disk that fills up, behind a symbolic link, with its own permissions: a
// failed rewrite says why and keeps the file byte for byte, a good one writes through the link
// and keeps the mode, and a file made anew is private.
TEST(Registry, TheSettingsFileKeepsItsBytesItsLinkAndItsMode)
{
    ScopedRegistryFile scope;
    testsupport::SmallDisk disk(scope.folder() + "/disk");
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString real = disk.path("settings.reg");
    const QString link = scope.folder() + "/link.reg";
    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(real));
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\P", true));
    r.WriteString("keep", "old");
    EXPECT_EQ(testsupport::fileMode(real), 0600u);

    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, link));
    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(link));
    TRegistry viaLink;
    ASSERT_TRUE(viaLink.OpenKey("Software\\P", false));
    viaLink.WriteString("more", "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::fileMode(real), 0640u);
    QFile file(real);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    EXPECT_TRUE(before.contains("\"more\"=\"new\""));

    ASSERT_TRUE(disk.fill());
    try {
        viaLink.WriteString("big", QString(20000, 'x'));
        ADD_FAILURE() << "a rewrite on a full disk was reported as done";
    } catch (const ERegistryException& e) {
        EXPECT_TRUE(e.Message.contains(testsupport::systemReason(ENOSPC))) << e.Message.toStdString();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(testsupport::fileMode(real), 0640u);
}

} // namespace
