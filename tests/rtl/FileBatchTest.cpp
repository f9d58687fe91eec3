#include "platform/rtl/FileBatch.h"

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A lot of more files than the desktop's usual limit of 1,024 open files (a report's pages as
// metafiles) is written within that limit: the temporaries it keeps open until the commit, for
// the locks that tell writers elsewhere they are at work, leave the program the most of it.
TEST(FileBatch, ALotOfMoreFilesThanTheUsualLimitOfOpenFilesIsWritten)
{
    QTemporaryDir dir;
    constexpr int Files = 1100;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit usual{1024, 1024};
        if (::setrlimit(RLIMIT_NOFILE, &usual) != 0)
            ::_exit(2);
        try {
            TFileBatch lot;
            for (int n = 1; n <= Files; ++n)
                lot.Add(dir.filePath(QStringLiteral("p%1.emf").arg(n, 4, 10, QChar(u'0'))), QByteArray::number(n));
            // The program still opens files of its own meanwhile.
            for (int n = 0; n < 256; ++n)
                if (::dup(0) < 0)
                    ::_exit(3);
            lot.Commit();
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s\n", e.Message.toLocal8Bit().constData());
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const QStringList files = filesIn(dir);
    ASSERT_EQ(files.size(), Files);
    EXPECT_EQ(testsupport::readFile(dir.filePath(files.last())), QByteArray::number(Files));
}
