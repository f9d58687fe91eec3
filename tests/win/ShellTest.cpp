// Files, folders, the private temporary folder and starting programs.
#include "platform/win/ShellFiles.h"
#include "platform/win/ShellProcess.h"
#include "platform/win/TempFolder.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::readFile;
using testsupport::TmpDirScope;
using testsupport::writeFile;

namespace {

// Runs the file, temporary folder and process calls against real directories, links and child
// programs. The folder and file tests work inside a QTemporaryDir and look at the disk again after
// a call, so a refusal is checked for what it left untouched as well as for its result.
// TmpDirScope points the private folder lookup at such a directory, where the expected folder name
// ends in the real user id. The helper here reads permission bits with lstat, so a link would show
// its own mode and not that of its target.
mode_t modeOf(const QString& path)
{
    // Zeroed first, so a path that cannot be examined gives mode 0, which fails the comparisons
    // with 0700.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    // The mask drops the file type and the set-id and sticky bits: a folder's 040700 becomes 0700.
    return st.st_mode & 0777;
}

TEST(TempFolder, IsPrivateToTheUserAndRefusesWhatOthersPlanted)
{
    QTemporaryDir dir;
    // The directory is given with a trailing slash, yet the expected path has a single one before
    // "ledgrin-", so joining must not double it. The scopes further down pass no slash.
    TmpDirScope scope(dir.path() + u'/');
    const QString expected = dir.path() + QStringLiteral("/ledgrin-") + QString::number(::getuid()) + u'/';
    UnicodeString error;
    EXPECT_EQ(GetPrivateTempPath(&error), expected) << error.toStdString();
    EXPECT_EQ(modeOf(expected), 0700u);

    // A mode open to others is narrowed again.
    ::chmod(QFile::encodeName(expected).constData(), 0777);
    EXPECT_EQ(GetPrivateTempPath(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);

    const QString fresh = CreatePrivateTempFolder(QStringLiteral("lgd"), &error);
    ASSERT_FALSE(fresh.isEmpty()) << error.toStdString();
    // The caller's text is only a prefix; the rest of the name must differ from call to call,
    // which the second request with the same prefix checks.
    EXPECT_TRUE(fresh.startsWith(expected + QStringLiteral("lgd")));
    EXPECT_TRUE(fresh.endsWith(u'/'));
    EXPECT_EQ(modeOf(fresh), 0700u);
    EXPECT_NE(CreatePrivateTempFolder(QStringLiteral("lgd")), fresh);

    // A link planted where our folder goes is never used.
    QTemporaryDir other;
    // Takes over from the first scope for the rest of the test. Locals are destroyed in reverse
    // order, so it ends before the directory it names is deleted.
    TmpDirScope planted(other.path());
    const QString target = other.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(target);
    ASSERT_TRUE(QFile::link(target, other.path() + QStringLiteral("/ledgrin-") + QString::number(::getuid())));
    // A refusal is an empty path. QString compares null and empty as equal, so this accepts
    // either.
    EXPECT_EQ(GetPrivateTempPath(&error), QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(CreatePrivateTempFolder(QStringLiteral("x")), QString());
    // The refusal must come before anything is created, or a subfolder would turn up in the link's
    // target.
    EXPECT_TRUE(QDir(target).isEmpty());
}

TEST(TempFolder, RefusesAFolderOfAnotherUser)
{
    // Only root may give a folder away with chown, so the test is skipped for ordinary users.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to hand a folder to another user";
    QTemporaryDir dir;
    TmpDirScope scope(dir.path());
    const QByteArray folder = QFile::encodeName(dir.path()) + "/ledgrin-" + QByteArray::number(::getuid());
    ASSERT_EQ(::mkdir(folder.constData(), 0777), 0);
    // chown takes bare numbers, so no account with this id has to exist. Ownership alone must
    // cause the refusal, as the name is exactly the one looked for.
    ASSERT_EQ(::chown(folder.constData(), 12345, 12345), 0);
    EXPECT_EQ(GetPrivateTempPath(), QString());
}

TEST(ShellFiles, CreateDirectoryMakesOneLevelOnly)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    EXPECT_TRUE(CreateDirectory(a));
    // The file shows that the failing second call neither empties nor recreates the folder.
    ASSERT_TRUE(writeFile(a + QStringLiteral("/keep.txt"), "x"));
    EXPECT_FALSE(CreateDirectory(a)) << "exists";
    EXPECT_EQ(readFile(a + QStringLiteral("/keep.txt")), QByteArray("x"));
    EXPECT_FALSE(CreateDirectory(dir.filePath(QStringLiteral("b/c")))) << "parent missing";
    // A call that fails on a missing parent must not leave that parent behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b"))));
    EXPECT_FALSE(CreateDirectory(QString()));
}

TEST(ShellFiles, CopyFileReplacesOnlyWhenAllowedAndKeepsTheTargetOnFailure)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src.lgd"));
    const QString dst = dir.filePath(QStringLiteral("dst.lgd"));
    ASSERT_TRUE(writeFile(src, "new"));
    ASSERT_TRUE(writeFile(dst, "old"));
    // The third argument means "fail if the target exists": true refuses and leaves "old", false
    // replaces it with "new".
    EXPECT_FALSE(CopyFile(src, dst, true));
    EXPECT_EQ(readFile(dst), QByteArray("old"));
    EXPECT_TRUE(CopyFile(src, dst, false));
    EXPECT_EQ(readFile(dst), QByteArray("new"));
    UnicodeString error;
    EXPECT_FALSE(CopyFile(dir.filePath(QStringLiteral("missing")), dst, false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(CopyFile(src, dir.filePath(QStringLiteral("no/dir/x")), false));
    EXPECT_EQ(readFile(dst), QByteArray("new"));
    // The two are src.lgd and dst.lgd; neither the successful copy nor the failed ones may add a
    // third.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";
}

TEST(ShellFiles, RemoveFolderTreeNeverFollowsLinks)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/precious.txt"), "keep"));
    // The tree holds a nested folder, a hidden file and links at two depths, so removal has to
    // handle each of them before the top folder can go.
    const QString tree = dir.filePath(QStringLiteral("tree"));
    QDir().mkpath(tree + QStringLiteral("/deep/er"));
    ASSERT_TRUE(writeFile(tree + QStringLiteral("/deep/er/f.txt"), "x"));
    ASSERT_TRUE(writeFile(tree + QStringLiteral("/.hidden"), "x"));
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/link-to-folder")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/precious.txt"), tree + QStringLiteral("/deep/link-to-file")));

    EXPECT_TRUE(RemoveFolderTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(readFile(outside + QStringLiteral("/precious.txt")), QByteArray("keep"));

    // A link in place of the folder loses only the link.
    ASSERT_TRUE(QFile::link(outside, tree));
    EXPECT_TRUE(RemoveFolderTree(tree));
    EXPECT_FALSE(QFileInfo(tree).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));

    UnicodeString error;
    // A missing folder counts as a failure with a message, not as work already done.
    EXPECT_FALSE(RemoveFolderTree(dir.filePath(QStringLiteral("missing")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ShellFiles, CurrentAndProgramFolders)
{
    QTemporaryDir dir;
    // The working directory belongs to the whole process, so it is saved here and put back before
    // the temporary directory is deleted.
    const QString before = GetCurrentFolder();
    ASSERT_TRUE(SetCurrentFolder(dir.path()));
    // Both sides are resolved first, because the temporary path may itself lead through a link and
    // then differ in spelling from the reported one.
    EXPECT_EQ(QFileInfo(GetCurrentFolder()).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
    EXPECT_FALSE(SetCurrentFolder(dir.filePath(QStringLiteral("missing"))));
    ASSERT_TRUE(SetCurrentFolder(before));
}

TEST(ShellProcess, StartsProgramsAndReportsTheirEnd)
{
    UnicodeString error;
    EXPECT_EQ(ShellExecuteProgram(QStringLiteral("no-such-program-here"), QString(), SW_HIDE, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());

    // The inner quotes keep the script as one argument. Split at the spaces, sh would take "sleep"
    // alone as its script.
    auto p = ShellExecuteProgram(QStringLiteral("sh"), QStringLiteral("-c \"sleep 0.2; exit 3\""), SW_HIDE);
    ASSERT_NE(p, nullptr);
    DWORD code = 0;
    // A zero wait only polls. The child sleeps for 0.2 seconds, so it should still be running here
    // and have no exit code to give.
    EXPECT_EQ(p->Wait(0), WAIT_TIMEOUT);
    EXPECT_FALSE(p->ExitCode(&code));
    // The wait ends as soon as the child does; 5000 ms is only the upper limit.
    EXPECT_EQ(p->Wait(5000), WAIT_OBJECT_0);
    ASSERT_TRUE(p->ExitCode(&code));
    EXPECT_EQ(code, 3u);

    // The built-in tools run at once and are never the system's own "expand".
    EXPECT_TRUE(IsBuiltInTool(QStringLiteral("EXPAND.EXE")));
    EXPECT_TRUE(IsBuiltInTool(QStringLiteral("makecab")));
    EXPECT_FALSE(IsBuiltInTool(QStringLiteral("/usr/bin/expand2")));
    auto tool = ShellExecuteProgram(QStringLiteral("expand"), QStringLiteral("missing.cab . -F:*"), SW_HIDE);
    ASSERT_NE(tool, nullptr);
    // A zero wait already succeeds, since the tool has finished by the time the start call
    // returns. Its failure shows in the exit code and message, not as a null process.
    EXPECT_EQ(tool->Wait(0), WAIT_OBJECT_0);
    ASSERT_TRUE(tool->ExitCode(&code));
    EXPECT_EQ(code, 1u);
    EXPECT_TRUE(tool->Message().startsWith(QStringLiteral("expand:"))) << tool->Message().toStdString();
}

} // namespace
