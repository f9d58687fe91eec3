// The import of the free edition's history: every entry becomes a document file in a folder
// the user picks.
#include "MainForm.h"

#include "model/DocFile.h"
#include "model/FreeHistory.h"
#include "model/Globals.h"
#include "model/MessageBoxes.h"
#include "model/SettingsFailure.h"
#include "model/ShellHelpers.h"

#include "platform/win/RegistryStore.h"

#include <QDir>

void TMainForm::SaveReportHist_Free_MenuClick(TObject*)
{
    // Moves and typed cells count as changes before the question looks at the flag.
    LeaveFormatEditMode();
    if (ConfirmSaveChanges() == SaveCancelCommand)
        return;

    std::vector<typFreeHistEntry> entries;
    try {
        entries = ReadFreeHistory(*RegistryStore::Snapshot());
    } catch (const ERegistryException& e) {
        ShowErrorMessageW(Widget(), QStringLiteral("%s"), {SettingsNotReadText(e, QStringLiteral("フリー版のデータは変換できません"))});
        return;
    }
    if (entries.empty()) {
        ShowInfoMessage(Widget(), "Ledgrin フリー版のデータは存在しません、処理を中止します。");
        return;
    }
    UnicodeString folder;
    if (SelectFolderW(Widget(), QStringLiteral("データを保存するフォルダを選択してください"), QDir::homePath(), &folder, true) != 1)
        return;
    if (AskYesNo(Widget(), "フォルダ[%s]にLedgrin フリー版のデータを保存します、よろしいですか？",
                 folder.toUtf8().constData()) != AnswerYes)
        return;

    Document.PaperIndex = 2;
    RebuildPage();
    NewDocument();
    QStringList unwritten;
    for (const typFreeHistEntry& entry : entries) {
        const UnicodeString path = UniqueDocPath(folder, FreeHistFileName(entry));
        FillDocumentFromEntry(Document, entry);
        ShowDocumentOnScreen();
        // Each entry is a new document: it has no file (and so nothing to back up) until its
        // save writes one, and one whose save fails is not taken for the entry before.
        Document.FileName.clear();
        // One file that cannot be written does not keep the others from being written.
        if (!SaveDocFile(Document, path, nullptr, DocBackup::Skip))
            unwritten << path;
    }
    Document.Modified = false;
    UpdateCaption();
    if (unwritten.isEmpty()) {
        ShowInfoMessage(Widget(), "Ledgrin フリー版のデータ取り込みが完了しました。");
        return;
    }
    QStringList lines;
    for (const UnicodeString& path : unwritten)
        lines << QStringLiteral("Ledgrinファイル[%1]の保存に失敗しました。").arg(path);
    ShowErrorMessageW(Widget(), QStringLiteral("%s"), {lines.join(u'\n')});
}
