// New, open, recent files, dropped files, save, save as and close on the real window offscreen:
// a private settings file, scripted message boxes and file dialogs.
#include "FileTestSupport.h"

#include "controls/ImageControl.h"
#include "controls/WinLabel.h"
#include "model/Catalogue.h"
#include "model/DocFile.h"
#include "model/RegIni.h"
#include "platform/graphics/Bitmap.h"
#include "platform/gui/QtMessageBoxes.h"
#include "platform/gui/StatusBar.h"
#include "tests/common/SmallDisk.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTimer>

#include <functional>
#include <tuple>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using apptest::DialogAnswer;
using apptest::MainWindow;

// The %1 takes the open document's whole path, or 無題 while it has no file. Most tests compare the
// box text as a whole, so a change of the program's wording has to be made here too.
const QString Question = QStringLiteral("[%1]は変更されています、保存しますか？");
// Expected for content that is no document at all, as with notcab.lgd and noini.lgd; a document
// cut short, as truncated.lgd, gets the text for a damaged file instead.
const QString NotADocument = QStringLiteral("Ledgrinファイル[%1]はLedgrinの文書ファイルではないため、開けませんでした。");
const QString Damaged = QStringLiteral("Ledgrinファイル[%1]は壊れているため、開けませんでした。");
const QString Missing = QStringLiteral("Ledgrinファイル[%1]は存在しません。");

// Reads one entry of the recent list from the stored settings, through a reader made anew for each
// call, so that it shows what was written there and not the list in memory. The number is padded
// to two digits: 1 reads HISTRY_01. An entry that is not there gives an empty string.
QString registryHistory(int n)
{
    LGRegIni ini;
    return ini.ReadString(QStringLiteral("HISTRY"), QStringLiteral("HISTRY_%1").arg(n, 2, 10, QLatin1Char('0')), QString());
}

QString copyFixture(const MainWindow& w, const QString& name, const QString& as)
{
    const QString target = w.path(as);
    // QFile::copy refuses a target that exists, so a leftover of the same name goes first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("lgd/") + name), target));
    return target;
}

// Triggers a visible item of the File menu by its text, as a mouse click on it does.
void triggerFileItem(MainWindow& w, const QString& text)
{
    QMenu* menu = w.openFileMenu();
    for (QAction* a : menu->actions()) {
        // The text is compared whole, with the mnemonic and the dots, so callers pass the item
        // exactly as the menu spells it.
        if (a->text() == text) {
            a->trigger();
            // The first match ends the walk, so one call triggers one command even if two items
            // shared a text.
            return;
        }
    }
    // This marks the test failed but does not stop it: the caller runs on into its own checks.
    ADD_FAILURE() << "no item " << text.toStdString();
}

} // namespace

// Takes one document through a first save as, a save over the file and a cancelled save as. The
// stages build on each other: the dialogs are counted from the start of the test, and the recent
// list carries over.
TEST(FileCommands, SaveAsWritesTheDocumentAndSaveOverLeavesTheRecentList)
{
    MainWindow w;
    apptest::typeWork(w);
    // The answer is queued before the command, because the dialog runs and returns inside the
    // trigger. The name has no extension, a blank and Japanese letters; the path expected below
    // shows that the command adds .lgd.
    w.answers.push_back({w.path(QStringLiteral("請求 A"))});
    triggerFileItem(w, QStringLiteral("名前を付けて保存(&A)..."));

    // An assertion and not an expectation, since the next lines index the first dialog.
    ASSERT_EQ(w.dialogs.size(), 1u);
    EXPECT_TRUE(w.dialogs[0].Save);
    EXPECT_EQ(w.dialogs[0].FileName, QString()) << "an untitled document is offered no name";
    EXPECT_EQ(w.dialogs[0].Filter, QStringLiteral("Ledgrin 文書ファイル(*.lgd)|*.lgd"));
    const QString saved = w.path(QStringLiteral("請求 A.lgd"));
    EXPECT_EQ(Document.FileName, saved);
    EXPECT_FALSE(Document.Modified);
    EXPECT_EQ(w.form->Caption(), QStringLiteral("請求 A.lgd - Ledgrin プロ版"));
    // This panel reads 変更 while there are unsaved changes, so a finished save has to empty it.
    EXPECT_EQ(w.form->StatusBar->Panels()->Items(2)->Text(), QString());
    EXPECT_EQ(registryHistory(1), saved);
    EXPECT_TRUE(w.boxes.Boxes().empty());

    // Read back by the reader and listed by an independent cabinet tool.
    typDocument back;
    ASSERT_TRUE(LoadDocFile(back, saved, {}));
    EXPECT_EQ(back.Data[0].CustomerName, QStringLiteral("Acme"));
    EXPECT_EQ(back.Data[0].Rows.GetItem(0)->ItemName, QStringLiteral("bolt"));
    QByteArray listing;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("cabextract"), {QStringLiteral("-l"), saved}, &listing), 0);
    EXPECT_TRUE(listing.contains("TEMP_LGD.ini"));
    // Order numbers follow the page's stacking order, bottom = 1.
    std::vector<int> orders;
    // Walks the panel's controls from the bottom up and collects the order number saved for each.
    // If the numbers follow the stacking, the list comes out as 1, 2, 3 and so on. A control
    // without a record adds nothing.
    for (int i = 0; i < w.form->MainPanel->ControlCount(); ++i) {
        const UnicodeString name = w.form->MainPanel->Controls(i)->Name();
        for (int r = 0; r < back.Compos.GetCount(); ++r) {
            const typDocCompo* c = back.Compos.GetItem(r);
            // The name alone is not enough: only a record of the paper and the kind the document
            // was saved with counts for the page on the screen.
            if (c->Name == name && c->PaperIndex == back.PaperIndex && c->KindIndex == back.KindIndex)
                orders.push_back(c->ZOrder);
        }
    }
    // Without this the loop below would pass on an empty or nearly empty list.
    ASSERT_GT(orders.size(), 10u);
    for (std::size_t i = 0; i < orders.size(); ++i)
        EXPECT_EQ(orders[i], int(i) + 1);

    // Ctrl+S saves over the file without a dialog and leaves the recent list alone.
    w.form->AddRecentFile(w.path(QStringLiteral("other.lgd")));
    w.typeField("ItemEdit", QStringLiteral("second"));
    ASSERT_TRUE(Document.Modified);
    w.ctrlKey(Qt::Key_S);
    EXPECT_EQ(w.dialogs.size(), 1u);
    EXPECT_FALSE(Document.Modified);
    // The newest entry comes first. Had the save entered its file again, the saved path would
    // stand in front of other.lgd.
    EXPECT_EQ(apptest::recent(), (QStringList{w.path(QStringLiteral("other.lgd")), saved}));
    ASSERT_TRUE(LoadDocFile(back, saved, {}));
    EXPECT_EQ(back.Data[0].Subject, QStringLiteral("second"));

    // Save as starts in the file's folder with its name; a cancel changes nothing.
    w.typeField("ItemEdit", QStringLiteral("third"));
    // A true second value makes the scripted dialog answer as cancelled; the path is then empty.
    w.answers.push_back({QString(), true});
    triggerFileItem(w, QStringLiteral("名前を付けて保存(&A)..."));
    ASSERT_EQ(w.dialogs.size(), 2u);
    EXPECT_EQ(w.dialogs[1].InitialDir, w.dir.path());
    EXPECT_EQ(w.dialogs[1].FileName, QStringLiteral("請求 A.lgd"));
    EXPECT_TRUE(Document.Modified);
    EXPECT_EQ(Document.FileName, saved);
}

