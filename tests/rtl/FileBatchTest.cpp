#include "platform/rtl/FileBatch.h"

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
}

} // namespace

// A lot replaces older files only when it commits, keeps their permissions, and a failure part
// way through leaves the older files as they were and no temporary behind.
TEST(FileBatch, OlderFilesStayUntilCommitAndSurviveAFailure)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("p001.wmf")), b = dir.filePath(QStringLiteral("p002.wmf"));
    ASSERT_TRUE(testsupport::writeFile(a, "old a"));
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0640), 0);

    {
        TFileBatch lot;
        lot.Add(a, "new a");
        EXPECT_THROW(lot.Add(dir.filePath(QStringLiteral("missing/p.wmf")), "x"), EFCreateError);
        EXPECT_THROW(lot.Add(dir.path(), "x"), EFCreateError) << "a folder's name";
        EXPECT_EQ(testsupport::readFile(a), QByteArray("old a"));
        EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("p001.wmf")}) << "temporaries removed at the failure";
    }
    {
        TFileBatch dropped;  // freed without committing
        dropped.Add(a, "never");
    }
    EXPECT_EQ(testsupport::readFile(a), QByteArray("old a"));
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("p001.wmf")});

    TFileBatch lot;
    lot.Add(a, "new a");
    lot.Add(b, QByteArray());
    EXPECT_EQ(testsupport::readFile(a), QByteArray("old a"));
    lot.Commit();
    EXPECT_EQ(testsupport::readFile(a), QByteArray("new a"));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_EQ(filesIn(dir), (QStringList{QStringLiteral("p001.wmf"), QStringLiteral("p002.wmf")}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
