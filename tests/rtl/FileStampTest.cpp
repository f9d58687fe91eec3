// The look at a file the program wrote before it writes over it: bounded by what the caller
// could use, whatever the file's length or however it grows while it is read.
#include "platform/rtl/FileStamp.h"
#include "platform/rtl/RegularFile.h"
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

// A file is read whole only up to the bound: its length at the opening refuses a longer one
// unread, and one that grows past the bound after the opening is read one byte past it, no
// further.
TEST(FileStamp, AFileIsReadWholeOnlyUpToTheBound)
{
    constexpr qint64 bound = 1000;
    struct Case {
        const char* what;
        long long atOpening, afterOpening;
        bool tooLong;
    };
    const Case cases[] = {
        {"as long as the bound", bound, bound, false},
        {"one byte longer", bound + 1, bound + 1, true},
        {"grown within the bound", 10, bound, false},
        {"grown far past the bound", 10, 1LL << 30, true},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.lgd"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::writeFile(path, QByteArray(int(c.atOpening), 'x')));
        const TRegularFile file(QFile::encodeName(path).toStdString());
        ASSERT_TRUE(file.Opened());
        ASSERT_TRUE(setLength(path, c.afterOpening));
        QByteArray bytes("before");
        bool tooLong = false;
        ASSERT_TRUE(file.ReadAll(&bytes, bound, &tooLong));
        EXPECT_EQ(tooLong, c.tooLong);
        if (c.tooLong)
            EXPECT_EQ(bytes, QByteArray("before")) << "handed back";
        else
            EXPECT_EQ(bytes.size(), c.afterOpening);
    }
}

// A terabyte in the place of the file the stamp was taken of is told from its length alone, with
// the bytes asked for or not; unbounded, a file of the stamp's length is still compared.
TEST(FileStamp, AFileLongerThanTheBoundIsTooLongUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.lgd"));
    const TFileStamp stamp = TFileStamp::OfBytes("written");
    ASSERT_TRUE(testsupport::writeFile(path, "written"));
    EXPECT_EQ(stamp.StateOf(path, nullptr, 7), TFileStamp::TState::Same);
    EXPECT_EQ(stamp.StateOf(path, nullptr, 6), TFileStamp::TState::TooLong);
    ASSERT_TRUE(testsupport::writeFile(path, "WRITTEN"));
    EXPECT_EQ(stamp.StateOf(path), TFileStamp::TState::Changed);

    if (!setLength(path, 1LL << 40))
        GTEST_SKIP() << "no sparse file of a terabyte here";
    QByteArray now;
    EXPECT_EQ(stamp.StateOf(path, &now, 1 << 20), TFileStamp::TState::TooLong);
    EXPECT_TRUE(now.isEmpty());
    EXPECT_EQ(stamp.StateOf(path, nullptr, 1 << 20), TFileStamp::TState::TooLong);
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
