// What becomes of every version of a document when the user saves it, on the real window with the
// desktop's own message boxes answered by keys and clicks: a save under another name leaves the
// old file and its backup as they are; the question before a save over a file that another
// program wrote says where that program's version goes, names the file that is really written,
// and asks about a file longer than any document without reading it; a document too large to be
// saved is refused in the desktop's language. CTest runs these tests
// again on a Japanese desktop (they are named DesktopLanguage, tests/CMakeLists.txt).
#include "DesktopBoxesSupport.h"
#include "FileTestSupport.h"

#include "controls/ImageControl.h"
#include "model/DocFile.h"
#include "model/DocFileLimits.h"
#include "model/DocFileTrace.h"
#include "model/Options.h"
#include "platform/graphics/Bitmap.h"
#include "tests/common/DesktopLanguage.h"
#include "tests/common/SmallDisk.h"
#include "tests/common/TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using apptest::byKey;
using apptest::MainWindow;
using testsupport::inDesktopLanguage;
using testsupport::readFile;

const QString Choices = QStringLiteral("\n\n上書きする場合は[はい]、別の名前で保存する場合は[いいえ]、保存しない場合は[キャンセル]を選んでください。");

// The backup option for one test, off again after it.
struct BackupChoice {
    explicit BackupChoice(bool on) { OptionSettings.BackupFile = on; }
    ~BackupChoice() { OptionSettings.BackupFile = false; }
};

// Runs `command` with the desktop's own message boxes, each answered by `answer` as a user does
// (a key or a click on it); the texts of the boxes shown, in order.
QStringList onTheDesktop(MainWindow& w, const std::function<void()>& command, const std::function<void(QMessageBox*)>& answer)
{
    QStringList texts;
    for (const apptest::DesktopBox& box : apptest::desktopBoxes(w, QStringLiteral("save-question"), command, answer))
        texts << box.Text;
    return texts;
}

