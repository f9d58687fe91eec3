// Every writer of the runtime on a disk that is full, and on files whose protection must survive
// a replacement: the old file stays byte for byte, no temporary is left, the reason is the
// system's own.
#include "Classes.h"
#include "FileBatch.h"
#include "IniFiles.h"
#include "ReplacedFile.h"

#include "common/SmallDisk.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray OldBytes = "the contents before the save\r\n";

QStringList entriesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

struct Writer {
    const char* what;
    std::function<void(const QString& path)> write;
};

const Writer writers[] = {
    {"WriteFileAtomically", [](const QString& p) { WriteFileAtomically(p, QByteArray(3000, 'n')); }},
    {"SaveStringsToFile",
     [](const QString& p) {
         TStringList lines;
         lines.Add(QStringLiteral("請求書"));
         SaveStringsToFile(lines, p);
     }},
    {"TMemIniFile::UpdateFile",
     [](const QString& p) {
         TMemIniFile ini(p);
         ini.WriteString(QStringLiteral("HISTRY"), QStringLiteral("HISTRY_01"), QStringLiteral("x.lgd"));
         ini.UpdateFile();
     }},
    {"TFileBatch",
     [](const QString& p) {
         TFileBatch lot;
         lot.Add(p, QByteArray(3000, 'n'));
         lot.Commit();
     }},
    {"TReplacedFile",
     [](const QString& p) {
         TReplacedFile file(p);
         file.Write(QByteArray(3000, 'n'));
         file.Commit();
     }},
};

} // namespace

TEST(FileReplacement, AFullDiskFailsEveryWriterAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        testsupport::SmallDisk disk(dir.filePath(QString::fromLatin1(w.what)));
        SKIP_WITHOUT_SMALL_DISK(disk);
        const QString target = disk.path(QStringLiteral("settings.ini"));
        ASSERT_TRUE(testsupport::writeFile(target, OldBytes));
        ASSERT_TRUE(disk.fill());

        try {
            w.write(target);
            ADD_FAILURE() << "the write reported success";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message.contains(target)) << e.Message.toStdString();
            EXPECT_TRUE(e.Message.contains(testsupport::systemReason(ENOSPC))) << e.Message.toStdString();
        }
        EXPECT_EQ(testsupport::readFile(target), OldBytes);
        EXPECT_EQ(entriesIn(disk.path(QString())), (QStringList{QStringLiteral(".filler"), QStringLiteral("settings.ini")}));
    }
}

// The replacement keeps what protects the file: its mode, the file a link points to, and a
// read-only mark, which refuses the write even to a process that may write anything.
TEST(FileReplacement, TheFilesProtectionSurvivesTheWrite)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real/doc.ini"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real")));
    struct Case {
        const char* what;
        mode_t mode;
        QString link;  // the name written to, a link to `real` when not empty
        bool refused;
    };
    const Case cases[] = {
        {"private", 0600, QString(), false},
        {"shared with the group", 0640, QString(), false},
        {"a relative link", 0644, QStringLiteral("real/doc.ini"), false},
        {"an absolute link", 0600, real, false},
        {"read-only", 0444, QString(), true},
        {"read-only through a link", 0444, QStringLiteral("real/doc.ini"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(real);
        ASSERT_TRUE(testsupport::writeFile(real, OldBytes));
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), c.mode), 0);
        QString written = real;
        if (!c.link.isEmpty()) {
            written = dir.filePath(QStringLiteral("link.ini"));
            QFile::remove(written);
            ASSERT_EQ(::symlink(QFile::encodeName(c.link).constData(), QFile::encodeName(written).constData()), 0);
        }

        if (c.refused) {
            try {
                WriteFileAtomically(written, "new");
                ADD_FAILURE() << "a read-only file was replaced";
            } catch (const EInOutError& e) {
                EXPECT_TRUE(e.Message.contains(testsupport::systemReason(EACCES))) << e.Message.toStdString();
            }
            EXPECT_EQ(testsupport::readFile(real), OldBytes);
        } else {
            WriteFileAtomically(written, "new");
            EXPECT_EQ(testsupport::readFile(real), QByteArray("new"));
        }
        EXPECT_EQ(testsupport::fileMode(real), c.mode);
        if (!c.link.isEmpty()) {
            EXPECT_TRUE(QFileInfo(written).isSymLink()) << "the link stays a link";
        }
        EXPECT_EQ(entriesIn(dir.filePath(QStringLiteral("real"))), QStringList{QStringLiteral("doc.ini")});
    }
}

// A link to a file not yet there makes that file; a new file gets the mode the umask allows.
TEST(FileReplacement, ALinkToNothingMakesItsFileWithTheUsualMode)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_EQ(::symlink("made.ini", QFile::encodeName(link).constData()), 0);
    const mode_t mask = ::umask(022);
    WriteFileAtomically(link, "new");
    ::umask(mask);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("made.ini"))), QByteArray("new"));
    EXPECT_EQ(testsupport::fileMode(dir.filePath(QStringLiteral("made.ini"))), mode_t(0644));
}
