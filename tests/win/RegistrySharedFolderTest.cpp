// The settings store where others reach its folder: files another user planted before the user's
// first use of a profile in a shared folder, named pipes, a lock that another process keeps, and
// writers killed at any step of a write while the file is removed under them. Each run of
// ledgrin-regmerge is given up after testsupport::Patience, so that one that would wait for good
// fails instead of holding the test.
#include "platform/win/Registry.h"
#include "platform/win/RegistryStore.h"
#include "platform/rtl/FileReplacement.h"

#include "tests/common/OtherUsers.h"
#include "tests/common/RegistryTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/common/TestWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::FileChanger;
using testsupport::LockHolder;
using testsupport::ScopedRegistryFile;

const QByteArray ExportHeader = "Windows Registry Editor Version 5.00\n\n";
const QByteArray OneKeyExport = ExportHeader + "[HKEY_CURRENT_USER\\Software\\M]\n\"a\"=\"b\"\n\n";

QString builtMergeCommand()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/ledgrin-regmerge");
}

// How ledgrin-regmerge is run: with the store's trace or not, in which locale, as which user.
struct MergeRun {
    bool traced = false;
    QString locale = QStringLiteral("C.UTF-8");
    uid_t uid = ::geteuid();
};

// Runs ledgrin-regmerge on `inputs` for the settings file `settings`, as `run` says; kills it and
// answers -2 when it has not ended after testsupport::Patience.
int mergeWithin(const QString& command, const QString& settings, const QStringList& inputs, QByteArray* out,
                const MergeRun& run = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), run.locale);
    environment.insert(QStringLiteral("LEDGRIN_REGISTRY_FILE"), settings);
    environment.remove(QStringLiteral("LEDGRIN_TRACE_REGISTRY"));
    if (run.traced)
        environment.insert(QStringLiteral("LEDGRIN_TRACE_REGISTRY"), QStringLiteral("1"));
    p.setProcessEnvironment(environment);
    if (run.uid != ::geteuid()) {
        const uid_t uid = run.uid;
        p.setChildProcessModifier([uid] {
            const gid_t gid = static_cast<gid_t>(uid);
            if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
                ::_exit(126);
        });
    }
    p.start(command, inputs);
    if (!p.waitForStarted(testsupport::Patience))
        return -1;
    const bool ended = p.waitForFinished(testsupport::Patience);
    if (!ended) {
        p.kill();
        p.waitForFinished(-1);
    }
    *out = p.readAll();
    if (!ended)
        return -2;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The record a store keeps in its lock file, naming the file at `path` as its last version.
QByteArray recordNaming(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QStringLiteral("written %1 %2 %3 %4.%5 %6.%7\n")
        .arg(qulonglong(st.st_dev))
        .arg(qulonglong(st.st_ino))
        .arg(qlonglong(st.st_size))
        .arg(qlonglong(st.st_mtim.tv_sec))
        .arg(qlonglong(st.st_mtim.tv_nsec))
        .arg(qlonglong(st.st_ctim.tv_sec))
        .arg(qlonglong(st.st_ctim.tv_nsec))
        .toLatin1();
}

// The value the other user's settings hold, which must never become the user's.
const QByteArray TheirSettings = ExportHeader + "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\COMPANY_INFO_01]\n"
                                          "\"NAME\"=\"Planted\"\n\n";

// Whether the store, reading the settings file at `path`, shows the other user's value.
bool theirValueRead(const QString& path)
{
    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(path));
    const auto tree = RegistryStore::Snapshot();
    return tree->FindKey(SplitRegistryPath(QStringLiteral("HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\COMPANY_INFO_01")))
           != nullptr;
}

} // namespace