// Answers a box by a click on one of its buttons, after checking that the desktop's language
// names its three buttons.
std::function<void(QMessageBox*)> byClick(QMessageBox::StandardButton which)
{
    return [which](QMessageBox* box) {
        QStringList names;
        for (const QAbstractButton* b : box->buttons())
            names << b->text();
        names.sort();
        if (box->buttons().size() == 3) {
            QStringList expected{inDesktopLanguage(QStringLiteral("はい(&Y)"), QStringLiteral("&Yes")),
                                 inDesktopLanguage(QStringLiteral("いいえ(&N)"), QStringLiteral("&No")),
                                 inDesktopLanguage(QStringLiteral("キャンセル"), QStringLiteral("Cancel"))};
            expected.sort();
            EXPECT_EQ(names, expected);
        }
        QAbstractButton* button = box->button(which);
        if (!button) {
            ADD_FAILURE() << "the box has no such button: " << box->text().toStdString();
            box->reject();
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

// Saves the window's document under `file` by the save-as dialog (F3).
void saveAs(MainWindow& w, const QString& file)
{
    w.answers.push_back({file});
    QTest::keyClick(w.form->Widget(), Qt::Key_F3);
    ASSERT_EQ(Document.FileName, file);
    ASSERT_FALSE(Document.Modified);
}

// Another program opens `file`, puts `subject` in and saves it: its backup made as the program
// makes it with the option on.
void anotherProgramSaves(const QString& file, const QString& subject)
{
    typDocument other;
    ASSERT_TRUE(LoadDocFile(other, file, {}));
    other.Data[0].Subject = subject;
    ASSERT_TRUE(SaveDocFile(other, file, nullptr, DocBackup::Make));
}

// A shared folder "c4" in the window's folder and a link "c4link" to it: the document "s.lgd" in
// it by its own path and by the link.
struct LinkedFolder {
    QString doc, viaLink;
};
LinkedFolder linkedFolder(const MainWindow& w)
{
    EXPECT_TRUE(QDir(w.dir.path()).mkpath(QStringLiteral("c4")));
    EXPECT_EQ(::symlink("c4", QFile::encodeName(w.path(QStringLiteral("c4link"))).constData()), 0);
    return {w.path(QStringLiteral("c4/s.lgd")), w.path(QStringLiteral("c4link/s.lgd"))};
}

// The window's work saved as `file` (F3), another program's save of it holding `subject`, and the
// work changed to `item` in the window: what the other program saved.
QByteArray savedAndSavedByAnother(MainWindow& w, const QString& file, const QString& subject, const QString& item)
{
    apptest::typeWork(w);
    saveAs(w, file);
    anotherProgramSaves(file, subject);
    w.typeField("ItemEdit", item);
    return readFile(file);
}

// Checks that a question, besides the paths in it and the program's name, is written in Japanese.
void expectJapanese(const QString& text, const QStringList& paths)
{
    QString words = text;
    // The longest first: a path may begin another (the document's, its backup's).
    QStringList longestFirst = paths;
    std::sort(longestFirst.begin(), longestFirst.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& path : longestFirst)
        words.remove(path);
    words.remove(QStringLiteral("Ledgrin"));
    EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << text.toStdString();
}

} // namespace

// A save under another name (F3, and いいえ in the question about another program's save) leaves
// the file it leaves as it was, and so the backup that holds that file's older version.
TEST(DesktopLanguageSaveQuestions, ASaveUnderAnotherNameLeavesTheOldFilesBackupAlone)
{
    const BackupChoice option(true);
    QTemporaryDir folder;
    const QString doc = folder.filePath(QStringLiteral("請求 A.lgd"));
    const QString bak = doc + QStringLiteral(".bak");
    QByteArray f0, f1;
    {
        MainWindow first;
        apptest::typeWork(first);
        saveAs(first, doc);
        f0 = readFile(doc);
        first.typeField("ItemEdit", QStringLiteral("F1"));
        first.ctrlKey(Qt::Key_S);
        f1 = readFile(doc);
        ASSERT_EQ(readFile(bak), f0);
    }
    MainWindow w;
    apptest::drop(w, {doc});
    ASSERT_EQ(Document.FileName, doc);

    // F3 of the document as it was opened.
    const QString second = folder.filePath(QStringLiteral("請求 B.lgd"));
    saveAs(w, second);
    EXPECT_EQ(readFile(doc), f1);
    EXPECT_EQ(readFile(bak), f0) << "the version the backup held is gone";
    EXPECT_FALSE(QFileInfo::exists(second + QStringLiteral(".bak")));
    EXPECT_TRUE(w.boxTexts().isEmpty()) << w.boxTexts().join(u'\n').toStdString();

    // The second file gets a backup of its own, then another program saves over it: いいえ saves
    // the window's work under a third name, and the second file and its backup stay.
    w.typeField("ItemEdit", QStringLiteral("B1"));
    w.ctrlKey(Qt::Key_S);
    const QByteArray b0 = readFile(second + QStringLiteral(".bak"));
    anotherProgramSaves(second, QStringLiteral("theirs"));
    const QByteArray theirs = readFile(second), b1 = readFile(second + QStringLiteral(".bak"));
    ASSERT_NE(b1, b0);
    w.typeField("ItemEdit", QStringLiteral("mine"));
    const QString third = folder.filePath(QStringLiteral("請求 C.lgd"));
    w.answers.push_back({third});
    const QStringList asked = onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, byKey(Qt::Key_N));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Ledgrinファイル[%1]は、開いた後にほかのプログラムで保存されています。").arg(second)));
    EXPECT_EQ(Document.FileName, third);
    EXPECT_FALSE(Document.Modified);
    EXPECT_TRUE(apptest::savedSettingsText(third).contains("=mine"));
    EXPECT_EQ(readFile(second), theirs);
    EXPECT_EQ(readFile(second + QStringLiteral(".bak")), b1);
    EXPECT_FALSE(QFileInfo::exists(third + QStringLiteral(".bak")));
    EXPECT_EQ(readFile(doc), f1);
    EXPECT_EQ(readFile(bak), f0);
}

// A shared folder reached through a link gives its files two paths. Another program saves the
// open document; F3 to the same file by the link asks as its own path does, and so does the
// save-as dialog that いいえ opens; Escape writes nothing, and はい writes over the other save.
TEST(DesktopLanguageSaveQuestions, TheSameFileByAnotherPathAsksAsItsOwnPathDoes)
{
    MainWindow w;
    const BackupChoice option(false);
    const LinkedFolder folder = linkedFolder(w);
    const QString &doc = folder.doc, &viaLink = folder.viaLink;
    const QByteArray theirs = savedAndSavedByAnother(w, doc, QStringLiteral("theirs"), QStringLiteral("mine"));
    const QString question = QStringLiteral("Ledgrinファイル[%1]は、開いた後にほかのプログラムで保存されています。\n"
                                            "上書きすると、その保存内容は失われます。")
                                 .arg(doc)
                             + Choices;
    const auto f3 = [&] { QTest::keyClick(w.form->Widget(), Qt::Key_F3); };

    w.answers.push_back({viaLink});
    EXPECT_EQ(onTheDesktop(w, f3, byKey(Qt::Key_Escape)), QStringList{question});
    EXPECT_EQ(readFile(doc), theirs);
    EXPECT_TRUE(Document.Modified);

    // Ctrl+S asks; いいえ opens the dialog, which is given the same file by the link: asked again.
    w.answers.push_back({viaLink});
    int box = 0;
    const QStringList asked = onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, [&](QMessageBox* b) {
        byKey(box++ == 0 ? Qt::Key_N : Qt::Key_Escape)(b);
    });
    EXPECT_EQ(asked, (QStringList{question, question}));
    EXPECT_EQ(readFile(doc), theirs);
    EXPECT_TRUE(Document.Modified);

    w.answers.push_back({viaLink});
    EXPECT_EQ(onTheDesktop(w, f3, byClick(QMessageBox::Yes)), QStringList{question});
    EXPECT_FALSE(Document.Modified);
    EXPECT_EQ(Document.FileName, viaLink);
    EXPECT_TRUE(apptest::savedSettingsText(doc).contains("=mine"));
}

