// The free edition's history import over the real main window: a history brought over as a
// registry editor export, the folder picked, every entry written and readable, and each way
// the command stops or reports.
#include "MainWindowSupport.h"

#include "model/DocFile.h"
#include "model/FreeHistory.h"
#include "platform/gui/Buttons.h"
#include "platform/win/RegistryMerge.h"
#include "platform/win/ShellFolderDialog.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QStandardPaths>

using apptest::MainWindow;

namespace {

const QString Menu = QStringLiteral("設定(&S)");
const QString Item = QStringLiteral("Ledgrin フリー版のデータ取り込み(&F)");
const QString Done = QStringLiteral("Ledgrin フリー版のデータ取り込みが完了しました。");

// A window whose folder picker answers with `folder` (empty: cancelled) and counts its calls.
struct ImportWindow : MainWindow {
    QString folder;
    int pickerCalls = 0;
    ImportWindow()
    {
        SetFolderDialogHandler([this](void*, const UnicodeString&, const UnicodeString&, bool, UnicodeString* chosen) {
            ++pickerCalls;
            if (folder.isEmpty())
                return false;
            *chosen = folder;
            return true;
        });
    }
    ~ImportWindow() { SetFolderDialogHandler(nullptr); }
    void runImport() const { chooseMenu({Menu, Item}); }
    QStringList written() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
};

} // namespace

TEST(FreeHistoryImport, EveryEntryBecomesADocumentFileReadableByTheProgramAndCabextract)
{
    ImportWindow w;
    ASSERT_EQ(MergeRegistryFile(testsupport::fixturePath(QStringLiteral("registry/free-history-utf16.reg"))), 25);
    QTemporaryDir out;
    w.folder = out.path();
    w.form->EstimateBtnClick(nullptr);
    w.chooseMenu({QStringLiteral("ファイル(&F)"), QStringLiteral("用紙選択(&P)"), QStringLiteral("B5横")});
    w.typeField("NameEdit", QStringLiteral("unsaved"));
    w.form->ResizeEnableBtn->SetDown(true);
    w.boxes.Answer(IDNO);   // the save question: go on without saving
    w.boxes.Answer(IDYES);  // save into the folder
    w.runImport();

    EXPECT_FALSE(w.form->ResizeEnableBtn->Down());
    const QStringList texts = w.boxTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1], QStringLiteral("フォルダ[%1]にLedgrin フリー版のデータを保存します、よろしいですか？").arg(out.path()));
    EXPECT_EQ(texts[2], Done);
    const QString same = QStringLiteral("20090407-a_b_c_d-..______");
    EXPECT_EQ(w.written(), (QStringList{QStringLiteral("20080101--.lgd"), same + QStringLiteral("-2.lgd"), same + QStringLiteral(".lgd"),
                                       QStringLiteral("20090407-山田商店-文具.lgd")}));

    // The window shows the last entry, bound to its file, on A4 portrait in the kind it had.
    EXPECT_EQ(Document.FileName, out.filePath(same + QStringLiteral("-2.lgd")));
    EXPECT_FALSE(Document.Modified);
    EXPECT_EQ(Document.PaperIndex, 2);
    EXPECT_EQ(Document.KindIndex, 2);
    EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("a/b\\c:d"));

    for (const QString& name : w.written()) {
        SCOPED_TRACE(name.toStdString());
        typDocument doc;
        ASSERT_TRUE(LoadDocFile(doc, out.filePath(name), {}));
        for (const typDocData& data : doc.Data)
            EXPECT_EQ(data.Rows.GetCount(), 14);
        EXPECT_EQ(doc.Data[0].CustomerName, doc.Data[2].CustomerName);
        QByteArray listing;
        if (QStandardPaths::findExecutable(QStringLiteral("cabextract")).isEmpty())
            continue;  // the test command installs cabextract; the program's reader checked the file
        EXPECT_EQ(testsupport::runProgram(QStringLiteral("cabextract"), {QStringLiteral("-l"), out.filePath(name)}, &listing), 0);
        EXPECT_TRUE(listing.contains("TEMP_LGD.ini")) << listing.toStdString();
    }
    typDocument first;
    ASSERT_TRUE(LoadDocFile(first, out.filePath(QStringLiteral("20090407-山田商店-文具.lgd")), {}));
    EXPECT_EQ(first.Data[1].Number, QStringLiteral("No.15"));
    EXPECT_EQ(double(first.Data[1].Money), 12345.5);
    EXPECT_EQ(double(first.Data[1].Total), 1000.0);
    EXPECT_EQ(first.Data[1].Rows[0]->ItemName, QStringLiteral("Pencil"));
    EXPECT_EQ(double(first.Data[1].Rows[0]->Amount), 960.0);
}

TEST(FreeHistoryImport, NoHistoryADamagedStoreOrAChangeOfMindImportNothing)
{
    ImportWindow w;
    QTemporaryDir out;
    w.folder = out.path();

    // Missing key, then an empty one: the message, no picker.
    w.runImport();
    w.registry.seed("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinFree\\history]\n");
    w.runImport();
    EXPECT_EQ(w.boxTexts(), (QStringList{2, QStringLiteral("Ledgrin フリー版のデータは存在しません、処理を中止します。")}));
    EXPECT_EQ(w.pickerCalls, 0);

    // A damaged registry file: its message, and nothing changes.
    w.typeField("NameEdit", QStringLiteral("typed"));
    Document.Modified = false;
    w.registry.seed("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\n");
    w.runImport();
    ASSERT_EQ(w.boxTexts().size(), 3);
    EXPECT_TRUE(w.boxTexts()[2].contains(w.registry.path()));
    EXPECT_EQ(w.pickerCalls, 0);

    // The picker cancelled, then No to the question: the document and folder as they were.
    w.registry.seed("");
    MergeRegistryFile(testsupport::fixturePath(QStringLiteral("registry/free-history.reg")));
    w.folder.clear();
    w.runImport();
    w.folder = out.path();
    w.boxes.Answer(IDNO);
    w.runImport();
    EXPECT_EQ(w.pickerCalls, 2);
    EXPECT_EQ(w.boxTexts().size(), 4);
    EXPECT_TRUE(w.written().isEmpty());
    EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("typed"));
    EXPECT_EQ(Document.FileName, QString());
}

TEST(FreeHistoryImport, FilesThatCannotBeWrittenAreNamedAtTheEnd)
{
    ImportWindow w;
    MergeRegistryFile(testsupport::fixturePath(QStringLiteral("registry/free-history.reg")));
    // A folder no one can write into, root included.
    w.folder = QStringLiteral("/proc");
    w.boxes.Answer(IDYES);
    w.runImport();
    const QStringList texts = w.boxTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_FALSE(texts.contains(Done));
    const QStringList lines = texts[1].split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Ledgrinファイル[/proc/20090407-山田商店-文具.lgd]の保存に失敗しました。"));
    EXPECT_EQ(lines[1], QStringLiteral("Ledgrinファイル[/proc/20080101--.lgd]の保存に失敗しました。"));
    EXPECT_FALSE(Document.Modified);
}
