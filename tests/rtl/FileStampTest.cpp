// The look at a file the program wrote before it writes over it: bounded by what the caller
// could use, whatever the file's length or however it grows while it is read.
#include "platform/rtl/FileStamp.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

bool setLength(const QString& path, long long bytes)
{
    return ::truncate(QFile::encodeName(path).constData(), bytes) == 0;
}

} // namespace

// A terabyte in the place of the file the stamp was taken of is told from its length alone, with
// the bytes asked for or not, none of them read; unbounded, a file of the stamp's length is still
// compared.
TEST(FileStamp, AFileLongerThanTheBoundIsTooLongUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.lgd"));
    const TFileStamp stamp = TFileStamp::OfBytes("written");
    ASSERT_TRUE(testsupport::writeFile(path, "written"));
    TFileRefusal unread;
    EXPECT_FALSE(stamp.ChangedAt(path, &unread, nullptr, 7));
    EXPECT_FALSE(unread);
    EXPECT_FALSE(stamp.ChangedAt(path, &unread, nullptr, 6));
    EXPECT_EQ(unread.Fault, TFileFault::TooLong);
    ASSERT_TRUE(testsupport::writeFile(path, "WRITTEN"));
    EXPECT_TRUE(stamp.ChangedAt(path, &unread));
    EXPECT_FALSE(unread);

    if (!setLength(path, 1LL << 40))
        GTEST_SKIP() << "no sparse file of a terabyte here";
    QByteArray now;
    const testsupport::ReadCount count = testsupport::readBy([&] {
        EXPECT_FALSE(stamp.ChangedAt(path, &unread, &now, 1 << 20));
        EXPECT_EQ(unread.Fault, TFileFault::TooLong);
        EXPECT_TRUE(now.isEmpty());
        EXPECT_FALSE(stamp.ChangedAt(path, &unread, nullptr, 1 << 20));
        EXPECT_EQ(unread.Fault, TFileFault::TooLong);
    });
    ASSERT_GE(count.calls, 0) << "the kernel counts no reads of this process";
    EXPECT_EQ(count.calls, 0) << "told from its length alone";
}

// A link in the file's place is judged by the name it leads to, not by how it spells the way
// there: pointed at the same file through a second mount of its folder it still leads to the
// file; pointed at another file, it leads elsewhere. Run in a child with a mount namespace of its
// own, where the folder is mounted twice.
TEST(FileStamp, ALinkIsJudgedByTheFileItLeadsToNotByItsSpelling)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("c4")), twice = dir.filePath(QStringLiteral("c4twice"));
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(twice));
    const QString real = folder + QStringLiteral("/real.lgd"), other = folder + QStringLiteral("/other.lgd");
    ASSERT_TRUE(testsupport::writeFile(real, "document"));
    ASSERT_TRUE(testsupport::writeFile(other, "another"));
    const QString name = dir.filePath(QStringLiteral("s.lgd"));
    ASSERT_TRUE(QFile::link(real, name));
    const TFileStamp stamp = TFileStamp::OfBytes("document", QFileInfo(name).canonicalFilePath());
    ASSERT_EQ(stamp.LinkedElsewhere(name), QString());

    const pid_t child = ::fork();
    if (child == 0) {
        // No test macros here: the child answers by its exit status (77: no namespace of its own).
        const QByteArray from = QFile::encodeName(folder), to = QFile::encodeName(twice);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0)
            ::_exit(77);
        const auto pointAt = [&](const QString& target) { return QFile::remove(name) && QFile::link(target, name); };
        const bool sameByAnotherMount = pointAt(twice + QStringLiteral("/real.lgd"))
                                        && QFileInfo(name).canonicalFilePath() != stamp.File
                                        && stamp.LinkedElsewhere(name).isEmpty();
        const bool another = pointAt(other) && stamp.LinkedElsewhere(name) == QFileInfo(other).canonicalFilePath();
        ::_exit(sameByAnotherMount && another ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the link by the second mount was taken for another file";
}