// A colleague's save that the question promised to the backup stays there through the user's
// later saves, whichever path to the shared folder the save that kept it took. Folder c4 and a
// link c4link to it; the user and a colleague have c4/s.lgd open; the colleague saves A1. The
// user changes the document and saves it by the link: F3 to c4link/s.lgd, or Ctrl+S, いいえ and
// the dialog given c4link/s.lgd; はい to the question. A1 is in the backup, and two more Ctrl+S
// leave it there.
TEST(DesktopLanguageSaveQuestions, AnotherProgramsSaveKeptInTheBackupByALinkedPathStaysThere)
{
    for (const bool byNo : {false, true}) {
        SCOPED_TRACE(byNo ? "Ctrl+S, いいえ, the dialog given the link's path" : "F3 to the link's path");
        MainWindow w;
        const BackupChoice option(true);
        const LinkedFolder folder = linkedFolder(w);
        const QString &doc = folder.doc, &viaLink = folder.viaLink;
        const QString bak = doc + QStringLiteral(".bak");
        const QByteArray a1 = savedAndSavedByAnother(w, doc, QStringLiteral("A1"), QStringLiteral("C1"));

        const QString question = QStringLiteral("Ledgrinファイル[%1]は、開いた後にほかのプログラムで保存されています。\n"
                                                "上書きすると、その保存内容はバックアップファイル[%2]に残ります。")
                                     .arg(doc, bak)
                                 + Choices;
        w.answers.push_back({viaLink});
        QStringList asked;
        if (byNo) {
            int box = 0;
            asked = onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, [&](QMessageBox* b) {
                byKey(box++ == 0 ? Qt::Key_N : Qt::Key_Y)(b);
            });
            EXPECT_EQ(asked, (QStringList{question, question}));
        } else {
            asked = onTheDesktop(w, [&] { QTest::keyClick(w.form->Widget(), Qt::Key_F3); }, byKey(Qt::Key_Y));
            EXPECT_EQ(asked, QStringList{question});
        }
        ASSERT_FALSE(Document.Modified);
        EXPECT_EQ(Document.FileName, viaLink);
        EXPECT_TRUE(apptest::savedSettingsText(doc).contains("=C1"));
        ASSERT_EQ(readFile(bak), a1);

        for (const QString& item : {QStringLiteral("C2"), QStringLiteral("C3")}) {
            w.typeField("ItemEdit", item);
            EXPECT_TRUE(onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, byKey(Qt::Key_Escape)).isEmpty());
            EXPECT_FALSE(Document.Modified);
            EXPECT_TRUE(apptest::savedSettingsText(doc).contains("=" + item.toUtf8()));
            EXPECT_EQ(readFile(bak), a1) << "A1 exists nowhere after " << item.toStdString();
        }
    }
}

