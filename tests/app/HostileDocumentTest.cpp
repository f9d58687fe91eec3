// Documents laid out as an attacker lays them, their cabinet headers written by hand by another
// process (tools/make_hostile_cabinet.py), on the real window offscreen: opened from the File
// menu by keys, and put in the open document's place before Ctrl+S. The program answers each
// one without walking a folder again for every member or folder, which took from 100 s to hours
// with the window frozen.
#include "FileTestSupport.h"

#include "model/DocFile.h"
#include "tests/common/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using apptest::MainWindow;

const QString Damaged = QStringLiteral("Ledgrinファイル[%1]は壊れているため、開けませんでした。");
const QString TooLarge = QStringLiteral("Ledgrinファイル[%1]は、文書ファイルが持てる大きさの上限（ファイルの長さ、明細行の数や"
                                        "画像の大きさ）を超えているため、開きませんでした。");

struct Hostile {
    const char* what;
    QStringList arguments;  // of the generator, after the output path
    const QString* refused;  // what opening it says
};

const Hostile Hostiles[] = {
    {"1,000 members one byte apart far into one folder (83 KB)",
     {QStringLiteral("far"), QStringLiteral("--names"), QStringLiteral("doc")}, &Damaged},
    {"4,400 members of 32,769 bytes near the end of 65,000 blocks of zeros (3.7 MB)",
     {QStringLiteral("far"), QStringLiteral("--blocks"), QStringLiteral("65000"), QStringLiteral("--members"),
      QStringLiteral("4400"), QStringLiteral("--names"), QStringLiteral("doc")}, &TooLarge},
    {"5,000 folders on one chain of blocks (231 KB)",
     {QStringLiteral("shared"), QStringLiteral("--names"), QStringLiteral("doc")}, &Damaged},
};

// Another process writes the hostile document at `path`.
void writeHostile(const QString& path, const Hostile& hostile)
{
    QByteArray out;
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                      QStringList{testsupport::sourcePath(QStringLiteral("tools/make_hostile_cabinet.py")), path} +
                                          hostile.arguments,
                                      &out),
              0)
        << out.constData();
}

} // namespace

// Opened from the File menu by keys, each is refused with one sentence that says why (damaged,
// or holding more than a document can), and the work on the screen stays.
TEST(HostileDocument, OpeningOneIsRefusedWithItsReasonAndTheWorkKept)
{
    MainWindow w;
    apptest::typeWork(w);
    int n = 0;
    for (const Hostile& hostile : Hostiles) {
        SCOPED_TRACE(hostile.what);
        const QString file = w.path(QStringLiteral("hostile-%1.lgd").arg(++n));
        writeHostile(file, hostile);
        const size_t before = w.boxes.Boxes().size();
        w.boxes.Answer(IDNO);  // not saved first
        w.answers.push_back({file});
        QMenu* menu = w.form->MainMenu->Bar()->actions().at(0)->menu();
        QTest::keyClick(w.form->Widget(), Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, apptest::Patience));
        QTest::keyClick(menu, Qt::Key_O);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.boxes.Boxes().size() == before + 2; }, apptest::Patience))
            << w.boxTexts().join(u'\n').toStdString();
        EXPECT_EQ(w.boxTexts().back(), hostile.refused->arg(file));
        apptest::expectWorkKept(w);
        EXPECT_EQ(Document.FileName, QString());
    }
}

// Another process puts each in the place of the document the program holds open: Ctrl+S asks
// whether to write over another program's save, and キャンセル leaves that file as it is.
TEST(HostileDocument, OneInTheOpenDocumentsPlaceMakesCtrlSAskAndCancelLeavesIt)
{
    MainWindow w;
    const QString file = w.path(QStringLiteral("own.lgd"));
    apptest::typeWork(w);
    w.answers.push_back({file});
    w.ctrlKey(Qt::Key_S);
    ASSERT_EQ(Document.FileName, file);
    ASSERT_FALSE(Document.Modified);
    int edit = 0;
    for (const Hostile& hostile : Hostiles) {
        SCOPED_TRACE(hostile.what);
        writeHostile(file, hostile);
        const QByteArray theirs = testsupport::readFile(file);
        w.typeField("ItemEdit", QStringLiteral("edit %1").arg(++edit));
        const size_t before = w.boxes.Boxes().size();
        w.boxes.Answer(IDCANCEL);
        w.ctrlKey(Qt::Key_S);
        ASSERT_EQ(w.boxes.Boxes().size(), before + 1) << w.boxTexts().join(u'\n').toStdString();
        EXPECT_TRUE(w.boxTexts().back().startsWith(
            QStringLiteral("Ledgrinファイル[%1]は、開いた後にほかのプログラムで保存されています。").arg(file)))
            << w.boxTexts().back().toStdString();
        EXPECT_EQ(testsupport::readFile(file), theirs);
        EXPECT_TRUE(Document.Modified);
        EXPECT_EQ(Document.FileName, file);
    }
}