// Before the user's first use of a profile in a shared sticky folder, another user planted its
// last version with a lock file whose record names it, their own settings file, named pipes as
// the file and as its last version, and a lock file they keep locked. ledgrin-regmerge of one
// key reads none of it, writes nothing, waits for nothing and says why; the store reads none of
// it either; every planted file stays as it was.
TEST(RegistrySharedFolder, NothingAnotherUserPlantedIsReadTakenOrWaitedFor)
{
    struct Profile {
        const char* name;
        const char* refusal;  // what ledgrin-regmerge says
        bool readRefused;     // whether reading the profile is refused, not merely empty
    };
    const Profile profiles[] = {
        {"last.reg", "its lock file", false},
        {"theirs.reg", "belongs to another user", true},
        {"pipe.reg", "is not a regular file", true},
        {"pipelast.reg", "its lock file", false},
        {"held.reg", "its lock file", false},
    };
    const QString base = testsupport::asUserArgument();
    if (base.isEmpty()) {
        if (!testsupport::canActAsOtherUsers())
            GTEST_SKIP() << "only the superuser can lay out two users' files";
        const QString command = builtMergeCommand();
        ASSERT_TRUE(QFileInfo::exists(command));
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString home = dir.filePath(QStringLiteral("home")), shared = dir.filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const auto plantFile = [&shared](const QString& name, const QByteArray& bytes, mode_t mode) {
            const QString path = shared + u'/' + name;
            return testsupport::writeFile(path, bytes) && ::chmod(QFile::encodeName(path).constData(), mode) == 0
                   && testsupport::giveTo(path, testsupport::OtherUser);
        };
        const auto plantPipe = [&shared](const QString& name) {
            const QString path = shared + u'/' + name;
            return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0 && ::chmod(QFile::encodeName(path).constData(), 0666) == 0
                   && testsupport::giveTo(path, testsupport::OtherUser);
        };
        ASSERT_TRUE(plantFile(QStringLiteral("last.reg.last"), TheirSettings, 0644));
        ASSERT_TRUE(plantFile(QStringLiteral("last.reg.lock"), recordNaming(shared + QStringLiteral("/last.reg.last")), 0666));
        ASSERT_TRUE(plantFile(QStringLiteral("theirs.reg"), TheirSettings, 0644));
        ASSERT_TRUE(plantPipe(QStringLiteral("pipe.reg")));
        ASSERT_TRUE(plantPipe(QStringLiteral("pipelast.reg.last")));
        ASSERT_TRUE(plantFile(QStringLiteral("pipelast.reg.lock"), recordNaming(shared + QStringLiteral("/pipelast.reg.last")), 0666));
        ASSERT_TRUE(plantFile(QStringLiteral("held.reg.lock"), QByteArray(), 0666));
        LockHolder theirLock(shared + QStringLiteral("/held.reg.lock"), testsupport::OtherUser);
        ASSERT_TRUE(theirLock.holding());
        QMap<QString, QByteArray> planted;
        for (const QString& name : QDir(shared).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            planted[name] = QFileInfo(shared + u'/' + name).isFile() ? testsupport::readFile(shared + u'/' + name) : QByteArray();
        // The merge command and its input where the user may run and read them.
        ASSERT_TRUE(QFile::copy(command, dir.filePath(QStringLiteral("ledgrin-regmerge"))));
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("merge.reg")), OneKeyExport));
        ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("merge.reg"))).constData(), 0644);

        EXPECT_EQ(testsupport::runCurrentTestAs(testsupport::TestUser, home, dir.path()), 0);

        for (auto it = planted.cbegin(); it != planted.cend(); ++it) {
            const QString path = shared + u'/' + it.key();
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << it.key().toStdString();
            EXPECT_EQ(st.st_uid, testsupport::OtherUser) << it.key().toStdString();
            if (S_ISREG(st.st_mode)) {
                EXPECT_EQ(testsupport::readFile(path), it.value()) << it.key().toStdString();
            }
        }
        // The user made no settings file of a planted profile: only locks where there were none.
        QStringList made = QDir(shared).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (auto it = planted.cbegin(); it != planted.cend(); ++it)
            made.removeAll(it.key());
        EXPECT_EQ(made, (QStringList{QStringLiteral("pipe.reg.lock"), QStringLiteral("theirs.reg.lock")}));
        return;
    }
    // The user's own run.
    ASSERT_NE(::geteuid(), 0u);
    const QByteArray home = qgetenv("LEDGRIN_REGISTRY_FILE");
    for (const Profile& p : profiles) {
        SCOPED_TRACE(p.name);
        const QString settings = base + QStringLiteral("/shared/") + QString::fromLatin1(p.name);
        QByteArray out;
        const int status = mergeWithin(base + QStringLiteral("/ledgrin-regmerge"), settings, {base + QStringLiteral("/merge.reg")}, &out);
        ASSERT_NE(status, -2) << "ledgrin-regmerge waited for good: " << out.toStdString();
        EXPECT_EQ(status, 1) << out.toStdString();
        EXPECT_TRUE(out.contains(p.refusal)) << out.toStdString();
        if (p.readRefused) {
            try {
                EXPECT_FALSE(theirValueRead(settings));
                ADD_FAILURE() << "read";
            } catch (const ERegistryException& e) {
                EXPECT_TRUE(e.Message.contains(QString::fromLatin1(p.refusal))) << e.Message.toStdString();
            }
        } else {
            EXPECT_FALSE(theirValueRead(settings));
        }
    }
    qputenv("LEDGRIN_REGISTRY_FILE", home);
}