// Three colleagues on one shared file, the backup on for each: B saves B1; A, who had the file
// open, writes over it and is told that B1 stays in the backup; C, who opened it at the start and
// changed nothing, saves under another name. B1 is still in the backup, A's version in the file.
TEST(DesktopLanguageSaveQuestions, ThreeColleaguesOnOneFileLoseNoVersion)
{
    const BackupChoice option(true);
    MainWindow c;
    const QString shared = c.path(QStringLiteral("共有.lgd"));
    const QString bak = shared + QStringLiteral(".bak");
    {
        typDocument f0;
        f0.Data[0].Subject = QStringLiteral("F0");
        ASSERT_TRUE(SaveDocFile(f0, shared));
    }
    apptest::drop(c, {shared});
    ASSERT_EQ(Document.FileName, shared);
    typDocument a;
    ASSERT_TRUE(LoadDocFile(a, shared, {}));

    anotherProgramSaves(shared, QStringLiteral("B1"));
    const QByteArray b1 = readFile(shared);
    // A's program asks; はい writes over B1, which goes to the backup.
    TFileRefusal unread;
    ASSERT_TRUE(DocFileChanged(a, &unread));
    ASSERT_FALSE(unread) << "another document, read and compared";
    a.Data[0].Subject = QStringLiteral("A1");
    ASSERT_TRUE(SaveDocFile(a, shared, nullptr, DocBackup::Make));
    const QByteArray a1 = readFile(shared);
    ASSERT_EQ(readFile(bak), b1);

    const QString elsewhere = c.path(QStringLiteral("控え.lgd"));
    saveAs(c, elsewhere);
    EXPECT_EQ(readFile(bak), b1) << "B1 exists nowhere";
    EXPECT_EQ(readFile(shared), a1);
    EXPECT_TRUE(apptest::savedSettingsText(elsewhere).contains("=F0"));
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral(".bak")));
    EXPECT_TRUE(c.boxTexts().isEmpty()) << c.boxTexts().join(u'\n').toStdString();
}

