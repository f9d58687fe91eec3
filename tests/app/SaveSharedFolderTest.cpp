// Ctrl+S and the PDF button on the real window offscreen where the document's folder or name is
// out of the ordinary: a shared sticky folder in which another user planted links or swaps a
// folder during the save (run as an ordinary user, since the superuser ignores modes), a FAT
// volume that keeps no modes, a name at the file system's limit, and the temporaries that a save
// or a PDF killed half-way left behind.
#include "FileTestSupport.h"

#include "model/DocFile.h"
#include "model/Options.h"
#include "platform/rtl/FileReplacement.h"
#include "tests/common/OtherUsers.h"
#include "tests/common/SmallDisk.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using apptest::MainWindow;

const QString SaveRefused = QStringLiteral("Ledgrinファイル[%1]の保存に失敗しました（");
const QByteArray Private = "the user's private notes\n";

// The backup option for one test, off again after it.
struct BackupWanted {
    explicit BackupWanted(bool on) { OptionSettings.BackupFile = on; }
    ~BackupWanted() { OptionSettings.BackupFile = false; }
};

// Laid out by the superuser for a run as an ordinary user: a folder every user may enter, holding
// the user's home (made, not yet given) and a sticky folder every user may write (mode 1777), as
// /tmp is.
struct SharedFolders {
    SharedFolders() { ::chmod(QFile::encodeName(dir.path()).constData(), 0755); }
    // Makes the two folders; false when they cannot be made.
    bool make() const
    {
        return QDir().mkpath(home) && QDir().mkpath(shared) && ::chmod(QFile::encodeName(shared).constData(), 01777) == 0;
    }
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString shared = dir.filePath(QStringLiteral("shared"));
};

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Opens `doc` in a fresh window as the user does (a drop), types, presses Ctrl+S, answers the
// boxes with `answers` (then with their default buttons) and returns the texts of the boxes
// shown; the document is still modified after them.
QStringList typeAndSave(const QString& doc, std::initializer_list<int> answers = {})
{
    MainWindow w;
    for (const int answer : answers)
        w.boxes.Answer(answer);
    const BackupWanted option(true);
    apptest::drop(w, {doc});
    EXPECT_EQ(Document.FileName, doc);
    apptest::typeWork(w);
    w.ctrlKey(Qt::Key_S);
    EXPECT_TRUE(Document.Modified) << "not saved";
    return w.boxTexts();
}

} // namespace