// A named pipe as the settings file or as its last version, and a lock another process keeps:
// neither ledgrin-regmerge nor the store waits for good. A pipe is refused for what it is; a
// lock is waited for a while, then the error names the process that holds it and nothing is
// written, while reading goes on; once the lock is free, writing goes on too.
TEST(RegistrySharedFolder, APipeOrALockKeptElsewhereNeverMakesTheStoreWaitForGood)
{
    const QString command = builtMergeCommand();
    ASSERT_TRUE(QFileInfo::exists(command));
    ScopedRegistryFile file;
    const QString merge = file.folder() + QStringLiteral("/merge.reg");
    ASSERT_TRUE(testsupport::writeFile(merge, OneKeyExport));
    const QByteArray native = QFile::encodeName(file.path());
    QByteArray out;

    // A pipe as the settings file.
    ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
    int status = mergeWithin(command, file.path(), {merge}, &out);
    ASSERT_NE(status, -2) << "ledgrin-regmerge waited for good on a pipe";
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.contains("is not a regular file")) << out.toStdString();
    ASSERT_EQ(::unlink(native.constData()), 0);

    // A pipe as the last version, the file removed.
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("Software\\P"), true));
        r.WriteString(QStringLiteral("kept"), QStringLiteral("1"));
    }
    ASSERT_EQ(::unlink(native.constData()), 0);
    ASSERT_EQ(::unlink((native + ".last").constData()), 0);
    ASSERT_EQ(::mkfifo((native + ".last").constData(), 0600), 0);
    status = mergeWithin(command, file.path(), {merge}, &out);
    ASSERT_NE(status, -2) << "ledgrin-regmerge waited for good on a pipe";
    EXPECT_EQ(status, 0) << out.toStdString();
    EXPECT_TRUE(file.text().contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\M]"))) << file.text().toStdString();
    EXPECT_TRUE(QFileInfo(file.path() + QStringLiteral(".last")).isFile());

    // The lock kept by another process.
    const QByteArray before = file.contents();
    LockHolder holder(file.path() + QStringLiteral(".lock"));
    ASSERT_TRUE(holder.holding());
    const QString holdersWords = QStringLiteral("process %1").arg(holder.pid());
    ASSERT_TRUE(testsupport::writeFile(merge + QStringLiteral(".again"), ExportHeader + "[HKEY_CURRENT_USER\\Software\\M]\n\"a\"=\"c\"\n\n"));
    status = mergeWithin(command, file.path(), {merge + QStringLiteral(".again")}, &out);
    ASSERT_NE(status, -2) << "ledgrin-regmerge waited for good on a lock";
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.contains("is not written")) << out.toStdString();
    EXPECT_TRUE(out.contains(holdersWords.toUtf8())) << out.toStdString();
    EXPECT_EQ(file.contents(), before);

    TRegistry r;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\M"), false));
    EXPECT_EQ(r.ReadString(QStringLiteral("a")), QStringLiteral("b"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            r.WriteString(QStringLiteral("a"), QStringLiteral("d"));
            ADD_FAILURE() << "written under another process's lock";
        } catch (const ERegistryWriteError& e) {
            EXPECT_TRUE(e.Message.contains(holdersWords)) << e.Message.toStdString();
        }
    }
    EXPECT_EQ(r.ReadString(QStringLiteral("a")), QStringLiteral("b"));
    EXPECT_EQ(file.contents(), before);
    holder.free();
    r.WriteString(QStringLiteral("a"), QStringLiteral("d"));
    EXPECT_TRUE(file.text().contains(QStringLiteral("\"a\"=\"d\""))) << file.text().toStdString();
}