// Another program saved the open document's file meanwhile: the save asks before it writes over
// that; "another name" saves elsewhere and leaves the file alone, and so does a cancel.
TEST(FileCommands, ASaveOverAFileAnotherProgramSavedAsksAndAnotherNameLeavesItAlone)
{
    MainWindow w;
    const QString file = w.path(QStringLiteral("shared.lgd"));
    apptest::typeWork(w);
    w.answers.push_back({file});
    triggerFileItem(w, QStringLiteral("名前を付けて保存(&A)..."));
    ASSERT_EQ(Document.FileName, file);
    // Loads and saves through a document of its own, so the open document learns nothing of the
    // save and still holds the file as it last knew it. An assertion that fails in here leaves
    // only the lambda, not the test.
    const auto otherProgramSaves = [&](const QString& subject) {
        typDocument other;
        ASSERT_TRUE(LoadDocFile(other, file, {}));
        other.Data[0].Subject = subject;
        ASSERT_TRUE(SaveDocFile(other, file));
    };
    const auto subjectInFile = [&] {
        typDocument back;
        // A file that does not load gives a text no test writes as a subject, so the comparison
        // fails visibly instead of meeting an empty string.
        return LoadDocFile(back, file, {}) ? back.Data[0].Subject : QStringLiteral("<unreadable>");
    };

    // Another name: the dialog, and the document goes there; the other's save stays.
    otherProgramSaves(QStringLiteral("theirs"));
    w.typeField("ItemEdit", QStringLiteral("mine"));
    // いいえ stands for another name here. The question and the file dialog that follows both run
    // inside the one Ctrl+S, so both answers are queued before the key.
    w.boxes.Answer(IDNO);
    const QString elsewhere = w.path(QStringLiteral("mine.lgd"));
    w.answers.push_back({elsewhere});
    w.ctrlKey(Qt::Key_S);
    ASSERT_EQ(w.boxes.Boxes().size(), 1u);
    // Only the opening sentence is compared; the box may say more after it.
    EXPECT_TRUE(w.boxes.Boxes()[0].Text.contains(QStringLiteral("[%1]は、開いた後にほかのプログラムで保存されています。").arg(file)));
    EXPECT_EQ(subjectInFile(), QStringLiteral("theirs"));
    EXPECT_EQ(Document.FileName, elsewhere);
    EXPECT_FALSE(Document.Modified);

    // Back on the shared file, save as onto its own name asks the same; cancel writes nothing.
    ASSERT_TRUE(LoadDocFile(Document, file, {}));
    otherProgramSaves(QStringLiteral("theirs again"));
    w.boxes.Answer(IDCANCEL);
    w.answers.push_back({file});
    triggerFileItem(w, QStringLiteral("名前を付けて保存(&A)..."));
    // The boxes add up over the test: one from the Ctrl+S above and one from this save as.
    EXPECT_EQ(w.boxes.Boxes().size(), 2u);
    EXPECT_EQ(subjectInFile(), QStringLiteral("theirs again"));
}

// Another program saved the open document: Return in the real question writes nothing; はい
// writes over it, and the backup then keeps the other program's version through the saves that
// follow, so that it is not gone from the disk.
TEST(FileCommands, AnotherProgramsSaveIsWrittenOverOnlyByChoiceAndStaysInTheBackup)
{
    MainWindow w;
    // The backup is the document's path with .bak added, so shared.lgd is kept as shared.lgd.bak
    // in the same folder.
    OptionSettings.BackupFile = true;
    const QString file = w.path(QStringLiteral("shared.lgd"));
    const QString bak = file + QStringLiteral(".bak");
    apptest::typeWork(w);
    w.answers.push_back({file});
    // The document has no file yet, so Ctrl+S opens the save dialog and uses up the queued answer.
    w.ctrlKey(Qt::Key_S);
    ASSERT_EQ(Document.FileName, file);
    {
        typDocument other;
        ASSERT_TRUE(LoadDocFile(other, file, {}));
        other.Data[0].Subject = QStringLiteral("theirs");
        ASSERT_TRUE(SaveDocFile(other, file));
    }
    // These bytes are the reference for the whole middle part: the file must still equal them
    // after Return, and the backup must equal them after each later save.
    const QByteArray theirs = testsupport::readFile(file);
    w.typeField("ItemEdit", QStringLiteral("mine"));

    // The box as the desktop shows it, answered with Return.
    InstallQtMessageBoxes();
    QString asked;
    QTimer poll;
    poll.setInterval(10);
    // The box blocks the key press below in its own event loop, so it can only be answered from a
    // timer that fires inside that loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Ticks before the box appears do nothing, and once a text is noted later ticks do nothing
        // either, so exactly one box gets the Return.
        if (!box || !asked.isEmpty())
            return;
        // The text is taken before the key is sent, because the key closes the box.
        asked = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start();
    w.ctrlKey(Qt::Key_S);
    poll.stop();
    SetMessageBoxHandler(&w.boxes);
    // A desktop gives the window its focus back once the box is gone; the offscreen one does not.
    w.form->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form->Widget(), apptest::Patience));
    EXPECT_TRUE(asked.contains(QStringLiteral("[%1]は、開いた後にほかのプログラムで保存されています。").arg(file))) << asked.toStdString();
    EXPECT_EQ(testsupport::readFile(file), theirs) << "Return wrote over the other program's save";
    EXPECT_TRUE(Document.Modified);

    w.boxes.Answer(IDYES);
    w.ctrlKey(Qt::Key_S);
    // The real box went past the scripted handler, so this question is the first one it counts.
    ASSERT_EQ(w.boxes.Boxes().size(), 1u);
    EXPECT_FALSE(Document.Modified);
    EXPECT_EQ(testsupport::readFile(bak), theirs);
    // Two more saves, because the first is where the backup could be lost: a backup taken at every
    // save would now hold "mine" and no longer the other program's version.
    for (const QString& subject : {QStringLiteral("mine again"), QStringLiteral("mine once more")}) {
        SCOPED_TRACE(subject.toStdString());
        w.typeField("ItemEdit", subject);
        w.ctrlKey(Qt::Key_S);
        // The count stays at one: after a save of its own the program takes the file's new content
        // as known and does not ask again.
        EXPECT_EQ(w.boxes.Boxes().size(), 1u);
        EXPECT_FALSE(Document.Modified);
        typDocument back;
        ASSERT_TRUE(LoadDocFile(back, file, {}));
        EXPECT_EQ(back.Data[0].Subject, subject);
        EXPECT_EQ(testsupport::readFile(bak), theirs) << "the other program's version is gone";
    }

    // The other program saves again and the user writes over that too: the backup takes its
    // newer version and keeps it in turn.
    {
        typDocument other;
        ASSERT_TRUE(LoadDocFile(other, file, {}));
        other.Data[0].Subject = QStringLiteral("theirs again");
        ASSERT_TRUE(SaveDocFile(other, file));
    }
    // Taken after the second foreign save and before it is written over, to tell the newer version
    // in the backup from the older one.
    const QByteArray theirsAgain = testsupport::readFile(file);
    w.typeField("ItemEdit", QStringLiteral("mine at last"));
    w.boxes.Answer(IDYES);
    w.ctrlKey(Qt::Key_S);
    EXPECT_EQ(w.boxes.Boxes().size(), 2u);
    EXPECT_EQ(testsupport::readFile(bak), theirsAgain);
    w.typeField("ItemEdit", QStringLiteral("mine for good"));
    w.ctrlKey(Qt::Key_S);
    EXPECT_EQ(w.boxes.Boxes().size(), 2u) << "asked about the program's own save";
    EXPECT_FALSE(Document.Modified);
    EXPECT_EQ(testsupport::readFile(bak), theirsAgain);
}

