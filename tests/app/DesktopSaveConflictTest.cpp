// One document open in two windows of the program, each its own process on a desktop: the
// second saves a row, then the first saves its number over the file. The first must ask before
// it drops the other's save; cancel and Return leave the file as the other saved it, and
// overwriting is the user's choice. The file is read back with cabextract.
#include "DesktopSessionSupport.h"
#include "MainWindowSupport.h"

#include "model/DocFile.h"
#include "tests/common/TestSupport.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using desktoptest::DesktopSession;

namespace {

// The settings text inside a document file, as cabextract unpacks it.
QByteArray settingsText(const QString& document)
{
    QProcess p;
    p.start(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-p"), QStringLiteral("-F"), QStringLiteral("TEMP_LGD.ini"), document});
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

QDateTime modified(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// Waits until the file was written after `since`.
bool writtenAfter(const QString& path, const QDateTime& since)
{
    return desktoptest::waitFor([&] { return modified(path) > since; });
}

} // namespace

TEST(DesktopSaveConflict, ASaveOverAnotherWindowsSaveAsksAndCancelKeepsItsWork)
{
    if (const QString tool = desktoptest::missingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("cabextract")).isEmpty())
        GTEST_SKIP() << "cabextract is not installed";
    if (!QFileInfo::exists(desktoptest::programPath()))
        GTEST_SKIP() << "the program is not built";

    // This process lays out the same page offscreen, so that it knows where the fields are.
    apptest::MainWindow layout;
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("shared.lgd"));
    ASSERT_TRUE(SaveDocFile(Document, document));

    DesktopSession desktop;
    ASSERT_TRUE(desktop.start());
    // The programs run on a Japanese desktop, whose question boxes say はい, いいえ and キャンセル.
    const QByteArray oldLocale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "ja_JP.UTF-8");
    const qint64 a = desktop.startAnother({document});
    const QString windowA = desktop.windowOf(a);
    ASSERT_FALSE(windowA.isEmpty());
    const qint64 b = desktop.startAnother({document});
    oldLocale.isNull() ? qunsetenv("LC_ALL") : qputenv("LC_ALL", oldLocale);
    const QString windowB = desktop.windowOf(b);
    ASSERT_FALSE(windowB.isEmpty());
    // Each program fits its window to the frame once the window manager has put one around it,
    // which a busy machine lets B do some time after its window shows.
    desktop.settle();
    const QSize client = desktop.clientSize(windowA);
    ASSERT_TRUE(desktoptest::waitFor([&] { return desktop.clientSize(windowB) == client; }))
        << desktop.clientSize(windowB).width() << "x" << desktop.clientSize(windowB).height() << " against "
        << client.width() << "x" << client.height();
    QWidget* top = layout.form->Widget()->window();
    top->resize(client);
    QApplication::processEvents();
    const auto at = [&](TWinControl* c, const QPoint& inside) { return c->Widget()->mapTo(top, inside); };
    XnsGrid* grid = layout.grid();
    const TRect itemCell = grid->CellRect(1, 1);

    // B types a row and saves.
    desktop.clickIn(windowB, at(grid, QPoint(itemCell.Left + 10, itemCell.Top + 5)));
    desktop.type(QStringLiteral("Bolt"));
    desktop.keys(windowB, {QStringLiteral("Return")});
    QDateTime before = modified(document);
    desktop.keys(windowB, {QStringLiteral("ctrl+s")});
    ASSERT_TRUE(writtenAfter(document, before));
    ASSERT_TRUE(settingsText(document).contains("Bolt"));

    // A types a number and saves: it asks, and cancel leaves B's save as it is.
    desktop.clickIn(windowA, at(layout.field("NoEdit"), QPoint(10, 5)));
    desktop.type(QStringLiteral("A-17"));
    desktop.keys(windowA, {QStringLiteral("ctrl+s")});
    const QString question = desktop.windowOf(a, windowA);
    ASSERT_FALSE(question.isEmpty()) << "no question came up";
    if (const QString folder = testsupport::picturesFolder(); !folder.isEmpty())
        desktop.grab(folder + QStringLiteral("/save-conflict-question.png"));
    before = modified(document);
    desktop.keys(question, {QStringLiteral("Escape")});
    ASSERT_TRUE(desktoptest::waitFor([&] { return !desktop.shown(question); })) << "Escape left the question open";

    // Saving again asks again: the program has done with the cancelled save once it takes the
    // next one, and nothing was written by then. Return, the default answer, writes nothing either.
    desktop.keys(windowA, {QStringLiteral("ctrl+s")});
    const QString again = desktop.windowOf(a, windowA);
    ASSERT_FALSE(again.isEmpty()) << "no question came up the second time";
    EXPECT_EQ(modified(document), before);
    EXPECT_TRUE(settingsText(document).contains("Bolt"));
    EXPECT_FALSE(settingsText(document).contains("A-17"));
    desktop.keys(again, {QStringLiteral("Return")});
    ASSERT_TRUE(desktoptest::waitFor([&] { return !desktop.shown(again); })) << "Return left the question open";

    // Y, the key of はい, writes A's version over it, as the user chose.
    desktop.keys(windowA, {QStringLiteral("ctrl+s")});
    const QString third = desktop.windowOf(a, windowA);
    ASSERT_FALSE(third.isEmpty()) << "no question came up the third time";
    EXPECT_EQ(modified(document), before);
    EXPECT_FALSE(settingsText(document).contains("A-17"));
    desktop.keys(third, {QStringLiteral("y")});
    ASSERT_TRUE(writtenAfter(document, before));
    EXPECT_TRUE(settingsText(document).contains("A-17"));

    // A's own save is now the file's state: the next save asks nothing.
    desktop.clickIn(windowA, at(layout.field("NoEdit"), QPoint(10, 5)));
    desktop.keys(windowA, {QStringLiteral("End")});
    desktop.type(QStringLiteral("8"));
    before = modified(document);
    desktop.keys(windowA, {QStringLiteral("ctrl+s")});
    ASSERT_TRUE(writtenAfter(document, before));
    EXPECT_TRUE(settingsText(document).contains("A-178"));
}