// A lock another process keeps while a backup or sync tool touches the lock file every second,
// or while a program rewrites it every second: ledgrin-regmerge gives up all the same, names the
// process that holds the lock and writes nothing, while the file still changes.
TEST(RegistrySharedFolder, ALockKeptWhileItsFileChangesIsGivenUpOnAllTheSame)
{
    const QString command = builtMergeCommand();
    ASSERT_TRUE(QFileInfo::exists(command));
    const struct {
        const char* what;
        FileChanger::Change change;
    } cases[] = {{"touched", FileChanger::Change::Touch}, {"rewritten", FileChanger::Change::Rewrite}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedRegistryFile file;
        {
            TRegistry r;
            ASSERT_TRUE(r.OpenKey(QStringLiteral("Software\\M"), true));
            r.WriteString(QStringLiteral("a"), QStringLiteral("b"));
        }
        const QByteArray before = file.contents();
        const QString merge = file.folder() + QStringLiteral("/merge.reg");
        ASSERT_TRUE(testsupport::writeFile(merge, ExportHeader + "[HKEY_CURRENT_USER\\Software\\M]\n\"a\"=\"c\"\n\n"));
        LockHolder holder(file.path() + QStringLiteral(".lock"));
        ASSERT_TRUE(holder.holding());
        FileChanger changer(file.path() + QStringLiteral(".lock"), c.change, testsupport::Patience);
        QByteArray out;
        const int status = mergeWithin(command, file.path(), {merge}, &out);
        EXPECT_TRUE(changer.stop()) << "the merge waited until the lock file stopped changing";
        ASSERT_NE(status, -2) << "ledgrin-regmerge waited for good: " << out.toStdString();
        EXPECT_EQ(status, 1) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("process %1").arg(holder.pid()).toUtf8())) << out.toStdString();
        EXPECT_EQ(file.contents(), before);
    }
}

