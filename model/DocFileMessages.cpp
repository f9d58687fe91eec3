#include "DocFileMessages.h"

namespace {

UnicodeString words(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

UnicodeString DocOpenRefusalText(const UnicodeString& path, const TFileRefusal& refusal)
{
    switch (refusal.Fault) {
    case TFileFault::Missing:
        return QStringLiteral("Ledgrinファイル[%1]は%2。").arg(path, words(RefusalStatement(refusal, DocFileKind)));
    case TFileFault::NotAFile:
    case TFileFault::NotOfKind:
    case TFileFault::Damaged:
    case TFileFault::TooLong:
    case TFileFault::BeyondLimits:
    case TFileFault::NoMemory:
        // The program refused it, or could not read it.
        return QStringLiteral("Ledgrinファイル[%1]は%2%3。")
            .arg(path, words(RefusalCause(refusal, DocFileKind)),
                 RefusalChosen(refusal) ? QStringLiteral("開きませんでした") : QStringLiteral("開けませんでした"));
    case TFileFault::None:
        return QStringLiteral("Ledgrinファイル[%1]を開けませんでした。").arg(path);
    default:
        return QStringLiteral("Ledgrinファイル[%1]を開けませんでした（%2）。").arg(path, words(RefusalSystemWords(refusal, DocFileKind)));
    }
}

UnicodeString DocSaveFailureText(const UnicodeString& path, const typDocSaveFailure& failure)
{
    const TFileRefusal& refusal = failure.Refusal;
    // The file itself may be writable: the save makes its new file in the folder.
    if (failure.Part == DocSavePart::Folder)
        return QStringLiteral("Ledgrinファイル[%1]は、保存するにはフォルダー[%2]に新しいファイルを作成する必要がありますが、"
                              "このフォルダーには作成できない（%3）ため、保存しませんでした（[名前を付けて保存]で別のフォルダーを"
                              "選べば保存できます）。")
            .arg(path, failure.File, words(RefusalSystemWords(refusal, DocSaveKind)));
    // One sentence: which file was not saved and why, the reason being what the user can mend (a
    // full disk, a read-only folder, a missing folder). The system's reasons are shown as they
    // come, in the desktop's language.
    const UnicodeString refused = QStringLiteral("Ledgrinファイル[%1]は%2保存しませんでした%3。");
    switch (refusal.Fault) {
    case TFileFault::NotAFile:
    case TFileFault::BeyondLimits:
    case TFileFault::NoMemory:
        return refused.arg(path, words(RefusalCause(refusal, DocSaveKind)), QString());
    case TFileFault::OwnerOnly:
        return refused.arg(path, words(RefusalCause(refusal, DocSaveKind)),
                           QStringLiteral("（[名前を付けて保存]で別の名前を付ければ保存できます）"));
    case TFileFault::None:
        return QStringLiteral("Ledgrinファイル[%1]の保存に失敗しました。").arg(path);
    default:
        return QStringLiteral("Ledgrinファイル[%1]の保存に失敗しました（%2）。").arg(path, words(RefusalSystemWords(refusal, DocSaveKind)));
    }
}
