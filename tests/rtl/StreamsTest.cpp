/*
 * Checks the memory, file and temporary-file streams and the critical section through what a
 * caller can observe: sizes, positions, bytes and exceptions. The stream tests depend on the order
 * of their steps, since each read, write or seek starts from the position the one before it left.
 * File tests work in a temporary directory of their own and use inner blocks to close one stream,
 * and so release its share mode, before the next opens the same file. The locking test uses a
 * second thread, because ownership belongs to a thread.
 */
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/rtl/SyncObjs.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

namespace {

QString pathIn(const QTemporaryDir& dir, const char* name)
{
    return dir.filePath(QString::fromUtf8(name));
}

} // namespace

TEST(MemoryStream, ReadWriteSeekAndShortReads)
{
    TMemoryStream m;
    m.WriteBuffer("abcdef", 6);
    EXPECT_EQ(m.Size(), 6);
    EXPECT_EQ(m.Position(), 6);
    // Two back from the end of six bytes is offset 4, so the read of 8 below returns only the two
    // bytes left, and the one after it returns 0.
    m.Seek(-2, soEnd);
    char buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(m.Read(buf, 8), 0);
    m.SetPosition(1);
    // From position 1 five bytes remain. Read would return a short count, but ReadBuffer must
    // deliver all six or throw.
    EXPECT_THROW(m.ReadBuffer(buf, 6), EReadError);
    EXPECT_THROW(m.Seek(-1, soBeginning), EStreamError);
    // Writing past the end fills the gap with zeros.
    m.Seek(8, soBeginning);
    m.WriteBuffer("x", 1);
    // The explicit length 9 is needed because the zeros at offsets 6 and 7 would otherwise end the
    // literal early.
    EXPECT_EQ(m.Bytes(), QByteArray("abcdef\0\0x", 9));
    m.SetSize(3);
    // The position stood at 9, past the new end, so shrinking must pull it back to 3.
    EXPECT_EQ(m.Position(), 3);
    EXPECT_EQ(m.Bytes(), QByteArray("abc"));
}

TEST(MemoryStream, BytesCutOffReadAsZerosWhenTheStreamGrowsAgain)
{
    TMemoryStream m;
    m.WriteBuffer("abcdefgh", 8);
    m.SetSize(2);
    m.SetSize(5);
    // Growing from 2 to 5 must not bring back the old "cde".
    EXPECT_EQ(m.Bytes(), QByteArray("ab\0\0\0", 5));
    m.SetSize(1);
    // The same rule for growth by writing: the seek to 4 passes the end at 1, and the write must
    // zero offsets 1 to 3.
    m.Seek(4, soBeginning);
    m.WriteBuffer("z", 1);
    EXPECT_EQ(m.Bytes(), QByteArray("a\0\0\0z", 5));
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Read(nullptr, 4), 0);
}

TEST(MemoryStream, ManyMegabytesWrittenInPiecesReadBackWhole)
{
    // Past 4 MiB the buffer moves to large pages as it grows; every byte must come along.
    TMemoryStream m;
    // A thousand pieces of 12011 bytes make 12,011,000 bytes, so the 4 MiB mark falls inside the
    // 350th piece and not on a boundary between writes.
    QByteArray piece(12011, Qt::Uninitialized);
    QByteArray expected;
    for (int n = 0; n < 1000; ++n) {
        // Each piece starts its byte pattern 31 further on than the last, so neighbouring pieces
        // differ and a misplaced one shows.
        for (qsizetype i = 0; i < piece.size(); ++i)
            piece[i] = char((n * 31 + i) & 0xFF);
        m.WriteBuffer(piece.constData(), int(piece.size()));
        expected += piece;
    }
    EXPECT_EQ(m.Size(), expected.size());
    EXPECT_TRUE(m.Bytes() == expected);
    TMemoryStream copy;
    // The source still stands at its end after the writes, so this also shows that loading takes
    // the whole stream, not the rest from its position.
    copy.LoadFromStream(&m);
    EXPECT_EQ(copy.Position(), 0);
    EXPECT_TRUE(copy.Bytes() == expected);
}

