// The file commands of the main window: new, open, recent files, dropped files, save, save as,
// end, and the save question in front of every command that would discard work.
#include "MainForm.h"

#include "controls/PaintPanel.h"

#include "model/DocFile.h"
#include "model/DocFileMessages.h"
#include "model/FileLists.h"
#include "model/Globals.h"
#include "model/MessageBoxes.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileIdentity.h"

#include <QFileInfo>
#include <QScopedValueRollback>

namespace {

// The document's name in the save question: the whole path, or "無題" when untitled.
UnicodeString questionName()
{
    return Document.FileName.trimmed().isEmpty() ? QStringLiteral("無題") : Document.FileName;
}

} // namespace

int TMainForm::ConfirmSaveChanges()
{
    if (!Document.Modified)
        return SaveGoOn;
    // The wide box, so that a path outside the ANSI code page shows as it is.
    switch (AskYesNoCancelW(Widget(), QStringLiteral("[%s]は変更されています、保存しますか？"), {questionName()})) {
    case AnswerYes:
        return OverwriteSave() ? SaveGoOn : SaveCancelCommand;
    case AnswerNo:
        return SaveGoOnWithoutSaving;
    default:
        return SaveCancelCommand;
    }
}

void TMainForm::FormCloseQuery(TObject*, bool& CanClose)
{
    LeaveFormatEditMode();
    if (ConfirmSaveChanges() == SaveCancelCommand)
        CanClose = false;
}

void TMainForm::NewBtnClick(TObject*)
{
    LeaveFormatEditMode();
    if (ConfirmSaveChanges() == SaveCancelCommand)
        return;
    AddNameSubjectHistory();
    NewDocument();
    // A template brings its own kind.
    UpdateDocKindButtons();
}

void TMainForm::OpenMenuClick(TObject*)
{
    LeaveFormatEditMode();
    StoreScreenToDocument();
    if (!OpenDialog->Execute())
        return;
    const UnicodeString path = OpenDialog->FileName();
    // The file chosen is looked at before the save question, as on every road to another file: a
    // file that cannot be a document is named as what it is, and the work stays unasked.
    if (!lookBeforeLeaving(path))
        return;
    if (ConfirmSaveChanges() == SaveCancelCommand)
        return;
    AddNameSubjectHistory();
    openDocument(path);
}

void TMainForm::RPMenuClick(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    const UnicodeString path = item->Caption();
    // The entry stays whatever is wrong: the file may come back (a drive mounted again).
    if (!lookBeforeLeaving(path))
        return;
    LeaveFormatEditMode();
    if (ConfirmSaveChanges() == SaveCancelCommand)
        return;
    openDocument(path);
}

void TMainForm::BasePanelFileDrop(TObject*, TStrings* Files)
{
    if (!Files)
        return;
    UnicodeString path;
    for (int i = 0; i < Files->Count() && path.isEmpty(); ++i) {
        if (Files->Get(i).endsWith(QStringLiteral(".lgd"), Qt::CaseInsensitive))
            path = Files->Get(i);
    }
    if (path.isEmpty() || !lookBeforeLeaving(path))
        return;
    LeaveFormatEditMode();
    if (ConfirmSaveChanges() == SaveCancelCommand)
        return;
    openDocument(path);
}

bool TMainForm::lookBeforeLeaving(const UnicodeString& path)
{
    // Looked at from its first bytes; a pipe or a device put there is never opened.
    TFileRefusal refusal;
    if (DocFileLooksReadable(path, &refusal))
        return true;
    showOpenFailure(path, refusal);
    return false;
}

bool TMainForm::openDocument(const UnicodeString& path)
{
    // The reader changes nothing when it fails, so what was typed stays on the screen.
    TFileRefusal refusal;
    if (!LoadDocFile(Document, path, DocDataDefaultsOf(OptionSettings, CompanyInfo[0]), &refusal)) {
        showOpenFailure(path, refusal);
        return false;
    }
    {
        // A field the user was typing into takes the file's text, which is no typing.
        const QScopedValueRollback<bool> showing(showingOpenedDocument_, true);
        RebuildPage();
    }
    backupLeftOutFor_.clear();
    UpdateDocKindButtons();
    AddRecentFile(path);
    // The page was built anew under the keyboard: the keys go where they go after a start.
    focusFirstPageField();
    return true;
}

