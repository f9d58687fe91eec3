// Ctrl+S on the real window offscreen where the save cannot be made as the user expects it: a
// full disk, a private or read-only document, a document that is a symbolic link, a read-only
// mount or folder, a document another program replaced by a named pipe or a device.
#include "FileTestSupport.h"

#include "model/DocFile.h"
#include "model/Options.h"
#include "tests/common/OtherUsers.h"
#include "tests/common/SmallDisk.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <locale.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using apptest::MainWindow;

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The backup option for one test, off again after it.
struct BackupOption {
    explicit BackupOption(bool on) { OptionSettings.BackupFile = on; }
    ~BackupOption() { OptionSettings.BackupFile = false; }
};

// The last message box shown says, in one sentence, that `path` was not saved, for the given
// system reason; `boxes` were shown in all.
void expectSaveFailure(const MainWindow& w, const QString& path, int error, int boxes = 1)
{
    const QStringList texts = w.boxTexts();
    ASSERT_EQ(texts.size(), boxes);
    EXPECT_EQ(texts.back(), apptest::saveFailedText(path, testsupport::systemReason(error)));
}

// The document `doc`, in a folder that takes no new file, opened as the user does (a drop) and
// changed, with the backup option on: Ctrl+S and closing with はい each fail with one sentence
// naming the document, its folder and the system's `error`, and change nothing, and F3 to
// `elsewhere` saves it there; the window then closes without a question.
void saveElsewhereFromAReadOnlyPlace(const QString& doc, const QString& elsewhere, int error)
{
    MainWindow w;
    const BackupOption option(true);
    const QByteArray before = testsupport::readFile(doc);
    const QStringList entries = QDir(QFileInfo(doc).path()).entryList(QDir::Files | QDir::Hidden);
    const QString refused = apptest::folderRefusedText(doc, QFileInfo(doc).canonicalPath(), testsupport::systemReason(error));
    apptest::drop(w, {doc});
    ASSERT_EQ(Document.FileName, doc);
    apptest::typeWork(w);

    w.ctrlKey(Qt::Key_S);
    EXPECT_EQ(w.boxTexts(), QStringList{refused});
    EXPECT_TRUE(Document.Modified);

    w.boxes.Answer(IDYES);
    w.click(w.form->EndBtn);
    ASSERT_EQ(w.boxTexts().size(), 3);
    EXPECT_EQ(w.boxTexts()[1], QStringLiteral("[%1]は変更されています、保存しますか？").arg(doc));
    EXPECT_EQ(w.boxTexts()[2], refused);
    ASSERT_TRUE(w.form->Visible()) << "the window closed with the work unsaved";
    apptest::expectWorkKept(w);

    w.answers.push_back({elsewhere});
    QTest::keyClick(w.form->Widget(), Qt::Key_F3);
    EXPECT_EQ(w.boxTexts().size(), 3) << w.boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(Document.FileName, elsewhere);
    EXPECT_FALSE(Document.Modified);
    typDocument back;
    ASSERT_TRUE(LoadDocFile(back, elsewhere, {}));
    EXPECT_EQ(back.Data[0].CustomerName, QStringLiteral("Acme"));
    EXPECT_EQ(testsupport::readFile(doc), before);
    EXPECT_EQ(QDir(QFileInfo(doc).path()).entryList(QDir::Files | QDir::Hidden), entries);

    w.click(w.form->EndBtn);
    EXPECT_EQ(w.boxTexts().size(), 3) << "asked again";
    EXPECT_FALSE(w.form->Visible());
}

} // namespace

// A colleague's document on a share mounted read-only ("mount -o remount,ro"): the user saves the
// changed document under another name in a writable folder; the backup of the file that save
// leaves alone cannot be made there and does not stop it.
TEST(SaveFailure, SaveAsFromAReadOnlyMountSavesElsewhere)
{
    QTemporaryDir dir;
    testsupport::SmallDisk share(dir.filePath(QStringLiteral("share")), 256);
    SKIP_WITHOUT_SMALL_DISK(share);
    const QString doc = share.path(QStringLiteral("ro.lgd"));
    {
        typDocument colleagues;
        colleagues.Data[0].Subject = QStringLiteral("from a colleague");
        ASSERT_TRUE(SaveDocFile(colleagues, doc));
    }
    ASSERT_TRUE(share.setReadOnly(true));
    saveElsewhereFromAReadOnlyPlace(doc, dir.filePath(QStringLiteral("mine.lgd")), EROFS);
    EXPECT_TRUE(share.setReadOnly(false));
}