// Another program that opens the document and saves it unchanged writes other bytes: each save
// stamps the members with its time, and another cabinet maker packs them its own way (here, not
// compressed). What the file holds is the same document, so the next Ctrl+S asks nothing.
TEST(FileCommands, ASaveOfTheSameDocumentByAnotherProgramAsksNothing)
{
    MainWindow w;
    const QString file = w.path(QStringLiteral("same.lgd"));
    apptest::typeWork(w);
    w.answers.push_back({file});
    w.ctrlKey(Qt::Key_S);
    ASSERT_EQ(Document.FileName, file);
    struct Case {
        const char* what;
        std::function<void()> save;
    };
    const Case cases[] = {
        {"opened and saved again later",
         [&] {
             // A cabinet keeps its members' times in steps of two seconds.
             const time_t saved = ::time(nullptr);
             // Two seconds are a whole step wherever the first save falls in it. A save at second
             // 1001 is stamped 1000; the wait lasts until 1003, which is stamped 1002. With a
             // shorter wait both saves could carry the same stamp and the same bytes.
             ASSERT_TRUE(QTest::qWaitFor([&] { return ::time(nullptr) >= saved + 2; }, apptest::Patience));
             typDocument other;
             ASSERT_TRUE(LoadDocFile(other, file, {}));
             ASSERT_TRUE(SaveDocFile(other, file));
         }},
        {"packed again by another cabinet maker",
         [&] {
             const QString members = w.path(QStringLiteral("members"));
             ASSERT_TRUE(QDir().mkpath(members));
             QByteArray log;
             // Unpacks the program's own file into a folder, so that the new cabinet holds the
             // very same members and only the packing differs.
             ASSERT_EQ(testsupport::runProgram(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-d"), members, file}, &log), 0)
                 << log.constData();
             // Stored as they are, not compressed.
             QStringList arguments{QStringLiteral("-c"), QStringLiteral("-n"), w.path(QStringLiteral("repacked.cab"))};
             // The members are added in the order the program itself lists them; gcab's -n keeps
             // the folder part out of their stored names, so they are found under the same names
             // as before.
             for (const QString& name : DocFileMemberNames())
                 arguments << members + u'/' + name;
             ASSERT_EQ(testsupport::runProgram(QStringLiteral("gcab"), arguments, &log), 0) << log.constData();
             // The system call replaces an existing file, where QFile::rename would refuse.
             ASSERT_EQ(::rename(QFile::encodeName(w.path(QStringLiteral("repacked.cab"))).constData(),
                                QFile::encodeName(file).constData()),
                       0);
         }},
    };
    // Counts on through all cases, so each one types a subject not used before: the save has a
    // change to write, and reading back cannot be satisfied by an earlier case's text.
    int edit = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = testsupport::readFile(file);
        c.save();
        // Proves that the case did change the file. With equal bytes the missing question below
        // would say nothing.
        ASSERT_NE(testsupport::readFile(file), before) << "the same bytes";
        w.typeField("ItemEdit", QStringLiteral("edit %1").arg(++edit));
        w.ctrlKey(Qt::Key_S);
        // The window serves all cases, so this list covers the earlier ones too and has to stay
        // empty throughout.
        EXPECT_EQ(w.boxTexts(), QStringList());
        EXPECT_FALSE(Document.Modified);
        typDocument back;
        ASSERT_TRUE(LoadDocFile(back, file, {}));
        EXPECT_EQ(back.Data[0].Subject, QStringLiteral("edit %1").arg(edit));
    }
}

// What happens to the open document's file behind the program decides the question, not its
// time or its inode: a touch or the same bytes copied over it save without a question, and a
// rewrite that keeps size and time (a clock of whole seconds, a time set back) asks.
TEST(FileCommands, TheSaveAsksExactlyWhenTheFilesBytesChanged)
{
    MainWindow w;
    const QString file = w.path(QStringLiteral("same.lgd"));
    // The system calls take the path in the file system's encoding, not as a QString.
    const QByteArray native = QFile::encodeName(file);
    apptest::typeWork(w);
    w.answers.push_back({file});
    triggerFileItem(w, QStringLiteral("名前を付けて保存(&A)..."));
    ASSERT_EQ(Document.FileName, file);
    // Sets the file's modification time `seconds` from what it is.
    const auto shiftTime = [&](int seconds) {
        struct stat st {};
        ASSERT_EQ(::stat(native.constData(), &st), 0);
        // The first entry is the access time, passed on as it was, and the second the modification
        // time. With 5 seconds a file of 12:00:00 reads 12:00:05 while its bytes stay the same.
        const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + seconds, st.st_mtim.tv_nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool asks;
    };
    const Case cases[] = {
        {"rewritten in place with its size and time kept",
         [&] {
             // The times are read before the write, since the write itself sets a new modification
             // time; they are put back after it.
             struct stat st {};
             ASSERT_EQ(::stat(native.constData(), &st), 0);
             QByteArray bytes = testsupport::readFile(file);
             // Flips a single bit of the last byte, so the length stays and the content is sure to
             // differ: 0x00 becomes 0x20, and 0x20 becomes 0x00.
             bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x20);
             ASSERT_TRUE(testsupport::writeFile(file, bytes));
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
         },
         true},
        {"touched", [&] { shiftTime(5); }, false},
        {"the same bytes copied over it", [&] { ASSERT_TRUE(testsupport::writeFile(file, testsupport::readFile(file))); }, false},
        {"the same bytes renamed over it",
         [&] {
             const QString copy = w.path(QStringLiteral("copy.lgd"));
             ASSERT_TRUE(testsupport::writeFile(copy, testsupport::readFile(file)));
             // The path now leads to another inode with the same bytes, so a check by inode would
             // ask here although nothing in the document changed.
             ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), native.constData()), 0);
         },
         false},
    };
    int edit = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Read after the case's change and before the save, so it serves both ways: a save without
        // a question must replace these bytes, a cancelled one must leave them.
        const QByteArray there = testsupport::readFile(file);
        // The boxes of earlier cases are still in the list, so each case compares with the count
        // it started from.
        const size_t boxes = w.boxes.Boxes().size();
        w.typeField("ItemEdit", QStringLiteral("edit %1").arg(++edit));
        // An answer is queued only where a question is due, so that none is left over for a later
        // case.
        if (c.asks)
            w.boxes.Answer(IDCANCEL);
        w.ctrlKey(Qt::Key_S);
        if (!c.asks) {
            EXPECT_EQ(w.boxes.Boxes().size(), boxes) << "asked";
            EXPECT_FALSE(Document.Modified);
            EXPECT_NE(testsupport::readFile(file), there);
            continue;
        }
        EXPECT_EQ(w.boxes.Boxes().size(), boxes + 1) << "not asked";
        // Without a new box the last one in the list would belong to an earlier case, or there
        // would be none to read.
        if (w.boxes.Boxes().size() == boxes)
            continue;
        EXPECT_TRUE(w.boxes.Boxes().back().Text.contains(QStringLiteral("[%1]は、開いた後にほかのプログラムで保存されています。").arg(file)));
        EXPECT_TRUE(Document.Modified);
        EXPECT_EQ(testsupport::readFile(file), there);
        // Written over as the user then chooses: the next case starts from the program's save.
        w.boxes.Answer(IDYES);
        // The cancel left the file as the other program wrote it, so this second Ctrl+S asks again
        // and takes the はい queued for it.
        w.ctrlKey(Qt::Key_S);
        ASSERT_FALSE(Document.Modified);
    }
}