// The question before a save over another program's save says where that save goes: to the
// backup, named, when one can be made; lost when the backup is off, and lost with the reason when
// it cannot be made (its name too long, a folder in its place). Escape writes nothing. Where the
// backup cannot be made, はい asks once more whether to save without it, and Return there keeps
// the other program's save; a click on はい writes over it, and the backup then holds it byte
// for byte where there is one.
TEST(DesktopLanguageSaveQuestions, TheQuestionSaysWhereTheOtherProgramsSaveGoes)
{
    enum class Blocked { No, LongName, Folder };
    struct Case {
        const char* what;
        bool backup;
        Blocked blocked;
    };
    for (const Case& k : {Case{"backup on", true, Blocked::No}, Case{"backup off", false, Blocked::No},
                          Case{"backup name too long", true, Blocked::LongName},
                          Case{"a folder in the backup's place", true, Blocked::Folder}}) {
        SCOPED_TRACE(k.what);
        MainWindow w;
        const BackupChoice option(k.backup);
        const long limit = ::pathconf(QFile::encodeName(w.dir.path()).constData(), _PC_NAME_MAX);
        const QString file = w.path(k.blocked == Blocked::LongName ? QString(int(limit) - 4, u'x') + QStringLiteral(".lgd")
                                                                   : QStringLiteral("請求 共有.lgd"));
        const QString bak = file + QStringLiteral(".bak");
        apptest::typeWork(w);
        saveAs(w, file);
        if (k.blocked == Blocked::Folder) {
            ASSERT_TRUE(QDir().mkpath(bak));
        }
        typDocument other;
        ASSERT_TRUE(LoadDocFile(other, file, {}));
        other.Data[0].Subject = QStringLiteral("theirs");
        ASSERT_TRUE(SaveDocFile(other, file));
        const QByteArray theirs = readFile(file);
        w.typeField("ItemEdit", QStringLiteral("mine"));

        const QString reason = testsupport::systemReason(k.blocked == Blocked::LongName ? ENAMETOOLONG : EISDIR);
        const QString fate =
            !k.backup ? QStringLiteral("上書きすると、その保存内容は失われます。")
            : k.blocked == Blocked::No
                ? QStringLiteral("上書きすると、その保存内容はバックアップファイル[%1]に残ります。").arg(bak)
                : QStringLiteral("上書きすると、バックアップファイル[%1]を作成できない（%2）ため、その保存内容は失われます。").arg(bak, reason);
        const QString question = QStringLiteral("Ledgrinファイル[%1]は、開いた後にほかのプログラムで保存されています。\n").arg(file) + fate + Choices;
        QStringList asked = onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, byKey(Qt::Key_Escape));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0], question);
        expectJapanese(asked[0], {file, bak, reason});
        EXPECT_EQ(readFile(file), theirs);
        EXPECT_TRUE(Document.Modified);

        if (k.blocked != Blocked::No) {
            // はい, then Return in the question whether to do without the backup: nothing written.
            int box = 0;
            asked = onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, [&](QMessageBox* b) {
                if (box++ == 0)
                    byClick(QMessageBox::Yes)(b);
                else
                    byKey(Qt::Key_Return)(b);
            });
            ASSERT_EQ(asked.size(), 2);
            EXPECT_EQ(asked[1], (k.blocked == Blocked::LongName
                                     ? QStringLiteral("バックアップファイル[%1]はファイル名が長すぎるため作成できません。").arg(bak)
                                     : QStringLiteral("Ledgrinファイル[%1]のバックアップファイル[%2]を作成できません（%3）。").arg(file, bak, reason))
                                    + QStringLiteral("\nバックアップを作成せずに保存しますか？"));
            EXPECT_EQ(readFile(file), theirs) << "Return lost the other program's save";
            EXPECT_TRUE(Document.Modified);
        }

        // はい to each question saves.
        asked = onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, byClick(QMessageBox::Yes));
        ASSERT_EQ(asked.size(), k.blocked != Blocked::No ? 2 : 1);
        EXPECT_EQ(asked[0], question);
        EXPECT_FALSE(Document.Modified);
        EXPECT_TRUE(apptest::savedSettingsText(file).contains("=mine"));
        if (k.backup && k.blocked == Blocked::No) {
            EXPECT_EQ(readFile(bak), theirs);
        } else if (k.blocked != Blocked::Folder) {
            EXPECT_FALSE(QFileInfo::exists(bak));
        } else {
            EXPECT_TRUE(QFileInfo(bak).isDir());
        }
    }
}

// Another program puts a sparse file longer than any document file can be in the document's
// place: just over the limit, and a terabyte. Ctrl+S asks at once, without reading it, that it
// is no document and will be lost; Return writes nothing; はい saves, and the backup keeps the
// document's version before, for a file that is no document is not copied there.
TEST(DesktopLanguageSaveQuestions, AFileLongerThanAnyDocumentIsAskedAboutWithoutBeingReadOrBackedUp)
{
    for (const long long size : {(long long)(MaxDocFileBytes) + 1, 1LL << 40}) {
        SCOPED_TRACE(size);
        MainWindow w;
        const BackupChoice option(true);
        const QString file = w.path(QStringLiteral("請求.lgd"));
        const QString bak = file + QStringLiteral(".bak");
        apptest::typeWork(w);
        saveAs(w, file);
        w.typeField("ItemEdit", QStringLiteral("second"));
        w.ctrlKey(Qt::Key_S);
        const QByteArray older = readFile(bak);
        ASSERT_FALSE(older.isEmpty());

        const QString sparse = w.path(QStringLiteral("sparse"));
        const int fd = ::open(QFile::encodeName(sparse).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const bool made = ::ftruncate(fd, size) == 0;
        ::close(fd);
        if (!made) {
            std::cout << "a sparse file of " << size << " bytes cannot be made here" << std::endl;
            continue;
        }
        ASSERT_EQ(::rename(QFile::encodeName(sparse).constData(), QFile::encodeName(file).constData()), 0);
        w.typeField("ItemEdit", QStringLiteral("mine"));

        const QString question =
            QStringLiteral("Ledgrinファイル[%1]は、開いた後にほかのプログラムで、文書ファイルとしては大きすぎるファイルに置き換えられています。\n"
                           "上書きすると、そのファイルの内容は失われます（文書ファイルではないため、バックアップファイルには残しません）。")
                .arg(file)
            + Choices;
        const qint64 before = testsupport::bytesReadSoFar();
        ASSERT_GE(before, 0) << "the kernel counts no reads of this process";
        QStringList asked = onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, byKey(Qt::Key_Return));
        // What the question and the desktop's box take, far less than the file.
        EXPECT_LT(testsupport::bytesReadSoFar() - before, 4 << 20) << "the file is read";
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0], question);
        expectJapanese(asked[0], {file});
        EXPECT_EQ(QFileInfo(file).size(), size);
        EXPECT_TRUE(Document.Modified);

        asked = onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, byKey(Qt::Key_Y));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0], question);
        // Not saved, the file stays the sparse one, which the cabinet reader would search for good.
        ASSERT_FALSE(Document.Modified);
        EXPECT_TRUE(apptest::savedSettingsText(file).contains("=mine"));
        EXPECT_EQ(QFileInfo(bak).size(), older.size());
        EXPECT_EQ(readFile(bak), older);
    }
}

