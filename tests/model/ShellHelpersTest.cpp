// Running programs and waiting for them, the folder picker, one-folder creation and tree deletion.
#include "model/ShellHelpers.h"
#include "platform/rtl/CodePage.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Counts how often pending events are handled: it re-posts itself every time it is handled.
class PumpCounter : public QObject {
public:
    int count = 0;
    bool event(QEvent* e) override
    {
        // Events of other types keep the handling of QObject and are not counted.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++count;
        // Posting only queues the event and returns, so the handler does not call itself. The
        // event must come from new, since the queue takes ownership and deletes it.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }
};

TEST(RunAndWait, WaitsForTheEndWhileEventsAreHandled)
{
    PumpCounter counter;
    // This first event starts the chain. The test runs no event loop of its own, so the count can
    // rise only while RunAndWait handles events.
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(RunAndWait(QStringLiteral("sleep"), QStringLiteral("0.25"), SW_HIDE));
    // At least the program's own quarter of a second must have passed, which shows that the call
    // did not return at the start of the program.
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_GE(counter.count, 3) << "two waits timed out, one saw the end; events handled after each";
    // One event is still queued here, because each handled event posts the next.
    QCoreApplication::removePostedEvents(&counter);
}

TEST(RunAndWait, ResultTellsOnlyWhetherTheProgramStarted)
{
    PumpCounter counter;
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    EXPECT_FALSE(RunAndWait(QStringLiteral("no-such-program-here"), QString(), SW_HIDE));
    EXPECT_EQ(counter.count, 0) << "no wait loop for a program that did not start";
    QCoreApplication::removePostedEvents(&counter);
    // The program "false" exits with a nonzero code, yet the result is true. A caller must judge
    // success by what the program leaves behind, as the cabinet test does with its files.
    EXPECT_TRUE(RunAndWait(QStringLiteral("false"), QString(), SW_HIDE)) << "a failing program still ran";
}

TEST(RunAndWait, MakecabAndExpandAreOurCabinetTools)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // The tools are given relative names and work in the current folder, so the test moves into
    // its temporary folder first.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(writeFile(QStringLiteral("TEMP_LGD.ini"), "[SETTING]\r\nVERSION=2\r\n"));
    // The list names its file by absolute path, one path to a line.
    ASSERT_TRUE(writeFile(QStringLiteral("TEMP_FILE_LIST.tmp"), (dir.path() + QStringLiteral("/TEMP_LGD.ini\r\n")).toUtf8()));
    EXPECT_TRUE(RunAndWait(QStringLiteral("makecab"), QStringLiteral("/F TEMP_FILE_LIST.tmp"), SW_HIDE));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("disk1/1.cab")));

    // Unpacking happens in a folder of its own, so the file read back there can only come from the
    // cabinet and not be the one written above.
    QDir().mkpath(QStringLiteral("x"));
    QFile::copy(QStringLiteral("disk1/1.cab"), QStringLiteral("x/_lg.cab"));
    ASSERT_TRUE(QDir::setCurrent(dir.filePath(QStringLiteral("x"))));
    EXPECT_TRUE(RunAndWait(QStringLiteral("expand"), QStringLiteral("_lg.cab . -F:*"), SW_HIDE));
    EXPECT_EQ(readFile(QStringLiteral("TEMP_LGD.ini")), QByteArray("[SETTING]\r\nVERSION=2\r\n"));
    // The current folder belongs to the whole process, so it is set back before the temporary
    // folder goes away.
    ASSERT_TRUE(QDir::setCurrent(before));
}