bool TMainForm::fillRecentItems(TMenuItem* const (&items)[5])
{
    bool any = false;
    for (int n = 0; n < 5; ++n) {
        const UnicodeString* path = n < RecentFiles.GetCount() ? RecentFiles.GetItem(n) : nullptr;
        const bool shown = path && !path->isEmpty();
        // A plain caption: an "&" in a path is a character, not an access key.
        items[n]->SetCaption(shown ? *path : UnicodeString());
        items[n]->SetVisible(shown);
        any = any || shown;
    }
    return any;
}

void TMainForm::FileMenuClick(TObject*)
{
    ReopenMenu->SetEnabled(fillRecentItems({RP1, RP2, RP3, RP4, RP5}));
}

void TMainForm::OpenFilesSpBtnClick(TObject*)
{
    if (!fillRecentItems({PRP1, PRP2, PRP3, PRP4, PRP5}))
        return;
    const TPoint corner = OpenFilesSpBtn->ClientToScreen(TPoint{0, OpenFilesSpBtn->Height()});
    OpenFilePopupMenu->Popup(corner.X, corner.Y);
}

void TMainForm::OverWriteMenuClick(TObject*)
{
    OverwriteSave();
}

void TMainForm::SaveBtnClick(TObject*)
{
    SaveAs();
}

void TMainForm::EndBtnClick(TObject*)
{
    LeaveFormatEditMode();
    Close();
}

bool TMainForm::SaveAs()
{
    RenumberObjectOrder();
    LeaveFormatEditMode();
    StoreScreenToDocument();
    const UnicodeString current = Document.FileName.trimmed();
    if (!current.isEmpty()) {
        const QFileInfo info(current);
        SaveDialog->SetInitialDir(info.absolutePath());
        SaveDialog->SetFileName(info.fileName());
    } else {
        // An untitled document is not offered the name of the last one saved, which it would
        // overwrite.
        SaveDialog->SetFileName(UnicodeString());
    }
    // Where each save goes is found once, after the dialog: its question, its backup and its write
    // take it.
    typDocSaveTarget target;
    for (;;) {
        if (!SaveDialog->Execute())
            return false;
        target = DocSaveTargetOf(Document, SaveDialog->FileName());
        if (!saveCanBegin(target))
            return false;
        const TChangedFileAnswer answer = askBeforeWritingOverChangedFile(target);
        if (answer == TChangedFileAnswer::Cancel)
            return false;
        if (answer == TChangedFileAnswer::WriteOver)
            break;
        // Another name: the dialog again.
    }
    if (!saveDocumentTo(target))
        return false;
    AddRecentFile(Document.FileName);
    UpdateCaption();
    return true;
}

bool TMainForm::OverwriteSave()
{
    if (Document.FileName.trimmed().isEmpty())
        return SaveAs();
    RenumberObjectOrder();
    LeaveFormatEditMode();
    StoreScreenToDocument();
    const typDocSaveTarget target = DocSaveTargetOf(Document, Document.FileName);
    if (!saveCanBegin(target))
        return false;
    switch (askBeforeWritingOverChangedFile(target)) {
    case TChangedFileAnswer::WriteOver:
        break;
    case TChangedFileAnswer::OtherName:
        return SaveAs();
    case TChangedFileAnswer::Cancel:
        return false;
    }
    if (!saveDocumentTo(target))
        return false;
    UpdateCaption();
    return true;
}