// Takes the document trace's lines while it lives.
struct DocTraceLines {
    QStringList lines;
    const TTraceSink sink = [this](const QString& line) { lines << line; };
    DocTraceLines() { DocTrace.SetSinkForTest(&sink); }
    ~DocTraceLines() { DocTrace.SetSinkForTest(nullptr); }
    // The lines that begin with `start`, taken away.
    int take(const QString& start)
    {
        const QStringList found = lines.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(start)));
        lines.clear();
        return int(found.size());
    }
};

// Each save of the window finds where it goes once, whatever it asks on the way, and takes that
// for its question, its backup and its write: F3 to a new file, Ctrl+S over it with the backup on,
// and Ctrl+S over it once another program saved it, answered はい. The document trace shows one
// target and one write for each.
TEST(DesktopLanguageSaveQuestions, EachSaveFindsWhereItGoesOnceWhateverItAsks)
{
    MainWindow w;
    const BackupChoice option(true);
    const QString file = w.path(QStringLiteral("請求.lgd"));
    DocTraceLines trace;
    apptest::typeWork(w);
    saveAs(w, file);
    const QString target = QStringLiteral("target '%1': ").arg(file);
    EXPECT_EQ(trace.lines.filter(QStringLiteral("wrote '%1'").arg(file)).size(), 1) << trace.lines.join(u'\n').toStdString();
    EXPECT_EQ(trace.take(target), 1);

    w.typeField("ItemEdit", QStringLiteral("second"));
    w.ctrlKey(Qt::Key_S);
    EXPECT_EQ(trace.lines.filter(QStringLiteral("backup '%1.bak' made").arg(file)).size(), 1) << trace.lines.join(u'\n').toStdString();
    EXPECT_EQ(trace.take(target + QStringLiteral("the document's own file")), 1);

    anotherProgramSaves(file, QStringLiteral("theirs"));
    trace.lines.clear();
    w.typeField("ItemEdit", QStringLiteral("mine"));
    const QStringList asked = onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, byClick(QMessageBox::Yes));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(trace.lines.filter(QStringLiteral("'%1' holds what another program saved").arg(file)).size(), 1)
        << trace.lines.join(u'\n').toStdString();
    EXPECT_EQ(trace.lines.filter(QStringLiteral("wrote '%1'").arg(file)).size(), 1);
    EXPECT_EQ(trace.take(target + QStringLiteral("the document's own file")), 1);
    EXPECT_TRUE(apptest::savedSettingsText(file).contains("=mine"));
}