// In a sticky folder every user may write, another user made the document's backup name a link
// to the user's private file, and another document a link to the user's own document: Ctrl+S
// writes through neither, says why, and leaves every file as it was.
TEST(SaveSharedFolder, CtrlSNeverWritesThroughALinkAnotherUserPlanted)
{
    const QString base = testsupport::asUserArgument();
    if (base.isEmpty()) {
        if (!testsupport::canActAsOtherUsers())
            GTEST_SKIP() << "only the superuser can lay out two users' files";
        const SharedFolders folders;
        ASSERT_TRUE(folders.make());
        const QString &home = folders.home, &shared = folders.shared;
        typDocument saved;
        for (const QString& doc : {shared + QStringLiteral("/doc.lgd"), home + QStringLiteral("/real.lgd")}) {
            ASSERT_TRUE(SaveDocFile(saved, doc));
            ASSERT_TRUE(testsupport::giveTo(doc, testsupport::TestUser));
        }
        const QString secret = home + QStringLiteral("/private.txt");
        ASSERT_TRUE(testsupport::writeFile(secret, Private));
        ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
        ASSERT_TRUE(testsupport::giveTo(secret, testsupport::TestUser));
        const QString secretPdf = home + QStringLiteral("/private.pdf");
        ASSERT_TRUE(testsupport::writeFile(secretPdf, Private));
        ASSERT_EQ(::chmod(QFile::encodeName(secretPdf).constData(), 0600), 0);
        ASSERT_TRUE(testsupport::giveTo(secretPdf, testsupport::TestUser));
        const struct {
            QString link, to;
        } planted[] = {{shared + QStringLiteral("/doc.lgd.bak"), secret},
                       {shared + QStringLiteral("/report.lgd"), home + QStringLiteral("/real.lgd")},
                       {shared + QStringLiteral("/invoice.pdf"), secretPdf}};
        for (const auto& p : planted) {
            ASSERT_EQ(::symlink(QFile::encodeName(p.to).constData(), QFile::encodeName(p.link).constData()), 0);
            ASSERT_TRUE(testsupport::giveTo(p.link, testsupport::OtherUser));
        }
        const QByteArray doc = testsupport::readFile(shared + QStringLiteral("/doc.lgd"));
        const QByteArray real = testsupport::readFile(home + QStringLiteral("/real.lgd"));

        ASSERT_EQ(testsupport::runCurrentTestAs(testsupport::TestUser, home, folders.dir.path()), 0);

        EXPECT_EQ(testsupport::readFile(secret), Private) << "the private file is the user's still";
        EXPECT_EQ(testsupport::readFile(secretPdf), Private);
        EXPECT_EQ(testsupport::fileMode(secret), mode_t(0600));
        EXPECT_EQ(testsupport::readFile(shared + QStringLiteral("/doc.lgd")), doc);
        EXPECT_EQ(testsupport::readFile(home + QStringLiteral("/real.lgd")), real);
        for (const auto& p : planted)
            EXPECT_TRUE(QFileInfo(p.link).isSymLink());
        EXPECT_EQ(entriesOf(shared), (QStringList{QStringLiteral("doc.lgd"), QStringLiteral("doc.lgd.bak"),
                                                  QStringLiteral("invoice.pdf"), QStringLiteral("report.lgd")}));
        return;
    }
    // The user's own run.
    ASSERT_NE(::geteuid(), 0u);
    const QString shared = base + QStringLiteral("/shared");

    // The backup's name is taken: the user may save without it, and does not here.
    const QString doc = shared + QStringLiteral("/doc.lgd");
    QStringList boxes = typeAndSave(doc, {IDNO});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Ledgrinファイル[%1]のバックアップファイル[%1.bak]を作成できません（").arg(doc)))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("バックアップを作成せずに保存しますか？"))) << boxes[0].toStdString();

    const QString report = shared + QStringLiteral("/report.lgd");
    boxes = typeAndSave(report);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(SaveRefused.arg(report))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("a link made by another user in a shared folder is not followed")))
        << boxes[0].toStdString();

    // The PDF button's file goes the same road.
    MainWindow w;
    apptest::typeWork(w);
    const QString pdf = shared + QStringLiteral("/invoice.pdf");
    w.answers.push_back({pdf});
    w.click(w.form->PDFBtn);
    ASSERT_EQ(w.boxTexts().size(), 1);
    EXPECT_TRUE(w.boxTexts()[0].startsWith(QStringLiteral("PDFファイル[%1]の保存に失敗しました（").arg(pdf)))
        << w.boxTexts()[0].toStdString();
    EXPECT_TRUE(w.boxTexts()[0].contains(QStringLiteral("a link made by another user in a shared folder is not followed")));
}

// In a shared sticky folder (mode 1777) a colleague's document that everyone may write (mode
// 666): Ctrl+S with the backup on is refused before anything is written, in one sentence that
// says only its owner may replace it there and that 名前を付けて保存 works; no backup is left,
// and the save under another name in that folder then succeeds.
TEST(SaveSharedFolder, CtrlSOfAColleaguesFileInAStickyFolderLeavesTheFolderAsItWas)
{
    const QString base = testsupport::asUserArgument();
    if (base.isEmpty()) {
        if (!testsupport::canActAsOtherUsers())
            GTEST_SKIP() << "only the superuser can lay out two users' files";
        const SharedFolders folders;
        ASSERT_TRUE(folders.make());
        const QString &home = folders.home, &shared = folders.shared;
        ASSERT_TRUE(testsupport::giveTo(home, testsupport::TestUser));
        const QString doc = shared + QStringLiteral("/shared.lgd");
        typDocument theirs;
        theirs.Data[0].Subject = QStringLiteral("theirs");
        ASSERT_TRUE(SaveDocFile(theirs, doc));
        ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), 0666), 0);
        ASSERT_TRUE(testsupport::giveTo(doc, testsupport::OtherUser));
        const QByteArray before = testsupport::readFile(doc);

        ASSERT_EQ(testsupport::runCurrentTestAs(testsupport::TestUser, home, folders.dir.path()), 0);

        EXPECT_EQ(testsupport::readFile(doc), before);
        EXPECT_EQ(entriesOf(shared), (QStringList{QStringLiteral("mine.lgd"), QStringLiteral("shared.lgd")}));
        EXPECT_TRUE(apptest::savedSettingsText(shared + QStringLiteral("/mine.lgd")).contains("=Acme"));
        return;
    }
    // The user's own run.
    ASSERT_NE(::geteuid(), 0u);
    const QString doc = base + QStringLiteral("/shared/shared.lgd");
    MainWindow w;
    const BackupWanted option(true);
    apptest::drop(w, {doc});
    ASSERT_EQ(Document.FileName, doc);
    apptest::typeWork(w);
    w.ctrlKey(Qt::Key_S);
    EXPECT_EQ(w.boxTexts(), QStringList{QStringLiteral("Ledgrinファイル[%1]はほかのユーザーのファイルで、このフォルダーではファイルの所有者しか"
                                                       "置き換えられないため、保存しませんでした（[名前を付けて保存]で別の名前を付ければ保存できます）。")
                                            .arg(doc)});
    EXPECT_TRUE(Document.Modified);

    const QString mine = base + QStringLiteral("/shared/mine.lgd");
    w.answers.push_back({mine});
    QTest::keyClick(w.form->Widget(), Qt::Key_F3);
    EXPECT_EQ(w.boxTexts().size(), 1) << w.boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(Document.FileName, mine);
    EXPECT_FALSE(Document.Modified);
}

