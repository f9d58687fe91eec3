// Why a document file was not opened or saved: one refusal handed up from whatever reader found
// it, told to the user in one sentence whose reason comes from the reasons' table, and to the
// document trace with what the reader found in its own words.
#include "model/DocFile.h"
#include "model/DocFileMessages.h"
#include "model/DocFileTrace.h"
#include "platform/win/Cabinet.h"
#include "platform/win/CabinetTools.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Takes the document trace's lines while it lives.
struct TracedLines {
    QStringList lines;
    const TTraceSink sink = [this](const QString& line) { lines << line; };
    TracedLines() { DocTrace.SetSinkForTest(&sink); }
    ~TracedLines() { DocTrace.SetSinkForTest(nullptr); }
    TracedLines(const TracedLines&) = delete;
    TracedLines& operator=(const TracedLines&) = delete;
};

// A document file packed of `members`.
QByteArray packed(const QList<CabinetMember>& members)
{
    QByteArray cabinet;
    UnicodeString error;
    EXPECT_TRUE(CabinetPack(members, &cabinet, &error)) << error.toStdString();
    return cabinet;
}

} // namespace

// Each file an open refuses gets the sentence the user has always read for it, the open document
// kept; the trace names the file and the reason, and what the cabinet reader found where it
// refused a cabinet it could not unpack.
TEST(DocFileRefusal, EachRefusalOfAnOpenIsOneSentenceAndTheTraceSaysWhatTheReaderFound)
{
    QTemporaryDir dir;
    const auto file = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("pipe.lgd")).constData(), 0600), 0);
    ASSERT_TRUE(testsupport::writeFile(file("zip.lgd"), QByteArray("PK\3\4", 4) + QByteArray(100, 'z')));
    ASSERT_TRUE(testsupport::writeFile(file("other.lgd"), packed({{QStringLiteral("other.txt"), "other"}})));
    QByteArray damaged = packed({{DocIniMemberName(), QByteArray("[SETTING]\r\n").repeated(40)}});
    damaged[damaged.size() - 3] = char(damaged[damaged.size() - 3] ^ 0x55);
    ASSERT_TRUE(testsupport::writeFile(file("damaged.lgd"), damaged));
    ASSERT_TRUE(testsupport::writeFile(file("long.lgd"), "MSCF"));
    ASSERT_EQ(::truncate(QFile::encodeName(file("long.lgd")).constData(), off_t(MaxDocFileBytes) + 1), 0);

    const QString tooLarge = QStringLiteral("Ledgrinファイル[%1]は、文書ファイルが持てる大きさの上限（ファイルの長さ、明細行の数や画像の大きさ）を"
                                            "超えているため、開きませんでした。");
    const struct {
        const char* name;
        TFileFault fault;
        QString sentence;
        QString traced;  // what the trace says of it, after the file's name
    } cases[] = {
        {"missing.lgd", TFileFault::Missing, QStringLiteral("Ledgrinファイル[%1]は存在しません。"), QStringLiteral("does not exist")},
        {"pipe.lgd", TFileFault::NotAFile,
         QStringLiteral("Ledgrinファイル[%1]は通常のファイルではない（名前付きパイプやデバイスなど）ため、開きませんでした。"),
         QStringLiteral("is not a regular file")},
        {"zip.lgd", TFileFault::NotOfKind, QStringLiteral("Ledgrinファイル[%1]はLedgrinの文書ファイルではないため、開けませんでした。"),
         QStringLiteral("is not a document file (not a cabinet")},
        {"other.lgd", TFileFault::NotOfKind, QStringLiteral("Ledgrinファイル[%1]はLedgrinの文書ファイルではないため、開けませんでした。"),
         QStringLiteral("is not a document file (no settings text)")},
        {"damaged.lgd", TFileFault::Damaged, QStringLiteral("Ledgrinファイル[%1]は壊れているため、開けませんでした。"),
         QStringLiteral("is damaged (not a valid cabinet in memory: ")},
        {"long.lgd", TFileFault::TooLong, tooLarge, QStringLiteral("goes beyond what a document file may hold")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(c.name);
        typDocument document;
        document.FileName = QStringLiteral("/docs/open.lgd");
        TFileRefusal refusal;
        TracedLines trace;
        EXPECT_FALSE(LoadDocFile(document, path, {}, &refusal));
        EXPECT_EQ(refusal.Fault, c.fault);
        EXPECT_EQ(DocOpenRefusalText(path, refusal), c.sentence.arg(path));
        EXPECT_EQ(document.FileName, QStringLiteral("/docs/open.lgd"));
        ASSERT_EQ(trace.lines.size(), 1);
        EXPECT_TRUE(trace.lines[0].startsWith(QStringLiteral("open refused: '%1' %2").arg(path, c.traced))) << trace.lines[0].toStdString();
    }
}

