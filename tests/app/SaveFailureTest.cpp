// Ctrl+S on the real window offscreen where the save cannot be made as the user expects it: a
// full disk, a private or read-only document, a document that is a symbolic link.
#include "FileTestSupport.h"

#include "model/DocFile.h"
#include "model/Options.h"
#include "tests/common/SmallDisk.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

using apptest::MainWindow;

const QString CannotSave = QStringLiteral("Ledgrinファイル[%1]の保存に失敗しました。\n");

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The backup option for one test, off again after it.
struct BackupOption {
    explicit BackupOption(bool on) { OptionSettings.BackupFile = on; }
    ~BackupOption() { OptionSettings.BackupFile = false; }
};

// The one message box shown says the save failed on `path`, for the given system reason.
void expectSaveFailure(const MainWindow& w, const QString& path, int error)
{
    const QStringList texts = w.boxTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(CannotSave.arg(path))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith(testsupport::systemReason(error))) << texts[0].toStdString();
}

} // namespace

TEST(SaveFailure, CtrlSOnAFullDiskKeepsTheDocumentAndItsBackupAndSaysWhy)
{
    for (const bool backup : {true, false}) {
        SCOPED_TRACE(backup ? "backup on" : "backup off");
        MainWindow w;
        const BackupOption option(backup);
        testsupport::SmallDisk disk(w.path(QStringLiteral("disk")));
        SKIP_WITHOUT_SMALL_DISK(disk);
        const QString doc = disk.path(QStringLiteral("請求 A.lgd"));
        const QString bak = doc + QStringLiteral(".bak");

        // Saved once under a name, then once more, which leaves a backup of the first.
        apptest::typeWork(w);
        w.answers.push_back({doc});
        w.ctrlKey(Qt::Key_S);
        ASSERT_EQ(Document.FileName, doc);
        w.typeField("NameEdit", QStringLiteral("Second"));
        w.ctrlKey(Qt::Key_S);
        ASSERT_TRUE(w.boxTexts().isEmpty());
        ASSERT_EQ(QFileInfo::exists(bak), backup);
        const QByteArray docBefore = testsupport::readFile(doc), bakBefore = testsupport::readFile(bak);
        ASSERT_FALSE(docBefore.isEmpty());

        ASSERT_TRUE(disk.fill());
        w.typeField("NameEdit", QStringLiteral("Third"));
        w.ctrlKey(Qt::Key_S);

        expectSaveFailure(w, doc, ENOSPC);
        EXPECT_EQ(testsupport::readFile(doc), docBefore);
        EXPECT_EQ(testsupport::readFile(bak), bakBefore);
        EXPECT_EQ(bakBefore.isEmpty(), !backup);
        EXPECT_TRUE(Document.Modified);
        QStringList expected{QStringLiteral(".filler"), QFileInfo(doc).fileName()};
        if (backup)
            expected << QFileInfo(bak).fileName();
        expected.sort();
        EXPECT_EQ(QDir(disk.path(QString())).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected)
            << "no temporary left behind";
    }
}

// The save keeps the document's protection: its mode, given to its backup too; the real file
// behind a link; a read-only mark, which refuses the save with the reason.
TEST(SaveFailure, CtrlSKeepsTheDocumentsProtection)
{
    struct Case {
        const char* what;
        mode_t mode;
        bool throughLink;
        bool refused;
    };
    const Case cases[] = {
        {"private", 0600, false, false},
        {"shared with the group", 0640, false, false},
        {"a link to a private document", 0600, true, false},
        {"read-only", 0444, false, true},
        {"a link to a read-only document", 0444, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow w;
        const BackupOption option(true);
        ASSERT_TRUE(QDir(w.dir.path()).mkpath(QStringLiteral("real")));
        const QString real = w.path(QStringLiteral("real/doc.lgd"));
        ASSERT_TRUE(SaveDocFile(Document, real));
        setMode(real, c.mode);
        QString opened = real;
        if (c.throughLink) {
            opened = w.path(QStringLiteral("doc.lgd"));
            ASSERT_EQ(::symlink("real/doc.lgd", QFile::encodeName(opened).constData()), 0);
        }
        const QString bak = opened + QStringLiteral(".bak");
        ASSERT_TRUE(testsupport::writeFile(bak, "an older backup"));
        setMode(bak, 0644);
        apptest::drop(w, {opened});
        ASSERT_EQ(Document.FileName, opened);
        const QByteArray before = testsupport::readFile(real);

        apptest::typeWork(w);
        w.ctrlKey(Qt::Key_S);

        EXPECT_EQ(testsupport::fileMode(real), c.mode);
        if (c.throughLink) {
            EXPECT_TRUE(QFileInfo(opened).isSymLink()) << "the link stays a link";
        }
        if (c.refused) {
            expectSaveFailure(w, opened, EACCES);
            EXPECT_EQ(testsupport::readFile(real), before);
            EXPECT_EQ(testsupport::readFile(bak), QByteArray("an older backup")) << "no save, no new backup";
            EXPECT_TRUE(Document.Modified);
            continue;
        }
        EXPECT_TRUE(w.boxTexts().isEmpty());
        EXPECT_NE(testsupport::readFile(real), before);
        typDocument back;
        ASSERT_TRUE(LoadDocFile(back, real, {}));
        EXPECT_EQ(back.Data[0].CustomerName, QStringLiteral("Acme"));
        EXPECT_EQ(testsupport::readFile(bak), before);
        EXPECT_EQ(testsupport::fileMode(bak), c.mode);
        const QStringList inReal = c.throughLink ? QStringList{QStringLiteral("doc.lgd")}
                                                 : QStringList{QStringLiteral("doc.lgd"), QStringLiteral("doc.lgd.bak")};
        EXPECT_EQ(QDir(w.path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden, QDir::Name), inReal)
            << "no temporary left behind";
    }
}