// With LEDGRIN_TRACE_REGISTRY set, ledgrin-regmerge says on its standard error which view of
// the settings it took (the file removed: the version the stores wrote last) and what it wrote,
// and why a write was refused; without it, nothing.
TEST(RegistrySharedFolder, TheTraceSaysWhichViewWasTakenAndWhyAWriteWasRefused)
{
    const QString command = builtMergeCommand();
    ASSERT_TRUE(QFileInfo::exists(command));
    ScopedRegistryFile file;
    const QString merge = file.folder() + QStringLiteral("/merge.reg");
    ASSERT_TRUE(testsupport::writeFile(merge, OneKeyExport));
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("Software\\P"), true));
        r.WriteString(QStringLiteral("kept"), QStringLiteral("1"));
    }
    ASSERT_TRUE(QFile::remove(file.path()));
    QByteArray out;
    ASSERT_EQ(mergeWithin(command, file.path(), {merge}, &out, {.traced = true}), 0) << out.toStdString();
    const QByteArray path = QFile::encodeName(file.path());
    EXPECT_TRUE(out.contains("ledgrin registry: view of " + path + ": the file gone: the version the stores wrote last"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("ledgrin registry: wrote " + path)) << out.toStdString();

    ASSERT_EQ(::chmod(path.constData(), 0444), 0);
    const QByteArray before = file.contents();
    ASSERT_TRUE(testsupport::writeFile(merge, ExportHeader + "[HKEY_CURRENT_USER\\Software\\M]\n\"a\"=\"c\"\n\n"));
    ASSERT_EQ(mergeWithin(command, file.path(), {merge}, &out, {.traced = true}), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("ledgrin registry: write refused: Cannot write the registry file '" + path + "'")) << out.toStdString();
    EXPECT_EQ(file.contents(), before);

    ASSERT_EQ(mergeWithin(command, file.path(), {merge}, &out), 1) << out.toStdString();
    EXPECT_FALSE(out.contains("ledgrin registry:")) << out.toStdString();
}

// With the trace on, ledgrin-regmerge tells of what hides a setting: a read served from what the
// process holds, the file not read again; a merge that changes nothing and so writes nothing; and
// of a refused write, what it is about as the user is told it, not the system's bare reason.
TEST(RegistrySharedFolder, TheTraceTellsOfReadsFromWhatIsHeldOfWritesOfNothingAndWhatARefusalIsAbout)
{
    const QString command = builtMergeCommand();
    ASSERT_TRUE(QFileInfo::exists(command));
    QTemporaryDir dir;
    // Open to the test user, who runs the merge in a folder of the superuser's.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString merge = dir.filePath(QStringLiteral("merge.reg"));
    ASSERT_TRUE(testsupport::writeFile(merge, OneKeyExport));
    ASSERT_EQ(::chmod(QFile::encodeName(merge).constData(), 0644), 0);
    const QString copied = dir.filePath(QStringLiteral("ledgrin-regmerge"));
    ASSERT_TRUE(QFile::copy(command, copied));

    const QString fresh = dir.filePath(QStringLiteral("fresh/registry.reg"));
    QByteArray out;
    ASSERT_EQ(mergeWithin(copied, fresh, {merge, merge}, &out, {.traced = true}), 0) << out.toStdString();
    const QByteArray path = QFile::encodeName(fresh);
    EXPECT_EQ(out.count("ledgrin registry: wrote "), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("ledgrin registry: view of " + path + ": what this process holds, the file unchanged (inode "))
        << out.toStdString();
    EXPECT_TRUE(out.contains("ledgrin registry: no change to " + path + ": nothing written\n")) << out.toStdString();

    struct Refusal {
        const char* folder;
        mode_t fileMode;
        uid_t user;
        QString told;    // in the user's message, in Japanese
        QString traced;  // the end of the trace's line
    };
    std::vector<Refusal> refusals = {
        {"marked", 0444, ::geteuid(), QStringLiteral("読み取り専用になっている"), QStringLiteral("(the file is marked read-only)")},
    };
    // The superuser's copy of the settings, read by the user, who may not write in its folder.
    if (testsupport::canActAsOtherUsers())
        refusals.push_back({"admin", 0644, testsupport::TestUser,
                            QStringLiteral("ユーザー「root」のフォルダーにあって、このユーザーには変更が許されていない"),
                            QStringLiteral("(in the folder '%1' of user root, which this user may not change)")
                                .arg(dir.filePath(QStringLiteral("admin")))});
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.folder);
        const QString folder = dir.filePath(QString::fromLatin1(r.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        const QString settings = folder + QStringLiteral("/registry.reg");
        const QByteArray before = ExportHeader + "[HKEY_CURRENT_USER\\Software\\M]\n\"a\"=\"old\"\n\n";
        ASSERT_TRUE(testsupport::writeFile(settings, before));
        ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), r.fileMode), 0);
        const MergeRun run{.traced = true, .locale = QStringLiteral("ja_JP.UTF-8"), .uid = r.user};
        ASSERT_EQ(mergeWithin(copied, settings, {merge}, &out, run), 1) << out.toStdString();
        const QString text = QString::fromUtf8(out);
        EXPECT_TRUE(text.contains(r.told)) << out.toStdString();
        const qsizetype at = text.indexOf(QStringLiteral("ledgrin registry: write refused: "));
        ASSERT_GE(at, 0) << out.toStdString();
        EXPECT_TRUE(text.mid(at, text.indexOf(u'\n', at) - at).endsWith(r.traced)) << out.toStdString();
        EXPECT_EQ(testsupport::readFile(settings), before);
    }
}