// A document whose cabinet only the cabinet library unpacks (LZX), where that library is not
// installed, is refused for what the system lacks, with its reason, not as a damaged file: the
// cabinet reader hands its refusal up, and the trace names the library. The library is loaded
// once a process, so the case runs in a process of its own.
TEST(DocFileRefusalDeathTest, ADocumentTheMissingCabinetLibraryMustUnpackIsRefusedForTheLibraryNotAsDamaged)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto check = []() -> std::string {
        cabinet::UseCabinetLibraryFileForTest("libgcab-not-installed.so.0");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lzx.lgd"));
        if (!QFile::copy(testsupport::fixturePath(QStringLiteral("cab/lzx.cab")), path))
            return "no LZX cabinet to open";
        typDocument document;
        TFileRefusal refusal;
        TracedLines trace;
        if (LoadDocFile(document, path, {}, &refusal))
            return "opened";
        if (refusal != TFileRefusal{TFileFault::System, ELIBACC})
            return "refused as " + RefusalTrace(refusal);
        const QString expected =
            QStringLiteral("Ledgrinファイル[%1]を開けませんでした（%2）。").arg(path, QString::fromLocal8Bit(std::strerror(ELIBACC)));
        if (DocOpenRefusalText(path, refusal) != expected)
            return "told " + DocOpenRefusalText(path, refusal).toStdString();
        if (trace.lines.size() != 1 || !trace.lines[0].contains(QStringLiteral("cannot load the cabinet library")))
            return "traced " + trace.lines.join(u'\n').toStdString();
        return {};
    };
    EXPECT_EXIT(testsupport::runAlone(check), ::testing::ExitedWithCode(0), "");
}

// A save traces where it goes, its backup and what it wrote; a save refused before it writes
// traces why, about which file.
TEST(DocFileRefusal, ASaveTracesWhereItGoesItsBackupAndWhyItStopped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.lgd"));
    typDocument document;
    ASSERT_TRUE(SaveDocFile(document, path));
    TracedLines trace;
    ASSERT_TRUE(SaveDocFile(document, path, nullptr, DocBackup::Make));
    ASSERT_EQ(trace.lines.size(), 3) << trace.lines.join(u'\n').toStdString();
    EXPECT_EQ(trace.lines[0], QStringLiteral("target '%1': the document's own file").arg(path));
    EXPECT_TRUE(trace.lines[1].startsWith(QStringLiteral("backup '%1.bak' made (").arg(path))) << trace.lines[1].toStdString();
    EXPECT_TRUE(trace.lines[2].startsWith(QStringLiteral("wrote '%1' (").arg(path))) << trace.lines[2].toStdString();

    trace.lines.clear();
    const QString pipe = dir.filePath(QStringLiteral("pipe.lgd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    typDocSaveFailure failure;
    EXPECT_FALSE(SaveDocFile(document, pipe, &failure));
    EXPECT_EQ(failure.Refusal.Fault, TFileFault::NotAFile);
    EXPECT_EQ(DocSaveFailureText(pipe, failure),
              QStringLiteral("Ledgrinファイル[%1]は通常のファイルではない（名前付きパイプやデバイスなど）ため、保存しませんでした。").arg(pipe));
    ASSERT_EQ(trace.lines.size(), 2) << trace.lines.join(u'\n').toStdString();
    EXPECT_EQ(trace.lines[1], QStringLiteral("save refused: '%1' is not a regular file").arg(pipe));
}
