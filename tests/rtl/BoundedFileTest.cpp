// The one way a file is read: a regular file only, no further than its kind's bound, looked at
// before it is read whole; what is read is counted by the kernel.
#include "platform/rtl/BoundedFile.h"
#include "platform/rtl/Streams.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

bool truncateTo(const QString& path, long long bytes)
{
    return ::truncate(QFile::encodeName(path).constData(), bytes) == 0;
}

} // namespace

// A file is read whole only up to the bound: its length at the opening refuses a longer one
// unread, and one that grows past the bound after the opening is read one byte past it, no
// further.
TEST(BoundedFile, AFileIsReadWholeOnlyUpToTheBound)
{
    constexpr qint64 bound = 1000;
    struct Case {
        const char* what;
        long long atOpening, afterOpening;
        bool tooLong;
        qint64 mostRead;
    };
    const Case cases[] = {
        {"as long as the bound", bound, bound, false, bound},
        {"one byte longer", bound + 1, bound + 1, true, 0},
        {"grown within the bound", 10, bound, false, bound},
        {"grown far past the bound", 10, 1LL << 30, true, bound + 1},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.lgd"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::writeFile(path, QByteArray(int(c.atOpening), 'x')));
        TBoundedFile file(QFile::encodeName(path).toStdString(), bound);
        ASSERT_TRUE(file.Opened());
        EXPECT_EQ(file.TooLong(), c.atOpening > bound);
        ASSERT_TRUE(truncateTo(path, c.afterOpening));
        QByteArray bytes("before");
        bool read = false;
        const testsupport::ReadCount count = testsupport::readBy([&] { read = file.ReadAll(&bytes); });
        ASSERT_GE(count.calls, 0) << "the kernel counts no reads of this process";
        EXPECT_EQ(read, !c.tooLong);
        EXPECT_LE(count.bytes, c.mostRead);
        if (c.mostRead == 0) {
            EXPECT_EQ(count.calls, 0) << "refused from its length, unread";
        }
        if (c.tooLong) {
            EXPECT_EQ(file.Refusal(), TFileRefusal{TFileFault::TooLong});
            EXPECT_EQ(bytes, QByteArray("before")) << "handed back";
        } else {
            EXPECT_FALSE(file.Refusal());
            EXPECT_EQ(bytes.size(), c.afterOpening);
        }
    }
}

// What cannot be read is refused, a pipe unopened, with the same refusal the reasons' table words;
// the raising calls name the file and carry it.
TEST(BoundedFile, WhatIsNoRegularFileIsRefusedUnopened)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe")), missing = dir.filePath(QStringLiteral("missing"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString path;
        TFileRefusal refusal;
    } cases[] = {
        {pipe, {TFileFault::NotAFile}},
        {missing, {TFileFault::Missing, ENOENT}},
        {dir.path(), {TFileFault::NotAFile}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        TBoundedFile file(QFile::encodeName(c.path).toStdString(), TBoundedFile::Unbounded);
        EXPECT_FALSE(file.Opened());
        EXPECT_EQ(file.Refusal(), c.refusal);
        std::string bytes;
        EXPECT_FALSE(file.ReadAll(&bytes));
        try {
            file.Require();
            ADD_FAILURE() << "not raised";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message.contains(c.path)) << e.Message.toStdString();
            EXPECT_EQ(e.Refusal, c.refusal);
        }
    }
}

// Parts and the next bytes in order are read no further than the bound: parts no further than
// the file's length at its opening either, the next bytes to a file's end, refusing it a byte
// past the bound; a stream over the file reads a window where a read lands, not what lies between.
TEST(BoundedFile, PartsAndTheNextBytesAreReadNoFurtherThanTheBound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parts"));
    QByteArray bytes(100, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);
    ASSERT_TRUE(testsupport::writeFile(path, bytes));
    const std::string native = QFile::encodeName(path).toStdString();

    TBoundedFile bounded(native, 60);
    EXPECT_TRUE(bounded.TooLong());
    EXPECT_EQ(bounded.Part<QByteArray>(50, 20), bytes.mid(50, 10)) << "no further than the bound";
    EXPECT_EQ(bounded.Part<QByteArray>(70, 5), QByteArray());
    char next[40];
    EXPECT_EQ(bounded.ReadNext(next, 40), 40);
    EXPECT_EQ(QByteArray(next, 40), bytes.left(40));
    EXPECT_EQ(bounded.ReadNext(next, 40), -1) << "a byte past the bound";
    EXPECT_EQ(bounded.Refusal(), TFileRefusal{TFileFault::TooLong});

    TBoundedFile whole(native, TBoundedFile::Unbounded);
    ASSERT_TRUE(truncateTo(path, 1LL << 30));
    EXPECT_EQ(whole.Part<QByteArray>(90, 50), bytes.mid(90)) << "no further than its length at the opening";
    TBoundedFileStream stream(whole);
    EXPECT_EQ(stream.Size(), 100);
    char four[4];
    const testsupport::ReadCount count = testsupport::readBy([&] {
        stream.SetPosition(2);
        stream.ReadBuffer(four, 4);
        stream.SetPosition(8);
        stream.ReadBuffer(four, 4);
    });
    EXPECT_EQ(QByteArray(four, 4), bytes.mid(8, 4));
    EXPECT_EQ(count.calls, 1) << "one window serves both";
    EXPECT_EQ(count.bytes, 98) << "the window from the first read on";
}