// The same for an ordinary user in a folder the user may read but not write.
TEST(SaveFailure, SaveAsFromAFolderTheUserMayNotWriteSavesElsewhere)
{
    const QString base = testsupport::asUserArgument();
    if (base.isEmpty()) {
        if (!testsupport::canActAsOtherUsers())
            GTEST_SKIP() << "only the superuser can run the test as an ordinary user";
        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString home = dir.filePath(QStringLiteral("home")), ro = dir.filePath(QStringLiteral("ro"));
        ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(ro));
        const QString doc = ro + QStringLiteral("/ro.lgd");
        typDocument colleagues;
        ASSERT_TRUE(SaveDocFile(colleagues, doc));
        for (const QString& mine : {ro, doc})
            ASSERT_TRUE(testsupport::giveTo(mine, testsupport::TestUser));
        setMode(ro, 0555);
        const QByteArray before = testsupport::readFile(doc);

        ASSERT_EQ(testsupport::runCurrentTestAs(testsupport::TestUser, home, dir.path()), 0);

        EXPECT_EQ(testsupport::readFile(doc), before);
        EXPECT_EQ(QDir(ro).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ro.lgd")});
        typDocument back;
        ASSERT_TRUE(LoadDocFile(back, home + QStringLiteral("/mine.lgd"), {}));
        EXPECT_EQ(back.Data[0].CustomerName, QStringLiteral("Acme"));
        return;
    }
    ASSERT_NE(::geteuid(), 0u);
    saveElsewhereFromAReadOnlyPlace(base + QStringLiteral("/ro/ro.lgd"), base + QStringLiteral("/home/mine.lgd"), EACCES);
}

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

        // The document is written before its backup, so the full disk stops the save there,
        // whatever the backup option, and no question about the backup comes first.
        expectSaveFailure(w, doc, ENOSPC, 1);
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