TEST(MemoryStream, CopyFromWholeOrPart)
{
    TMemoryStream src;
    src.WriteBuffer("0123456789", 10);
    TMemoryStream all;
    // A count of 0 means the whole source from its start: src stands at 10 here, yet all ten bytes
    // are copied.
    EXPECT_EQ(all.CopyFrom(&src, 0), 10);
    EXPECT_EQ(all.Bytes(), QByteArray("0123456789"));
    src.SetPosition(4);
    TMemoryStream part;
    // A count above 0 copies from the current position, here offsets 4 to 6.
    EXPECT_EQ(part.CopyFrom(&src, 3), 3);
    EXPECT_EQ(part.Bytes(), QByteArray("456"));
    src.SetPosition(8);
    EXPECT_THROW(part.CopyFrom(&src, 5), EReadError);
}

TEST(FileStream, ModesAndErrors)
{
    QTemporaryDir dir;
    const QString name = pathIn(dir, "日本語.bin");
    EXPECT_THROW(TFileStream(name, fmOpenRead), EFOpenError);
    {
        TFileStream f(name, fmCreate);
        f.WriteBuffer("hello world", 11);
        EXPECT_EQ(f.Size(), 11);
    }
    {
        TFileStream f(name, fmOpenRead | fmShareDenyWrite);
        char buf[5];
        f.Seek(6, soBeginning);
        f.ReadBuffer(buf, 5);
        EXPECT_EQ(std::string(buf, 5), "world");
        EXPECT_EQ(f.Write("x", 1), 0) << "a read-only stream writes nothing";
        EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
        // Another reader may share; a writer is refused while reading is shared deny-write.
        TFileStream other(name, fmOpenRead | fmShareDenyWrite);
        // The share mode of the stream already open decides: f denies writers, so both read-write
        // and create are refused, and an exclusive open fails because others hold the file.
        EXPECT_THROW(TFileStream(name, fmOpenReadWrite), EFOpenError);
        EXPECT_THROW(TFileStream(name, fmCreate), EFCreateError);
        EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareExclusive), EFOpenError);
    }
    {
        TFileStream f(name, fmOpenReadWrite | fmShareExclusive);
        EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyWrite), EFOpenError);
        f.Seek(0, soEnd);
        f.WriteBuffer("!", 1);
        // The file holds "hello world!" by now, 12 bytes; cutting it to 5 leaves the "hello" read
        // back below.
        f.SetSize(5);
        EXPECT_EQ(f.Size(), 5);
    }
    {
        // The file survived the refused create above, and writing without a share mode works.
        TFileStream f(name, fmOpenWrite);
        EXPECT_EQ(f.Size(), 5);
    }
    TMemoryStream m;
    m.LoadFromFile(name);
    EXPECT_EQ(m.Bytes(), QByteArray("hello"));
    EXPECT_THROW(TFileStream(pathIn(dir, "missing/x.bin"), fmCreate), EFCreateError);
    EXPECT_THROW(TFileStream(dir.path(), fmOpenRead), EFOpenError);
    try {
        TFileStream f(pathIn(dir, "none.bin"), fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("none.bin"))) << e.what();
    }
}

TEST(TempFile, PrivateUniqueAndRemoved)
{
    QTemporaryDir dir;
    QString first;
    {
        TTempFile a(QStringLiteral("VOR"), dir.path());
        TTempFile b(QStringLiteral("VOR"), dir.path());
        // Kept outside the block, since the removal can be checked only after a is destroyed.
        first = a.FileName();
        EXPECT_NE(a.FileName(), b.FileName());
        EXPECT_TRUE(QFileInfo(a.FileName()).fileName().startsWith(QStringLiteral("VOR")));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &st), 0);
        // The mask drops the file type bits; what remains must be read and write for the owner
        // alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        a.WriteBuffer("page", 4);
        a.SetPosition(0);
        char buf[4];
        a.ReadBuffer(buf, 4);
        EXPECT_EQ(std::string(buf, 4), "page");
    }
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_THROW(TTempFile(QStringLiteral("VOR"), dir.filePath(QStringLiteral("absent"))), EFCreateError);
}

TEST(CriticalSection, ReentrantAndExclusive)
{
    TCriticalSection cs;
    cs.Enter();
    cs.Enter(); // the holder may enter again
    bool otherGot = true;
    // The try must come from another thread, as the holder would simply enter again. otherGot
    // starts true, so false can only come from TryEnter, and join finishes the write before it is
    // read.
    std::thread([&] { otherGot = cs.TryEnter(); }).join();
    EXPECT_FALSE(otherGot);
    // Two Enters need two Leaves before another thread can get in.
    cs.Leave();
    cs.Leave();
    std::thread([&] {
        otherGot = cs.TryEnter();
        if (otherGot)
            cs.Leave();
    }).join();
    EXPECT_TRUE(otherGot);
}