// A save that cannot happen gets its refusal alone, with no question before it that promises a
// backup: a colleague's document (mode 666) in a sticky shared folder that another program saved
// again after the user opened it; and a writable document (mode 666) in a folder the user may not
// write (the superuser's, 755), whose refusal names that folder and says that 名前を付けて保存
// works, which it does. Run as an ordinary user; the folders are left as they were.
TEST(SaveSharedFolder, ASaveThatCannotHappenIsRefusedAloneAndSaysWhatRefusesIt)
{
    const QString base = testsupport::asUserArgument();
    const QString theirsText = QStringLiteral("theirs again");
    if (base.isEmpty()) {
        if (!testsupport::canActAsOtherUsers())
            GTEST_SKIP() << "only the superuser can lay out two users' files";
        const SharedFolders folders;
        ASSERT_TRUE(folders.make());
        const QString &home = folders.home, &shared = folders.shared;
        const QString closed = folders.dir.filePath(QStringLiteral("closed"));
        ASSERT_TRUE(QDir().mkpath(closed));
        ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0755), 0);
        ASSERT_TRUE(testsupport::giveTo(home, testsupport::TestUser));
        for (const QString& doc : {shared + QStringLiteral("/shared.lgd"), closed + QStringLiteral("/open.lgd")}) {
            typDocument theirs;
            theirs.Data[0].Subject = QStringLiteral("theirs");
            ASSERT_TRUE(SaveDocFile(theirs, doc));
            ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), 0666), 0);
            ASSERT_TRUE(testsupport::giveTo(doc, testsupport::OtherUser));
        }

        ASSERT_EQ(testsupport::runCurrentTestAs(testsupport::TestUser, home, folders.dir.path()), 0);

        EXPECT_EQ(entriesOf(shared), QStringList{QStringLiteral("shared.lgd")});
        EXPECT_EQ(entriesOf(closed), QStringList{QStringLiteral("open.lgd")});
        for (const QString& doc : {shared + QStringLiteral("/shared.lgd"), closed + QStringLiteral("/open.lgd")})
            EXPECT_TRUE(apptest::savedSettingsText(doc).contains("=" + theirsText.toUtf8())) << doc.toStdString();
        EXPECT_TRUE(apptest::savedSettingsText(home + QStringLiteral("/mine.lgd")).contains("=Acme"));
        return;
    }
    // The user's own run.
    ASSERT_NE(::geteuid(), 0u);
    const QString doc = base + QStringLiteral("/shared/shared.lgd"), inClosed = base + QStringLiteral("/closed/open.lgd");
    // Another program saves `file` again: new bytes in place, the file still its owner's.
    const auto savedAgain = [&](const QString& file) {
        typDocument again;
        ASSERT_TRUE(LoadDocFile(again, file, {}));
        again.Data[0].Subject = theirsText;
        QByteArray bytes;
        ASSERT_TRUE(PackDocFile(again, &bytes));
        // Opened as it stands, not made: a sticky folder refuses to create over another's file.
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    };
    const QString folderRefusal =
        apptest::folderRefusedText(inClosed, base + QStringLiteral("/closed"), testsupport::systemReason(EACCES));
    const struct {
        QString file;
        bool changed;
        QString refusal;
    } cases[] = {
        {doc, true,
         QStringLiteral("Ledgrinファイル[%1]はほかのユーザーのファイルで、このフォルダーではファイルの所有者しか"
                        "置き換えられないため、保存しませんでした（[名前を付けて保存]で別の名前を付ければ保存できます）。")
             .arg(doc)},
        {inClosed, false, folderRefusal},
        {inClosed, true, folderRefusal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + (c.changed ? ", saved again meanwhile" : ""));
        MainWindow w;
        const BackupWanted option(true);
        apptest::drop(w, {c.file});
        ASSERT_EQ(Document.FileName, c.file);
        apptest::typeWork(w);
        if (c.changed)
            savedAgain(c.file);
        w.ctrlKey(Qt::Key_S);
        EXPECT_EQ(w.boxTexts(), QStringList{c.refusal});
        EXPECT_TRUE(Document.Modified);
        if (c.file != inClosed || !c.changed)
            continue;
        const QString mine = base + QStringLiteral("/home/mine.lgd");
        w.answers.push_back({mine});
        QTest::keyClick(w.form->Widget(), Qt::Key_F3);
        EXPECT_EQ(w.boxTexts().size(), 1) << w.boxTexts().join(u'\n').toStdString();
        EXPECT_EQ(Document.FileName, mine);
        EXPECT_FALSE(Document.Modified);
    }
}