namespace {

// The values the store shows under a key, read by a process of its own that holds nothing of
// the settings yet.
int valuesReadAfresh(const QString& key)
{
    return testsupport::inChild([&key] {
        TRegistry r;
        if (!r.OpenKey(key, false))
            return 0;
        TStringList names;
        r.GetValueNames(&names);
        return int(names.Count());
    });
}

} // namespace

// A writer killed at each step of a write (its temporary made, written, renamed into place with
// the folder not yet synced), another program reading the settings afterwards, and then the
// file removed (by a folder sync, say): a program that starts afresh still reads every value,
// and its write leaves no temporary of the killed one behind.
TEST(RegistrySharedFolder, AWriterKilledAtAnyStepLeavesAVersionTheStoresKnowAsTheirOwn)
{
    const struct {
        const char* what;
        TReplacementStep step;
    } kills[] = {
        {"its folder found", TReplacementStep::Placed},
        {"its temporary written", TReplacementStep::Written},
        {"its file renamed into place", TReplacementStep::Renamed},
    };
    constexpr int Values = 60;
    for (const auto& kill : kills) {
        SCOPED_TRACE(kill.what);
        // Every store works in a process of its own: this one holds nothing of the settings.
        ScopedRegistryFile file;
        ASSERT_EQ(testsupport::inChild([] {
                      TRegistry r;
                      r.OpenKey(QStringLiteral("Software\\K"), true);
                      r.BeginUpdate();
                      for (int i = 0; i < Values; ++i)
                          r.WriteInteger(QStringLiteral("k%1").arg(i), i);
                      r.EndUpdate();
                      return 0;
                  }),
                  0);
        const QString path = file.path();
        const TReplacementStep step = kill.step;
        EXPECT_EQ(testsupport::inChild([&path, step] {
                      SetReplacementStepHook([&path, step](TReplacementStep at, const std::string& target) {
                          if (at == step && QFile::decodeName(target.c_str()) == path)
                              ::raise(SIGKILL);
                      });
                      TRegistry r;
                      r.OpenKey(QStringLiteral("Software\\K"), false);
                      r.WriteInteger(QStringLiteral("killed"), 1);
                      return 0;
                  }),
                  -SIGKILL);
        EXPECT_GE(valuesReadAfresh(QStringLiteral("Software\\K")), Values) << "read between the kill and the removal";
        ASSERT_TRUE(QFile::remove(path));
        EXPECT_EQ(testsupport::inChild([] {
                      TRegistry r;
                      if (!r.OpenKey(QStringLiteral("Software\\K"), false))
                          return 1;
                      TStringList names;
                      r.GetValueNames(&names);
                      r.WriteInteger(QStringLiteral("after"), 1);
                      return names.Count() >= Values ? 0 : 2;
                  }),
                  0)
            << "the settings were lost with the file";
        EXPECT_GE(valuesReadAfresh(QStringLiteral("Software\\K")), Values + 1);
        EXPECT_EQ(QDir(file.folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{QStringLiteral("registry.reg"), QStringLiteral("registry.reg.last"), QStringLiteral("registry.reg.lock")}));
    }
}