TEST(SelectFolder, PreselectsTheInitialFolderAndReturnsTheChoice)
{
    QTemporaryDir dir;
    const QString chosenFolder = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(chosenFolder);
    QString seenInitial, seenTitle;
    bool seenNewStyle = false;
    QString answer;
    bool pick = true;
    // The handler stands in for the dialog: it records what it was asked and answers as pick and
    // answer say. It holds references to locals of this test, so it must be removed before they go
    // out of scope.
    SetFolderDialogHandler([&](void*, const UnicodeString& title, const UnicodeString& initial, bool newStyle,
                               UnicodeString* chosen) {
        seenTitle = title;
        seenInitial = initial;
        seenNewStyle = newStyle;
        if (pick)
            *chosen = answer;
        return pick;
    });

    AnsiString path("unchanged");
    answer = chosenFolder;
    // The title goes in as code page bytes, and the handler must see it as the same UTF-16 text.
    EXPECT_EQ(SelectFolder(nullptr, UnicodeToAnsi(u"データを保存するフォルダを選択してください"_qs),
                           AnsiString("/initial/folder"), &path, true),
              1);
    EXPECT_EQ(seenTitle, u"データを保存するフォルダを選択してください"_qs);
    EXPECT_EQ(seenInitial, u"/initial/folder"_qs);
    EXPECT_TRUE(seenNewStyle);
    EXPECT_EQ(path, chosenFolder.toUtf8());

    struct Case {
        const char* what;
        bool pick;
        QString answer;
    };
    // In the second case the handler accepts, so it is SelectFolder itself that finds the folder
    // missing and refuses it.
    const Case refused[] = {
        {"cancelled", false, QString()},
        {"not a folder", true, dir.filePath(QStringLiteral("missing"))},
    };
    for (const Case& c : refused) {
        pick = c.pick;
        answer = c.answer;
        // The earlier choice filled path, so the marker is set again to show that a refusal leaves
        // it alone.
        path = "unchanged";
        EXPECT_EQ(SelectFolder(nullptr, "t", "/", &path, false), 0) << c.what;
        EXPECT_EQ(path, AnsiString("unchanged")) << c.what;
        // The first call left this true, so false shows that the flag of each call reaches the
        // handler.
        EXPECT_FALSE(seenNewStyle);
    }

    // A folder that code page 932 cannot name is refused in the ANSI form, kept in the wide one.
    const QString euro = dir.filePath(u"€"_qs);
    // The folder really exists, so the refusal below can come only from its name.
    QDir().mkpath(euro);
    pick = true;
    answer = euro;
    EXPECT_EQ(SelectFolder(nullptr, "t", "/", &path, true), 0);
    UnicodeString wide;
    EXPECT_EQ(SelectFolderW(nullptr, u"t"_qs, u"/"_qs, &wide, true), 1);
    EXPECT_EQ(wide, euro);

    SetFolderDialogHandler(nullptr);
    EXPECT_EQ(SelectFolder(nullptr, "t", "/", &path, true), 0) << "no picker available";
    // The marker has lasted since the loop, through the refused euro folder and the call without a
    // handler.
    EXPECT_EQ(path, AnsiString("unchanged"));
}

TEST(FolderHelpers, CreateDirAndDeleteFolderTree)
{
    QTemporaryDir dir;
    TempDirHelper helper;
    const QString x = dir.filePath(QStringLiteral("__lgdir"));
    EXPECT_TRUE(helper.CreateDir(x));
    ASSERT_TRUE(writeFile(x + QStringLiteral("/_lg.cab"), "x"));
    // An existing folder gives false and keeps its contents, so false does not mean that the
    // folder is absent.
    EXPECT_FALSE(helper.CreateDir(x));
    EXPECT_TRUE(QFileInfo::exists(x + QStringLiteral("/_lg.cab")));
    // Only the last folder of a path is created; with its parent missing the call fails and leaves
    // nothing behind.
    EXPECT_FALSE(helper.CreateDir(dir.filePath(QStringLiteral("no/parent"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no"))));

    for (const QString& suffix : {QStringLiteral("/"), QStringLiteral("\\"), QString()}) {
        // Each pass deletes the whole tree, so it is built again here. The first pass also has the
        // cabinet file in it. Either slash at the end of the path, or none, must work.
        QDir().mkpath(x + QStringLiteral("/sub"));
        ASSERT_TRUE(writeFile(x + QStringLiteral("/sub/f.bmp"), "x"));
        EXPECT_TRUE(DeleteFolderTree(x + suffix)) << suffix.toStdString();
        EXPECT_FALSE(QFileInfo::exists(x)) << suffix.toStdString();
    }
    EXPECT_FALSE(DeleteFolderTree(x)) << "nothing to delete";
}

} // namespace