// A document whose name is near the file system's limit saves as any other; where the backup's
// name would pass the limit, the user is asked and may save without it.
TEST(SaveSharedFolder, ALongNameSavesAndTheUserMaySaveWithoutATooLongBackup)
{
    MainWindow w;
    const BackupWanted option(true);
    const long limit = ::pathconf(QFile::encodeName(w.dir.path()).constData(), _PC_NAME_MAX);
    // 84 characters, the name that failed (244 bytes), and a name whose backup is too long.
    const QString japanese = w.path(QString(80, QChar(0x8ACB)) + QStringLiteral(".lgd"));
    const QString longest = w.path(QString(int(limit) - 4, u'x') + QStringLiteral(".lgd"));

    apptest::typeWork(w);
    w.answers.push_back({japanese});
    w.ctrlKey(Qt::Key_S);
    ASSERT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(Document.FileName, japanese);
    w.typeField("NameEdit", QStringLiteral("Second"));
    w.ctrlKey(Qt::Key_S);
    EXPECT_TRUE(w.boxTexts().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(japanese + QStringLiteral(".bak")));

    // Saved as the longest name (F3): the open file's backup still fits.
    const QByteArray first = testsupport::readFile(japanese);
    w.answers.push_back({longest});
    QTest::keyClick(w.form->Widget(), Qt::Key_F3);
    ASSERT_EQ(Document.FileName, longest);
    ASSERT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();

    // Now the open file's backup cannot be named: No keeps the document unsaved.
    w.typeField("NameEdit", QStringLiteral("Third"));
    const QByteArray before = testsupport::readFile(longest);
    w.boxes.Answer(IDNO);
    w.ctrlKey(Qt::Key_S);
    ASSERT_EQ(w.boxTexts().size(), 1);
    EXPECT_TRUE(w.boxTexts()[0].contains(QStringLiteral("ファイル名が長すぎる"))) << w.boxTexts()[0].toStdString();
    EXPECT_EQ(testsupport::readFile(longest), before);
    EXPECT_TRUE(Document.Modified);

    // Yes saves without it, and the saves that follow do so without asking again.
    w.boxes.Answer(IDYES);
    w.ctrlKey(Qt::Key_S);
    ASSERT_EQ(w.boxTexts().size(), 2);
    EXPECT_FALSE(Document.Modified);
    for (const QString& name : {QStringLiteral("Fourth"), QStringLiteral("Fifth")}) {
        w.typeField("NameEdit", name);
        w.ctrlKey(Qt::Key_S);
        EXPECT_EQ(w.boxTexts().size(), 2) << "asked again";
        EXPECT_FALSE(Document.Modified);
    }
    typDocument back;
    ASSERT_TRUE(LoadDocFile(back, longest, {}));
    EXPECT_EQ(back.Data[0].CustomerName, QStringLiteral("Fifth"));
    EXPECT_EQ(testsupport::readFile(japanese), first);
    for (const QString& name : entriesOf(w.dir.path()))
        EXPECT_FALSE(name.contains(QStringLiteral(".~"))) << "a temporary left behind: " << name.toStdString();
}

