// The look at a file the program wrote before it writes over it: bounded by what the caller
// could use, whatever the file's length or however it grows while it is read.
#include "platform/rtl/FileStamp.h"
#include "platform/rtl/RegularFile.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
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