// A scanned stamp does not compress: its blocks are packed longer than they unpack, and the
// document must open again all the same.
TEST(FileCommands, AStampThatDoesNotCompressIsSavedAndOpensAgain)
{
    MainWindow w;
    QImage noise(150, 150, QImage::Format_RGB32);
    // The fixed seed gives the same pixels in every run, so a failure can be repeated. 150 x 150
    // pixels of 24 random bits are 67,500 bytes of noise, more than two of a cabinet's blocks of
    // 32,768 bytes.
    QRandomGenerator random(150);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    }
    TBitmap picture;
    picture.SetImage(noise);
    const QString bmp = w.path(QStringLiteral("scan.bmp"));
    picture.SaveToFile(bmp);

    w.answers.push_back({bmp});
    // The menu item works on the control its popup was opened for. No popup is opened here, so
    // that control is set by hand before the click.
    w.form->ModifyLabelPopupMenu->SetPopupComponent(w.form->FindPageControl(QStringLiteral("StampImage1")));
    auto* setStamp = dynamic_cast<TMenuItem*>(w.form->FindComponent(QStringLiteral("SetStampImage")));
    // The cast gives null when the name is not found or belongs to another type; the click below
    // needs the item.
    ASSERT_NE(setStamp, nullptr);
    setStamp->Click();
    // Shows that the picture reached the document before the save, so that the comparison after
    // opening means something.
    ASSERT_EQ(Document.Data[0].Stamp1->Width(), 150);

    w.answers.push_back({w.path(QStringLiteral("印影"))});
    triggerFileItem(w, QStringLiteral("名前を付けて保存(&A)..."));
    const QString saved = w.path(QStringLiteral("印影.lgd"));
    ASSERT_EQ(Document.FileName, saved);

    w.answers.push_back({saved});
    w.click(w.form->OpenFileSettingSpBtn);
    EXPECT_EQ(w.boxTexts(), QStringList());
    // Images of different formats never compare equal, so the loaded one is brought to the format
    // of the original first.
    EXPECT_EQ(Document.Data[0].Stamp1->Image().convertToFormat(QImage::Format_RGB32), noise);
    QByteArray log;
    // A test by an independent tool: the program's own reader could accept blocks that only its
    // own writer makes.
    EXPECT_EQ(testsupport::runProgram(QStringLiteral("cabextract"), {QStringLiteral("-t"), saved}, &log), 0) << log.constData();
}