// Another program puts a link in the document's place: to another document, or to a copy of
// this one. The save does not write through it into that file: the document goes back under its
// own name in the link's place, and the file the link leads to stays byte for byte. Where that
// file holds another document, the question first names both files.
TEST(DesktopLanguageSaveQuestions, ALinkPutInTheDocumentsPlaceIsReplacedAndItsFileKept)
{
    for (const bool anotherDocument : {true, false}) {
        SCOPED_TRACE(anotherDocument ? "a link to another document" : "a link to a copy of this document");
        MainWindow w;
        const BackupChoice option(true);
        const QString mine = w.path(QStringLiteral("mine.lgd"));
        const QString other = w.path(QStringLiteral("other.lgd"));
        apptest::typeWork(w);
        saveAs(w, mine);
        w.typeField("ItemEdit", QStringLiteral("second"));
        w.ctrlKey(Qt::Key_S);
        const QByteArray bakBefore = readFile(mine + QStringLiteral(".bak"));
        if (anotherDocument) {
            typDocument theirs;
            theirs.Data[0].Subject = QStringLiteral("theirs");
            ASSERT_TRUE(SaveDocFile(theirs, other));
        } else {
            ASSERT_TRUE(testsupport::writeFile(other, readFile(mine)));
        }
        const QByteArray otherBefore = readFile(other);
        // Renamed into place, as a program that swaps files does.
        const QString link = w.path(QStringLiteral("link"));
        ASSERT_EQ(::symlink("other.lgd", QFile::encodeName(link).constData()), 0);
        ASSERT_EQ(::rename(QFile::encodeName(link).constData(), QFile::encodeName(mine).constData()), 0);
        w.typeField("ItemEdit", QStringLiteral("mine"));

        const QStringList asked = onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, byClick(QMessageBox::Yes));
        if (anotherDocument) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked[0], QStringLiteral("Ledgrinファイル[%1]は、開いた後にほかのプログラムで、ファイル[%2]へのリンクに置き換えられています。\n"
                                               "上書きすると、リンクの代わりにこの文書がLedgrinファイル[%1]に保存され、ファイル[%2]はそのまま残ります。")
                                    .arg(mine, other)
                                    + Choices);
            expectJapanese(asked[0], {mine, other});
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
        }
        EXPECT_FALSE(Document.Modified);
        EXPECT_FALSE(QFileInfo(mine).isSymLink());
        EXPECT_TRUE(apptest::savedSettingsText(mine).contains("=mine"));
        EXPECT_EQ(readFile(other), otherBefore) << "written through the link";
        EXPECT_EQ(readFile(mine + QStringLiteral(".bak")), bakBefore);

        // The file is the document's again: the next save asks nothing and keeps a backup.
        const QByteArray saved = readFile(mine);
        w.typeField("ItemEdit", QStringLiteral("mine again"));
        EXPECT_TRUE(onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, byKey(Qt::Key_Escape)).isEmpty());
        EXPECT_FALSE(Document.Modified);
        EXPECT_EQ(readFile(mine + QStringLiteral(".bak")), saved);
        EXPECT_EQ(readFile(other), otherBefore);
    }
}

// A stamp the screen shows but a document file may not hold (more pixels than the largest
// picture of a document): the save refuses it in one Japanese sentence that names the file and
// why, and writes nothing.
TEST(DesktopLanguageSaveQuestions, APictureBeyondWhatADocumentHoldsIsRefusedInOneJapaneseSentence)
{
    MainWindow w;
    // Put on the page and in the document as a chosen picture is: reading one this large from
    // its file would take the test seconds.
    QImage huge(4097, 4097, QImage::Format_Mono);
    huge.fill(1);
    TBitmap picture;
    picture.SetImage(huge);
    w.control<TImageControl>("StampImage1")->AssignPicture(&picture);
    Document.Data[0].Stamp1->Assign(&picture);
    Document.Modified = true;
    ASSERT_GT(std::int64_t(Document.Data[0].Stamp1->Width()) * Document.Data[0].Stamp1->Height(), MaxDocPicturePixels);

    const QString file = w.path(QStringLiteral("印影.lgd"));
    w.answers.push_back({file});
    const QStringList shown = onTheDesktop(w, [&] { w.ctrlKey(Qt::Key_S); }, byKey(Qt::Key_Return));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Ledgrinファイル[%1]は、文書が保存できる大きさの上限（明細行の数や画像の大きさ）を超えているため、保存しませんでした。").arg(file));
    expectJapanese(shown[0], {file});
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(Document.Modified);
}