// Another program puts a named pipe, a device node or a link to one in place of the open
// document: Ctrl+S and closing with はい say that it is no file, without waiting on it, and keep
// the document open; nothing is opened, read or written there.
TEST(SaveFailure, ADocumentReplacedByAPipeOrADeviceIsRefusedWithoutWaitingOnIt)
{
    const QString NotAFile = QStringLiteral("Ledgrinファイル[%1]は通常のファイルではない（名前付きパイプやデバイスなど）ため、保存しませんでした。");
    struct Case {
        const char* what;
        // The program another process runs, with its arguments after the path it makes.
        QString program;
        QStringList arguments;
        bool throughLink;
    };
    const Case cases[] = {
        {"a named pipe", QStringLiteral("mkfifo"), {}, false},
        {"a device node", QStringLiteral("mknod"), {QStringLiteral("c"), QStringLiteral("1"), QStringLiteral("3")}, false},
        {"a link to a device node", QStringLiteral("mknod"), {QStringLiteral("c"), QStringLiteral("1"), QStringLiteral("3")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow w;
        const BackupOption option(true);
        const QString doc = w.path(QStringLiteral("doc.lgd"));
        apptest::typeWork(w);
        w.answers.push_back({doc});
        w.ctrlKey(Qt::Key_S);
        ASSERT_EQ(Document.FileName, doc);
        w.typeField("NameEdit", QStringLiteral("Second"));

        ASSERT_TRUE(QFile::remove(doc));
        const QString made = c.throughLink ? w.path(QStringLiteral("node")) : doc;
        QByteArray out;
        if (testsupport::runProgram(c.program, QStringList{made} + c.arguments, &out) != 0) {
            std::cout << c.what << " cannot be made here: " << out.constData() << std::endl;
            continue;
        }
        if (c.throughLink) {
            ASSERT_EQ(::symlink("node", QFile::encodeName(doc).constData()), 0);
        }
        struct stat madeBefore {};
        ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &madeBefore), 0);

        // Should the save open the pipe, it would wait for a writer for good: one comes each time
        // the test has waited as long as it waits for anything, and the test fails.
        std::mutex mutex;
        std::condition_variable saved;
        bool done = false, released = false;
        std::thread writer([&] {
            std::unique_lock<std::mutex> lock(mutex);
            while (!saved.wait_for(lock, std::chrono::milliseconds(apptest::Patience), [&] { return done; })) {
                const int fd = S_ISFIFO(madeBefore.st_mode) ? ::open(QFile::encodeName(made).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
                released = released || fd >= 0;
                if (fd >= 0)
                    ::close(fd);
            }
        });
        w.ctrlKey(Qt::Key_S);
        w.boxes.Answer(IDYES);
        w.click(w.form->EndBtn);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        saved.notify_all();
        writer.join();

        EXPECT_FALSE(released) << "the save waited on the pipe";
        EXPECT_EQ(w.boxTexts(), (QStringList{NotAFile.arg(doc), QStringLiteral("[%1]は変更されています、保存しますか？").arg(doc),
                                             NotAFile.arg(doc)}));
        EXPECT_TRUE(w.form->Visible());
        EXPECT_EQ(Document.FileName, doc);
        EXPECT_TRUE(Document.Modified);
        EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("Second"));
        struct stat madeAfter {};
        ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &madeAfter), 0);
        EXPECT_EQ(madeAfter.st_mode, madeBefore.st_mode) << "replaced";
        EXPECT_EQ(madeAfter.st_ino, madeBefore.st_ino) << "replaced";
        EXPECT_EQ(QFileInfo(doc).isSymLink(), c.throughLink);
        EXPECT_FALSE(QFileInfo::exists(doc + QStringLiteral(".bak"))) << "a backup of no file";
    }
}

// On a Japanese desktop the system gives its reasons in Japanese, and a save that fails on a full
// disk says in one Japanese sentence which file was not saved and why.
TEST(SaveFailure, OnAJapaneseDesktopAFailedSaveIsOneJapaneseSentence)
{
    MainWindow w;
    const BackupOption option(true);
    testsupport::SmallDisk disk(w.path(QStringLiteral("disk")));
    SKIP_WITHOUT_SMALL_DISK(disk);
    const locale_t japanese = ::newlocale(LC_ALL_MASK, "ja_JP.UTF-8", locale_t(nullptr));
    if (!japanese) {
        GTEST_SKIP() << "the Japanese locale is not installed";
    }
    const QString doc = disk.path(QStringLiteral("full.lgd"));
    apptest::typeWork(w);
    w.answers.push_back({doc});
    w.ctrlKey(Qt::Key_S);
    ASSERT_EQ(Document.FileName, doc);
    w.typeField("NameEdit", QStringLiteral("Second"));
    w.ctrlKey(Qt::Key_S);
    ASSERT_TRUE(disk.fill());
    w.typeField("NameEdit", QStringLiteral("Third"));

    const QByteArray language = qgetenv("LANGUAGE");
    qunsetenv("LANGUAGE");
    const locale_t before = ::uselocale(japanese);
    const QString reason = testsupport::systemReason(ENOSPC);
    w.ctrlKey(Qt::Key_S);
    ::uselocale(before);
    ::freelocale(japanese);
    if (!language.isNull())
        qputenv("LANGUAGE", language);

    if (reason == QString::fromLatin1(std::strerror(ENOSPC))) {
        GTEST_SKIP() << "the system's messages are not translated here";
    }
    ASSERT_EQ(w.boxTexts().size(), 1);
    const QString message = w.boxTexts()[0];
    EXPECT_EQ(message, apptest::saveFailedText(doc, reason));
    // Beside the path and the program's name, every word is Japanese.
    QString words = message;
    words.remove(doc).remove(QStringLiteral("Ledgrin"));
    EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << message.toStdString();
    EXPECT_EQ(words.count(u'。'), 1) << message.toStdString();
    EXPECT_FALSE(words.contains(u'\n'));
}