TEST(FileCommands, AFailedSaveIsReportedAndKeepsNameFlagCaptionAndFiles)
{
    struct Case {
        const char* what;
        // Prepares the window and the folder; returns the path the save fails on.
        std::function<QString(MainWindow&)> prepare;
        // Runs the save; false when it should answer false.
        std::function<bool(MainWindow&)> save;
        // The system's error the message gives.
        int error;
    };
    // The two cases that fail through the dialog share this; SaveAs returns whether the document
    // was saved.
    auto saveAs = [](MainWindow& w) { return w.form->SaveAs(); };
    const Case cases[] = {
        {"a path through a plain file",
         [](MainWindow& w) {
             EXPECT_TRUE(testsupport::writeFile(w.path(QStringLiteral("plain")), "x"));
             const QString p = w.path(QStringLiteral("plain/doc.lgd"));
             w.answers.push_back({p});
             return p;
         },
         saveAs, ENOTDIR},
        {"a target that is a folder",
         [](MainWindow& w) {
             // The inner folder keeps the target from being empty, and its survival is checked at
             // the end of the case.
             EXPECT_TRUE(QDir(w.dir.path()).mkpath(QStringLiteral("folder.lgd/inner")));
             const QString p = w.path(QStringLiteral("folder.lgd"));
             w.answers.push_back({p});
             return p;
         },
         saveAs, EISDIR},
        {"the document's folder removed meanwhile",
         [](MainWindow& w) {
             EXPECT_TRUE(QDir(w.dir.path()).mkpath(QStringLiteral("gone")));
             const QString p = w.path(QStringLiteral("gone/doc.lgd"));
             // Saving directly gives the document its name without going through the window's
             // commands, which is why the caption is refreshed by hand on the next line.
             EXPECT_TRUE(SaveDocFile(Document, p));
             w.form->UpdateCaption();
             // Typed again after the direct save, so that there is a change to save once the
             // folder is gone.
             apptest::typeWork(w);
             EXPECT_TRUE(QDir(w.path(QStringLiteral("gone"))).removeRecursively());
             return p;
         },
         [](MainWindow& w) {
             w.ctrlKey(Qt::Key_S);
             // A key press returns nothing, so the flag stands in for the answer: still modified
             // means the save did not succeed.
             return Document.Modified == false;
         },
         ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow w;
        apptest::typeWork(w);
        const QString target = c.prepare(w);
        // The state is noted after the preparation, which in the last case gives the document a
        // name, and before the save that must leave it alone.
        const QString nameBefore = Document.FileName;
        const QString caption = w.form->Caption();
        const QStringList recent = apptest::recent();

        EXPECT_FALSE(c.save(w));

        ASSERT_EQ(w.boxTexts().size(), 1);
        EXPECT_EQ(w.boxTexts()[0], apptest::saveFailedText(target, testsupport::systemReason(c.error)));
        EXPECT_EQ(Document.FileName, nameBefore);
        EXPECT_EQ(w.form->Caption(), caption);
        EXPECT_EQ(apptest::recent(), recent);
        EXPECT_EQ(w.form->StatusBar->Panels()->Items(2)->Text(), QStringLiteral("変更"));
        apptest::expectWorkKept(w);
        // Only the folder case made this folder. For the others the second half is true and the
        // line checks nothing.
        EXPECT_TRUE(QFileInfo(w.path(QStringLiteral("folder.lgd/inner"))).isDir() || QString(c.what) != "a target that is a folder");
    }
}

TEST(FileCommands, TheSaveQuestionInFrontOfNewAndEachAnswer)
{
    enum Outcome { Replaced, Kept };
    struct Case {
        const char* what;
        int answer;
        std::vector<DialogAnswer> dialog;
        bool byKey;
        Outcome outcome;
        // The number of boxes the case shows: one for the question, two when the save chosen there
        // fails and is reported as well.
        int boxes;
    };
    const Case cases[] = {
        {"yes, saved", IDYES, {{QStringLiteral("saved.lgd")}}, true, Replaced, 1},
        {"yes, save dialog cancelled", IDYES, {{QString(), true}}, false, Kept, 1},
        {"yes, save failed", IDYES, {{QStringLiteral("nofolder/x.lgd")}}, true, Kept, 2},
        {"no", IDNO, {}, false, Replaced, 1},
        {"cancel", IDCANCEL, {}, true, Kept, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow w;
        apptest::typeWork(w);
        w.boxes.Answer(c.answer);
        // Taken by copy, because the table holds bare names and each window has a folder of its
        // own: saved.lgd becomes a path in it. A cancelled answer keeps its empty path.
        for (DialogAnswer a : c.dialog) {
            if (!a.Cancel)
                a.Path = w.path(a.Path);
            w.answers.push_back(a);
        }
        if (c.byKey)
            w.ctrlKey(Qt::Key_N);
        else
            w.click(w.form->NewBtn);

        ASSERT_EQ(int(w.boxes.Boxes().size()), c.boxes);
        EXPECT_EQ(w.boxes.Boxes()[0].Text, Question.arg(QStringLiteral("無題")));
        // The mask cuts the buttons and the default out of the type and leaves the icon.
        EXPECT_EQ(w.boxes.Boxes()[0].Type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
        if (c.outcome == Kept) {
            apptest::expectWorkKept(w);
            EXPECT_EQ(Document.FileName, QString());
        } else {
            EXPECT_EQ(w.field("NameEdit")->Text(), QString());
            EXPECT_EQ(w.grid()->GetCellText(1, 1), QString());
            EXPECT_FALSE(Document.Modified);
            // Empty also after はい, where the old document had just been saved as saved.lgd: the
            // new one does not take over that name.
            EXPECT_EQ(Document.FileName, QString());
            EXPECT_EQ(w.form->Caption(), QStringLiteral("無題 - Ledgrin プロ版"));
        }
        if (c.answer == IDYES && c.outcome == Replaced) {
            typDocument back;
            ASSERT_TRUE(LoadDocFile(back, w.path(QStringLiteral("saved.lgd")), {}));
            EXPECT_EQ(back.Data[0].CustomerName, QStringLiteral("Acme"));
        }
    }
    // An unmodified document is replaced without a question.
    MainWindow w;
    w.click(w.form->NewBtn);
    EXPECT_TRUE(w.boxes.Boxes().empty());
}

TEST(FileCommands, OpenShowsTheDocumentOrReportsWhatCannotBeOpened)
{
    struct Case {
        const char* fixture;
        // A pointer, so that null can stand for a file that opens and reports nothing.
        const QString* message;  // nullptr: it opens
        bool asked;              // the save question comes first: its first bytes are a document's
    };
    const Case cases[] = {
        {"current.lgd", nullptr, true},
        {"notcab.lgd", &NotADocument, false},
        {"truncated.lgd", &Damaged, true},
        {"noini.lgd", &NotADocument, true},
        {"missing.lgd", &Missing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        MainWindow w;
        const QString path = QString(c.fixture) == "missing.lgd" ? w.path(QStringLiteral("missing.lgd"))
                                                                  : copyFixture(w, QString::fromLatin1(c.fixture), QString::fromLatin1(c.fixture));
        apptest::typeWork(w);
        // Queued for every case, also where no question is due. There it stays unused, and the
        // list of boxes compared below shows that nothing asked.
        w.boxes.Answer(IDNO);
        w.answers.push_back({path});
        w.click(w.form->OpenFileSettingSpBtn);

        ASSERT_EQ(w.dialogs.size(), 1u);
        EXPECT_FALSE(w.dialogs[0].Save);
        EXPECT_EQ(w.dialogs[0].Filter, QStringLiteral("Ledgrin 文書ファイル(*.lgd)|*.lgd"));
        if (!c.message) {
            EXPECT_EQ(w.boxTexts(), QStringList{Question.arg(QStringLiteral("無題"))});
            // The fixture was saved as a delivery slip, kind 1. The typed work is of kind 0, so
            // the kind and the button both have to follow the file.
            EXPECT_EQ(Document.KindIndex, 1);
            EXPECT_TRUE(w.form->DeliveredBtn->Down());
            EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("納品先"));
            EXPECT_FALSE(Document.Modified);
            EXPECT_EQ(w.form->Caption(), QStringLiteral("current.lgd - Ledgrin プロ版"));
            EXPECT_EQ(apptest::recent(), QStringList{path});
        } else {
            // The order counts: for a file whose first bytes look right the question comes first
            // and the report after it.
            const QStringList said = c.asked ? QStringList{Question.arg(QStringLiteral("無題")), c.message->arg(path)}
                                             : QStringList{c.message->arg(path)};
            EXPECT_EQ(w.boxTexts(), said);
            // In the cases that asked, the user had answered いいえ and given the work up. It is
            // still there, since a document that fails to load does not replace the open one.
            apptest::expectWorkKept(w);
            EXPECT_EQ(Document.KindIndex, 0);
            EXPECT_EQ(Document.FileName, QString());
            EXPECT_TRUE(apptest::recent().isEmpty());
        }
    }
}

// What stands where a document is opened from (開く) or reopened (開き直す) and is no document:
// each is named as what it is, at once and without being read, before any save question, and the
// work stays.
TEST(FileCommands, OpenAndReopenSayWhatStandsInTheDocumentsPlace)
{
    const QString NotAFile = QStringLiteral("Ledgrinファイル[%1]は通常のファイルではない（名前付きパイプやデバイスなど）ため、開きませんでした。");
    const QString TooLarge = QStringLiteral("Ledgrinファイル[%1]は、文書ファイルが持てる大きさの上限（ファイルの長さ、明細行の数や"
                                            "画像の大きさ）を超えているため、開きませんでした。");
    struct Case {
        const char* what;
        std::function<bool(const QString&)> make;
        const QString* said;
    };
    const auto sparse = [](const QByteArray& head) {
        // The head is captured by copy, because the returned function runs long after the outer
        // call has ended.
        return [head](const QString& path) {
            QFile f(path);
            // Writes the head and stretches the file to 2,147,483,647 bytes, the largest signed
            // 32-bit number. The stretch is a hole that reads as zeros, so it takes hardly any
            // room on a file system with sparse files.
            return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize((qint64(1) << 31) - 1);
        };
    };
    // Opening a pipe for reading waits for a writer that never comes, and /dev/zero has no end, so
    // code that reads before it looks would hang here. The last two cases differ only in the
    // signature: without it the file is no document whatever its size, with it the size decides.
    const Case cases[] = {
        {"a named pipe", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }, &NotAFile},
        {"a link to /dev/zero", [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }, &NotAFile},
        {"2 GB of zeros", sparse(QByteArray()), &NotADocument},
        {"a cabinet's signature and 2 GB", sparse(QByteArrayLiteral("MSCF")), &TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool reopen : {false, true}) {
            SCOPED_TRACE(reopen ? "開き直す" : "開く");
            // Each pass has a new window with its own folder, since a pipe or a link cannot be
            // made under a name that is taken.
            MainWindow w;
            const QString path = w.path(QStringLiteral("placed.lgd"));
            ASSERT_TRUE(c.make(path));
            apptest::typeWork(w);
            if (reopen) {
                w.form->AddRecentFile(path);
                w.openFileMenu();
                w.form->RP1->Click();
                // No answer is queued for a save question; one that came up would stand in this
                // list next to the report.
                EXPECT_EQ(w.boxTexts(), QStringList{c.said->arg(path)});
                // A failed reopen leaves the entry in the list, while a failed open, below, does
                // not add one.
                EXPECT_EQ(apptest::recent(), QStringList{path});
            } else {
                w.answers.push_back({path});
                w.click(w.form->OpenFileSettingSpBtn);
                EXPECT_EQ(w.boxTexts(), QStringList{c.said->arg(path)});
                EXPECT_TRUE(apptest::recent().isEmpty());
            }
            apptest::expectWorkKept(w);
            EXPECT_EQ(Document.FileName, QString());
        }
    }
}

// The file chosen is looked at first; the question then names the open document's whole path,
// and キャンセル stops the open.
TEST(FileCommands, TheQuestionNamesTheWholePathAndCancelStopsTheOpen)
{
    MainWindow w;
    const QString path = copyFixture(w, QStringLiteral("current.lgd"), QStringLiteral("doc.lgd"));
    const QString other = copyFixture(w, QStringLiteral("v1.lgd"), QStringLiteral("other.lgd"));
    // Saving directly over the copied fixture makes this path the open document's file, and so the
    // path the question has to name.
    ASSERT_TRUE(SaveDocFile(Document, path));
    apptest::typeWork(w);
    w.boxes.Answer(IDCANCEL);
    w.answers.push_back({other});
    triggerFileItem(w, QStringLiteral("開く(&O)..."));
    // The dialog was shown although the open was then cancelled: the file is chosen before the
    // question comes.
    EXPECT_EQ(w.dialogs.size(), 1u);
    EXPECT_EQ(w.boxTexts(), QStringList{Question.arg(path)});
    EXPECT_EQ(Document.FileName, path);
    apptest::expectWorkKept(w);
}

TEST(FileCommands, RecentFilesInTheMenusReopenAndKeepAMissingEntry)
{
    MainWindow w;
    // Empty list: the reopen item is disabled and the arrow shows nothing.
    w.openFileMenu();
    EXPECT_FALSE(w.form->ReopenMenu->Enabled());
    int popups = 0;
    TPoint popupAt{};
    TMenuItem* choice = nullptr;
    // Called in place of showing a popup: it notes the position and returns the item to choose.
    // The item is captured by reference, so setting it later changes what the next popup answers;
    // null chooses nothing.
    TScopedPopupMenuHandler popupHook([&](TPopupMenu*, int x, int y) {
        ++popups;
        popupAt = TPoint{x, y};
        return choice;
    });
    w.click(w.form->OpenFilesSpBtn);
    EXPECT_EQ(popups, 0);

    // Six files, one with "&" and two that differ only in case.
    const QString amp = copyFixture(w, QStringLiteral("current.lgd"), QStringLiteral("A&B.lgd"));
    const QString upper = copyFixture(w, QStringLiteral("current.lgd"), QStringLiteral("Case.lgd"));
    const QString lower = copyFixture(w, QStringLiteral("current.lgd"), QStringLiteral("case.lgd"));
    // Some of these paths have no file behind them, and the list takes them all the same. Of the
    // six entries it keeps the newest five, so 1.lgd, the first added, drops out.
    for (const QString& p : {w.path(QStringLiteral("1.lgd")), w.path(QStringLiteral("2.lgd")), upper, w.path(QStringLiteral("3.lgd")), lower, amp})
        w.form->AddRecentFile(p);
    EXPECT_EQ(apptest::recent(), (QStringList{amp, lower, w.path(QStringLiteral("3.lgd")), upper, w.path(QStringLiteral("2.lgd"))}));
    // Adding a path again moves it to the front without a second entry, so the list stays at five.
    // Case.lgd moves alone, as case.lgd counts as another file.
    w.form->AddRecentFile(upper);
    EXPECT_EQ(apptest::recent(), (QStringList{upper, amp, lower, w.path(QStringLiteral("3.lgd")), w.path(QStringLiteral("2.lgd"))}));
    EXPECT_EQ(registryHistory(1), upper);
    EXPECT_EQ(registryHistory(5), w.path(QStringLiteral("2.lgd")));

    w.openFileMenu();
    EXPECT_TRUE(w.form->ReopenMenu->Enabled());
    EXPECT_EQ(w.form->RP2->Caption(), amp);
    EXPECT_TRUE(w.form->RP5->Visible());

    // The arrow's popup at the button's lower left corner; its "&" item opens that file.
    choice = w.form->PRP2;
    w.click(w.form->OpenFilesSpBtn);
    EXPECT_EQ(popups, 1);
    // The point at x 0 and y equal to the height, in the button's own coordinates, is its lower
    // left corner; it is turned into screen coordinates as the popup gets them.
    const TPoint corner = w.form->OpenFilesSpBtn->ClientToScreen(TPoint{0, w.form->OpenFilesSpBtn->Height()});
    EXPECT_EQ(popupAt.X, corner.X);
    EXPECT_EQ(popupAt.Y, corner.Y);
    // The caption dates from when the popup was set up, with this path in second place. Opening
    // the file has since moved it to the front of the list, as checked below.
    EXPECT_EQ(w.form->PRP2->Caption(), amp);
    EXPECT_EQ(Document.FileName, amp);
    EXPECT_EQ(Document.KindIndex, 1);
    EXPECT_EQ(apptest::recent().first(), amp);

    // A file deleted meanwhile: the message, the document and the entry stay.
    ASSERT_TRUE(QFile::remove(lower));
    apptest::typeWork(w);
    w.openFileMenu();
    // The open above made the order A&B.lgd, Case.lgd, case.lgd, which puts the deleted file
    // third.
    ASSERT_EQ(w.form->RP3->Caption(), lower);
    w.form->RP3->Click();
    // The missing file is reported without asking about the unsaved work, which the failed reopen
    // does not touch.
    EXPECT_EQ(w.boxTexts(), QStringList{Missing.arg(lower)});
    EXPECT_EQ(Document.FileName, amp);
    EXPECT_TRUE(apptest::recent().contains(lower));
    apptest::expectWorkKept(w);
}

TEST(FileCommands, ADroppedDocumentOpensAndOtherFilesAreIgnored)
{
    MainWindow w;
    const QString text = w.path(QStringLiteral("notes.txt"));
    ASSERT_TRUE(testsupport::writeFile(text, "hello"));
    // A folder named like a document: the extension alone must not make it one.
    ASSERT_TRUE(QDir(w.dir.path()).mkpath(QStringLiteral("folder.lgd")));
    // The extension in capitals must be accepted as well.
    const QString doc = copyFixture(w, QStringLiteral("current.lgd"), QStringLiteral("DOC.LGD"));
    const QString second = copyFixture(w, QStringLiteral("v1.lgd"), QStringLiteral("second.lgd"));

    apptest::drop(w, {text});
    EXPECT_EQ(Document.FileName, QString());

    apptest::typeWork(w);
    w.boxes.Answer(IDCANCEL);
    apptest::drop(w, {w.path(QStringLiteral("folder.lgd")), text, doc, second});
    EXPECT_EQ(w.boxTexts(), QStringList{Question.arg(QStringLiteral("無題"))});
    apptest::expectWorkKept(w);

    w.boxes.Answer(IDNO);
    // The same four paths as before. The folder and the text are passed over and the first
    // document is taken, so DOC.LGD opens and second.lgd does not.
    apptest::drop(w, {w.path(QStringLiteral("folder.lgd")), text, doc, second});
    EXPECT_EQ(Document.FileName, doc);
    EXPECT_EQ(Document.KindIndex, 1);
    EXPECT_EQ(apptest::recent(), QStringList{doc});

    // A dropped file that is no document is reported and changes nothing: with work unsaved,
    // before any question about it.
    const QString bad = copyFixture(w, QStringLiteral("notcab.lgd"), QStringLiteral("bad.lgd"));
    apptest::typeWork(w);
    // The boxes of the two drops above are still listed; only those from here on are compared.
    const qsizetype before = w.boxTexts().size();
    apptest::drop(w, {bad});
    EXPECT_EQ(w.boxTexts().mid(before), QStringList{NotADocument.arg(bad)});
    EXPECT_EQ(Document.FileName, doc);
    EXPECT_TRUE(Document.Modified);
    apptest::expectWorkKept(w);
    EXPECT_EQ(apptest::recent(), QStringList{doc});
}

TEST(FileCommands, CloseAsksOnlyForChangesAndKeepsTheWindowUnlessItMayGo)
{
    enum Edit { NoEdit, TypedField, OpenCellEdit };
    struct Case {
        const char* what;
        Edit edit;
        int answer;  // 0: no question expected
        std::vector<DialogAnswer> dialog;
        bool closes;
    };
    const Case cases[] = {
        {"not modified", NoEdit, 0, {}, true},
        {"typed field, cancel", TypedField, IDCANCEL, {}, false},
        {"open cell edit, no", OpenCellEdit, IDNO, {}, true},
        {"typed field, yes, dialog cancelled", TypedField, IDYES, {{QString(), true}}, false},
        {"open cell edit, yes, saved", OpenCellEdit, IDYES, {{QStringLiteral("closed.lgd")}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow w;
        if (c.edit == TypedField)
            w.typeField("NameEdit", QStringLiteral("Acme"));
        if (c.edit == OpenCellEdit) {
            w.grid()->SetFocus();
            w.grid()->SetRow(1);
            w.grid()->SetCol(1);
            w.keys(QStringLiteral("nut"));
            // The cell's editor is open and its text has not reached the document, which still
            // counts as unmodified. The close therefore has to take the text over before it
            // decides whether to ask.
            ASSERT_TRUE(w.grid()->EditorMode());
            ASSERT_FALSE(Document.Modified);
        }
        if (c.answer)
            w.boxes.Answer(c.answer);
        for (DialogAnswer a : c.dialog) {
            if (!a.Cancel)
                a.Path = w.path(a.Path);
            w.answers.push_back(a);
        }
        w.click(w.form->EndBtn);

        // Counts both ways: exactly one question where an answer was given, and none for the
        // unmodified document.
        EXPECT_EQ(w.boxes.Boxes().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(w.boxes.Boxes()[0].Text, Question.arg(QStringLiteral("無題")));
        }
        EXPECT_EQ(w.form->Visible(), !c.closes);
        if (!c.closes) {
            EXPECT_TRUE(Document.Modified);
            // Both cases that keep the window open typed into this field, so its text shows that
            // the work stayed.
            EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("Acme"));
        }
        if (c.edit == OpenCellEdit && c.answer == IDYES) {
            typDocument back;
            ASSERT_TRUE(LoadDocFile(back, w.path(QStringLiteral("closed.lgd")), {}));
            // The text was only in the open editor when the button was clicked, so finding it in
            // the file shows that it was taken over before the save.
            EXPECT_EQ(back.Data[0].Rows.GetItem(0)->ItemName, QStringLiteral("nut"));
        }
    }
}

TEST(FileCommands, TheSystemsSaveDialogAsksBeforeOverwritingAndSavesUnderTheTypedName)
{
    MainWindow w;
    // An empty handler takes the scripted answers out for this test, so the program shows the real
    // dialog; the one set before returns at the end of the scope.
    const TScopedFileDialogHandler platformDialog{TFileDialogHandler()};
    apptest::typeWork(w);
    bool confirmsOverwrite = false;
    QTimer poll;
    poll.setInterval(20);
    // SaveAs does not return while the dialog is open, so the dialog is filled in from a timer
    // running in its event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped as soon as the dialog is found, or a later tick would type the name a second
        // time.
        poll.stop();
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialog->setDirectory(w.dir.path());
        // The object name of the name field in Qt's own file dialog, the only way to reach it from
        // outside. If it is missing, the assertion leaves just this callback.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->clear();
        QTest::keyClicks(name, QStringLiteral("typed"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start();
    EXPECT_TRUE(w.form->SaveAs());
    EXPECT_TRUE(confirmsOverwrite);
    // The name was typed without an extension, so the dialog or the command has to add .lgd here
    // too.
    EXPECT_EQ(Document.FileName, w.path(QStringLiteral("typed.lgd")));
    EXPECT_TRUE(QFileInfo(w.path(QStringLiteral("typed.lgd"))).isFile());
    EXPECT_FALSE(Document.Modified);
}

TEST(FileCommands, TheFileMenuOpensByKeyboardWithItsRecentItemsSetUp)
{
    MainWindow w;
    w.form->AddRecentFile(w.path(QStringLiteral("kept.lgd")));
    QMenu* file = w.form->MainMenu->Bar()->actions().at(0)->menu();
    QTest::keyClick(w.form->Widget(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, apptest::Patience));
    EXPECT_TRUE(w.form->ReopenMenu->Enabled());
    EXPECT_TRUE(w.form->RP1->Visible());
    // One file is in the list, so the second item has to be hidden.
    EXPECT_FALSE(w.form->RP2->Visible());
    EXPECT_EQ(w.form->RP1->Caption(), w.path(QStringLiteral("kept.lgd")));
    // Queued before the key, because O starts the open command, whose dialog takes this answer.
    w.answers.push_back({QString(), true});
    QTest::keyClick(file, Qt::Key_O);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.dialogs.empty(); }, apptest::Patience));
    EXPECT_FALSE(w.dialogs.front().Save);
    if (file->isVisible())
        file->close();
}

// Documents drawn on the default page (files with no page records) open one after the other into
// the page's own controls, each showing what its file holds and nothing of the one before.
TEST(FileCommands, DocumentsOnTheDefaultPageOpenIntoTheSameControlsShowingOnlyTheirOwn)
{
    MainWindow w;
    // Writes a document without page records, on the paper and zoom the window shows now, so that
    // it opens onto the default page. A stamp width of 0 leaves the stamp empty.
    const auto save = [&](const char* name, const QString& customer, const QString& title, int stampWidth) {
        typDocument document;
        document.PaperIndex = Document.PaperIndex;
        document.ZoomIndex = Document.ZoomIndex;
        document.Data[0].CustomerName = customer;
        document.Data[0].Labels[0] = title;
        if (stampWidth > 0) {
            QImage stamp(stampWidth, 20, QImage::Format_RGB32);
            stamp.fill(Qt::red);
            document.Data[0].Stamp1->SetImage(stamp);
        }
        const QString path = w.path(QString::fromLatin1(name));
        EXPECT_TRUE(SaveDocFile(document, path));
        return path;
    };
    const QString first = save("first.lgd", QStringLiteral("甲商店"), QStringLiteral("請 求 書 甲"), 30);
    const QString second = save("second.lgd", QStringLiteral("乙商店"), QStringLiteral("請 求 書 乙"), 0);
    const auto pageControl = [&](const char* name) { return w.form->FindPageControl(QString::fromLatin1(name)); };
    // The assertion leaves only this lambda when the open fails; the checks after the call still
    // run.
    const auto open = [&](const QString& path) {
        w.answers.push_back({path});
        w.click(w.form->OpenFileSettingSpBtn);
        ASSERT_EQ(Document.FileName, path);
    };

    open(first);
    const char* const names[] = {"NameEdit", "NoEdit", "TitleLabel", "SubTotalLabel", "NameUnderShape", "StampImage1"};
    // A mark that only the same control carries over (a control made anew may reuse the address).
    for (const char* name : names)
        pageControl(name)->SetTag(7);
    auto* stamp = dynamic_cast<TImageControl*>(pageControl("StampImage1"));
    ASSERT_TRUE(stamp && stamp->Picture());
    // The first stamp really shows, 30 wide. Without this the width of 0 expected after the second
    // file could hold from the start.
    EXPECT_EQ(stamp->Picture()->Width(), 30);
    EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("甲商店"));

    open(second);
    for (const char* name : names)
        EXPECT_EQ(pageControl(name)->Tag(), 7) << name << " was made anew";
    EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("乙商店"));
    // The first entry of the table names the title's control, which shows the document's first
    // label.
    auto* title = dynamic_cast<TWinLabel*>(pageControl(CompoDefs[0].Name.toLatin1().constData()));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Caption(), QStringLiteral("請 求 書 乙"));
    // Looked up again, as the second open could have put another control under the name.
    stamp = dynamic_cast<TImageControl*>(pageControl("StampImage1"));
    ASSERT_TRUE(stamp && stamp->Picture());
    EXPECT_EQ(stamp->Picture()->Width(), 0) << "the first document's stamp stays behind";
    auto* line = pageControl("NameUnderShape");
    EXPECT_LE(line->Height(), 2) << "a line keeps a line's height";
    EXPECT_EQ(w.boxTexts(), QStringList());
}