TMainForm::TChangedFileAnswer TMainForm::askBeforeWritingOverChangedFile(const typDocSaveTarget& target)
{
    // Only the document's own file is known as it was. A file that is gone loses nothing, nor
    // does one that holds what was last read or written, whatever its bytes or time; a pipe or a
    // device there is never opened, and the save refuses it.
    if (!target.OverItsFile)
        return TChangedFileAnswer::WriteOver;
    TFileRefusal unread;
    if (!DocFileChanged(Document, &unread))
        return TChangedFileAnswer::WriteOver;
    // What happened to the file, and where what stands there goes when the save writes over it.
    UnicodeString what, fate;
    const UnicodeString& linkedTo = target.LinkReplaced;
    if (!linkedTo.isEmpty()) {
        // The save puts the document in the link's place and writes nothing into that file.
        what = Format(QStringLiteral("Ledgrinファイル[%s]は、開いた後にほかのプログラムで、ファイル[%s]へのリンクに置き換えられています。"),
                      {Document.FileName, linkedTo});
        fate = Format(QStringLiteral("上書きすると、リンクの代わりにこの文書がLedgrinファイル[%s]に保存され、ファイル[%s]はそのまま残ります。"),
                      {Document.FileName, linkedTo});
    } else if (unread.Fault == TFileFault::TooLong) {
        // No document is that long: it is not copied to the backup, which keeps the document's
        // older version.
        what = Format(QStringLiteral("Ledgrinファイル[%s]は、開いた後にほかのプログラムで、文書ファイルとしては大きすぎるファイルに置き換えられています。"),
                      {Document.FileName});
        fate = QStringLiteral("上書きすると、そのファイルの内容は失われます（文書ファイルではないため、バックアップファイルには残しません）。");
    } else {
        what = Format(QStringLiteral("Ledgrinファイル[%s]は、開いた後にほかのプログラムで保存されています。"), {Document.FileName});
        // The backup takes the other save only where it can be made: the promise is what happens.
        UnicodeString why;
        const UnicodeString backup = DocBackupFileName(Document.FileName);
        if (!OptionSettings.BackupFile)
            fate = QStringLiteral("上書きすると、その保存内容は失われます。");
        else if (DocBackupCanBeMade(Document.FileName, &why))
            fate = Format(QStringLiteral("上書きすると、その保存内容はバックアップファイル[%s]に残ります。"), {backup});
        else
            fate = Format(QStringLiteral("上書きすると、バックアップファイル[%s]を作成できない（%s）ため、その保存内容は失われます。"),
                          {backup, why});
    }
    // Return and Esc answer キャンセル: only a choice the user makes writes over the other save.
    switch (AskYesNoCancelW(Widget(),
                            QStringLiteral("%s\n%s\n\n上書きする場合は[はい]、別の名前で保存する場合は[いいえ]、"
                                           "保存しない場合は[キャンセル]を選んでください。"),
                            {what, fate}, AnswerCancel)) {
    case AnswerYes:
        return TChangedFileAnswer::WriteOver;
    case AnswerNo:
        return TChangedFileAnswer::OtherName;
    default:
        return TChangedFileAnswer::Cancel;
    }
}

bool TMainForm::saveCanBegin(const typDocSaveTarget& target)
{
    // A save that is refused before it writes anything gets its refusal alone: no question before
    // it promises what it would keep.
    typDocSaveFailure failure;
    if (DocSaveCanBegin(target, &failure))
        return true;
    showSaveFailure(target.Path, failure);
    return false;
}

bool TMainForm::askToSaveWithoutBackup(const UnicodeString& why)
{
    // Return keeps the file as it is: only a choice the user makes saves without its backup.
    return AskYesNoW(Widget(), QStringLiteral("%s\nバックアップを作成せずに保存しますか？"), {why}, AnswerNo) == AnswerYes;
}

bool TMainForm::saveDocumentTo(const typDocSaveTarget& target)
{
    // Only a save over the document's own file stops for its backup: any other save leaves that
    // file as it is, and goes on whatever its backup gives.
    DocBackup backup = OptionSettings.BackupFile ? DocBackup::Make : DocBackup::Skip;
    if (backup == DocBackup::Make && target.OverItsFile && DocBackupNameTooLong(Document.FileName)) {
        // The name stays too long: once the user agreed to do without, the question is not asked
        // again for this document, by whatever path its name is reached.
        if (!SameFolderEntry(backupLeftOutFor_, Document.FileName)
            && !askToSaveWithoutBackup(Format(QStringLiteral("バックアップファイル[%s]はファイル名が長すぎるため作成できません。"),
                                              {DocBackupFileName(Document.FileName)})))
            return false;
        backupLeftOutFor_ = Document.FileName;
        backup = DocBackup::Skip;
    }
    // A failed save keeps the file name, the modified flag and any file that was there.
    typDocSaveFailure failure;
    if (SaveDocFile(Document, target, &failure, backup))
        return true;
    if (failure.Part == DocSavePart::Backup) {
        const UnicodeString why =
            Format(QStringLiteral("Ledgrinファイル[%s]のバックアップファイル[%s]を作成できません（%s）。"),
                   {Document.FileName, failure.File, QString::fromStdString(RefusalSystemWords(failure.Refusal))});
        if (!askToSaveWithoutBackup(why))
            return false;
        if (SaveDocFile(Document, target, &failure, DocBackup::Skip))
            return true;
    }
    showSaveFailure(target.Path, failure);
    return false;
}

void TMainForm::showSaveFailure(const UnicodeString& path, const typDocSaveFailure& failure)
{
    ShowErrorMessageW(Widget(), QStringLiteral("%s"), {DocSaveFailureText(path, failure)});
}

void TMainForm::showOpenFailure(const UnicodeString& path, const TFileRefusal& refusal)
{
    writeStartSettingsAndBuildPage();
    ShowErrorMessageW(Widget(), QStringLiteral("%s"), {DocOpenRefusalText(path, refusal)});
}