// A save and a PDF killed half-way left complete temporaries of the document, of its backup and
// of the PDF: the next save and the next PDF of that name remove them, and nothing else.
TEST(SaveSharedFolder, TheNextSaveOrPdfRemovesWhatAKilledOneLeft)
{
    MainWindow w;
    const BackupWanted option(true);
    const QString doc = w.path(QStringLiteral("請求 A.lgd"));
    const QString pdf = w.path(QStringLiteral("out.pdf"));
    apptest::typeWork(w);
    w.answers.push_back({doc});
    w.ctrlKey(Qt::Key_S);
    ASSERT_EQ(Document.FileName, doc);
    ASSERT_EQ(w.pdf(QStringLiteral("out.pdf")), pdf);

    // A process saving this document and its backup and writing the PDF, killed before its
    // renames.
    const pid_t saver = ::fork();
    if (saver == 0) {
        TFileReplacement file(QFile::encodeName(doc).toStdString());
        TFileReplacement backup(QFile::encodeName(doc + QStringLiteral(".bak")).toStdString(),
                                TFileReplacement::TReadOnly::Replace, TFileReplacement::TTarget::Own);
        TFileReplacement page(QFile::encodeName(pdf).toStdString());
        if (file.Open() && file.Write("whole", 5) && file.Finish() && backup.Open() && backup.Write("whole", 5)
            && backup.Finish() && page.Open() && page.Write("%PDF-", 5) && page.Finish())
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QString unrelated = w.path(QStringLiteral("notes.~1-1"));
    ASSERT_TRUE(testsupport::writeFile(unrelated, "keep"));
    ASSERT_EQ(entriesOf(w.dir.path()).size(), 6);

    w.typeField("NameEdit", QStringLiteral("Second"));
    w.ctrlKey(Qt::Key_S);
    w.pdf(QStringLiteral("out.pdf"));
    EXPECT_TRUE(w.boxTexts().isEmpty());
    EXPECT_EQ(entriesOf(w.dir.path()), (QStringList{QStringLiteral("notes.~1-1"), QStringLiteral("out.pdf"),
                                                    QStringLiteral("請求 A.lgd"), QStringLiteral("請求 A.lgd.bak")}));
}

// On a FAT volume mounted through FUSE, which keeps no modes or owners, the first save under a
// new name and every Ctrl+S after it save, each keeping the version before as the backup byte
// for byte, and leave nothing else beside the document.
TEST(SaveSharedFolder, EveryCtrlSSavesOnAVolumeThatKeepsNoModes)
{
    MainWindow w;
    const BackupWanted option(true);
    testsupport::FatDisk stick(w.path(QStringLiteral("stick")));
    SKIP_WITHOUT_FAT_DISK(stick);
    // This file system takes no name beyond ASCII.
    const QString doc = stick.path(QStringLiteral("invoice A.lgd"));
    apptest::typeWork(w);
    w.answers.push_back({doc});
    w.ctrlKey(Qt::Key_S);
    ASSERT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
    ASSERT_EQ(Document.FileName, doc);
    for (const QString& name : {QStringLiteral("Second"), QStringLiteral("Third")}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray before = testsupport::readFile(doc);
        w.typeField("NameEdit", name);
        w.ctrlKey(Qt::Key_S);
        EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
        EXPECT_FALSE(Document.Modified);
        EXPECT_EQ(testsupport::readFile(doc + QStringLiteral(".bak")), before);
        EXPECT_TRUE(apptest::savedSettingsText(doc).contains("=" + name.toUtf8())) << apptest::savedSettingsText(doc).constData();
    }
    EXPECT_EQ(entriesOf(stick.path(QString())), (QStringList{QStringLiteral("invoice A.lgd"), QStringLiteral("invoice A.lgd.bak")}));
}

// In a shared sticky folder the document lies in another user's folder, which that user swaps
// for a link to another of the user's folders while Ctrl+S writes the backup and the document,
// and back after each: nothing is written into that other folder, and the backup and the new
// document land in the folder the save began in.
TEST(SaveSharedFolder, AFolderSwappedForALinkDuringCtrlSRedirectsNothing)
{
    const QString argument = testsupport::asUserArgument();
    if (argument.isEmpty()) {
        if (!testsupport::canActAsOtherUsers())
            GTEST_SKIP() << "only the superuser can lay out two users' files";
        if (QStandardPaths::findExecutable(QStringLiteral("cabextract")).isEmpty())
            GTEST_SKIP() << "cabextract is not installed";
        const SharedFolders folders;
        ASSERT_TRUE(folders.make());
        const QString &home = folders.home, &shared = folders.shared;
        const QString proj = shared + QStringLiteral("/proj"), away = shared + QStringLiteral("/proj.real");
        const QString other = home + QStringLiteral("/other");
        ASSERT_TRUE(QDir().mkpath(proj) && QDir().mkpath(other));
        ASSERT_EQ(::chmod(QFile::encodeName(proj).constData(), 0777), 0);
        ASSERT_TRUE(testsupport::giveTo(proj, testsupport::OtherUser));
        ASSERT_TRUE(testsupport::writeFile(other + QStringLiteral("/notes.txt"), Private));
        for (const QString& mine : {home, other, other + QStringLiteral("/notes.txt")})
            ASSERT_TRUE(testsupport::giveTo(mine, testsupport::TestUser));
        const QString doc = proj + QStringLiteral("/doc.lgd");
        typDocument saved;
        ASSERT_TRUE(SaveDocFile(saved, doc));
        ASSERT_TRUE(testsupport::giveTo(doc, testsupport::TestUser));
        const QByteArray before = testsupport::readFile(doc);

        // The other user's swaps, each when the saving program asks for it: "a" away to the
        // link, "b" back.
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        const QByteArray nativeProj = QFile::encodeName(proj), nativeAway = QFile::encodeName(away);
        const QByteArray nativeOther = QFile::encodeName(other);
        std::thread swapper([&] {
            char step = 0;
            while (::read(ends[0], &step, 1) == 1) {
                if (step == 'a') {
                    (void)::rename(nativeProj.constData(), nativeAway.constData());
                    (void)::symlink(nativeOther.constData(), nativeProj.constData());
                    (void)::lchown(nativeProj.constData(), testsupport::OtherUser, testsupport::OtherUser);
                } else if (QFileInfo(proj).isSymLink()) {
                    (void)::unlink(nativeProj.constData());
                    (void)::rename(nativeAway.constData(), nativeProj.constData());
                }
                if (::write(ends[0], "k", 1) != 1)
                    break;
            }
        });
        const int status = testsupport::runCurrentTestAs(testsupport::TestUser, home,
                                                         folders.dir.path() + u'|' + QString::number(ends[1]));
        ::close(ends[1]);
        swapper.join();
        ::close(ends[0]);
        EXPECT_EQ(status, 0);

        ASSERT_FALSE(QFileInfo(proj).isSymLink());
        EXPECT_EQ(entriesOf(other), QStringList{QStringLiteral("notes.txt")}) << "written into the other folder";
        EXPECT_EQ(testsupport::readFile(other + QStringLiteral("/notes.txt")), Private);
        EXPECT_EQ(entriesOf(proj), (QStringList{QStringLiteral("doc.lgd"), QStringLiteral("doc.lgd.bak")}));
        EXPECT_EQ(testsupport::readFile(doc + QStringLiteral(".bak")), before);
        EXPECT_TRUE(apptest::savedSettingsText(doc).contains("=Acme")) << apptest::savedSettingsText(doc).constData();
        return;
    }
    // The user's own run: the save asks for a swap when its folder is found and for the swap
    // back once its new file is written there, for the document and for the backup.
    ASSERT_NE(::geteuid(), 0u);
    const QString base = argument.section(u'|', 0, 0);
    const int swapper = argument.section(u'|', 1).toInt();
    const QString doc = base + QStringLiteral("/shared/proj/doc.lgd");
    MainWindow w;
    const BackupWanted option(true);
    apptest::drop(w, {doc});
    ASSERT_EQ(Document.FileName, doc);
    apptest::typeWork(w);
    int swaps = 0;
    SetReplacementStepHook([&](TReplacementStep step, const std::string& target) {
        const bool swap = step == TReplacementStep::Placed || step == TReplacementStep::Finished;
        if (!swap || QFile::decodeName(target.c_str()).indexOf(QStringLiteral("/shared/proj")) < 0)
            return;
        char ok = 0;
        if (::write(swapper, step == TReplacementStep::Placed ? "a" : "b", 1) == 1 && ::read(swapper, &ok, 1) == 1)
            ++swaps;
    });
    w.ctrlKey(Qt::Key_S);
    SetReplacementStepHook({});
    EXPECT_EQ(swaps, 4);
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();
    EXPECT_FALSE(Document.Modified);
}