TEST(FileCommands, ADocumentOnTheDefaultPageShowsNoFaceOrColourOfTheDocumentBefore)
{
    MainWindow w;
    // Takes the four values out of the font as copies, so the result can be compared after the
    // field's font has changed.
    const auto fieldLook = [&]() {
        const TFont* font = w.field("NameEdit")->Font();
        return std::make_tuple(font->Name(), font->Size(), font->Color(), font->Style().Contains(fsBold));
    };
    const auto look = fieldLook();
    typDocument styled;
    styled.PaperIndex = Document.PaperIndex;
    styled.ZoomIndex = Document.ZoomIndex;
    auto* record = new typDocCompo;
    // The record is given the paper of the open page, so that it applies to the field shown there.
    record->PaperIndex = Document.PaperIndex;
    record->Name = QStringLiteral("NameEdit");
    record->ObjectType = otEdit;
    record->Visible = true;
    record->Print = true;
    record->Left = 20;
    record->Top = 40;
    record->Width = 80;
    record->Height = 10;
    record->Font.Name = QStringLiteral("ＭＳ 明朝");
    record->Font.Size = 20;
    record->Font.Color = int(clRed);
    record->Font.Bold = true;
    styled.Compos.Add(record);
    const QString first = w.path(QStringLiteral("styled.lgd"));
    ASSERT_TRUE(SaveDocFile(styled, first));
    // Holds no record for the field, so nothing in the file says how it looks: the face has to
    // come back from the page's defaults.
    typDocument plain;
    plain.PaperIndex = Document.PaperIndex;
    plain.ZoomIndex = Document.ZoomIndex;
    const QString second = w.path(QStringLiteral("plain.lgd"));
    ASSERT_TRUE(SaveDocFile(plain, second));

    w.answers.push_back({first});
    w.click(w.form->OpenFileSettingSpBtn);
    ASSERT_EQ(Document.FileName, first);
    // Without this the last comparison would also hold if the record's font had never been
    // applied.
    ASSERT_TRUE(w.field("NameEdit")->Font()->Style().Contains(fsBold)) << "the record's face shows";
    w.answers.push_back({second});
    w.click(w.form->OpenFileSettingSpBtn);
    ASSERT_EQ(Document.FileName, second);
    EXPECT_EQ(fieldLook(), look) << "the field keeps the face of the document before";
}
