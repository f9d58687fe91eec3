#include "SettingsFailure.h"

#include "NumberText.h"

#include "platform/win/RegistryStore.h"

namespace {

// The file or folder a clause is about, as its subject ("ロックファイル[…]が"); empty for the
// settings file itself, which the sentence is about already.
UnicodeString subjectOf(const TRegistryFailure& f)
{
    switch (f.Part) {
    case TRegistryPart::Lock:
        return QStringLiteral("ロックファイル[%1]が").arg(f.Path);
    case TRegistryPart::LastVersion:
        return QStringLiteral("控えのファイル[%1]が").arg(f.Path);
    case TRegistryPart::Folder:
        return QStringLiteral("フォルダー[%1]が").arg(f.Path);
    case TRegistryPart::File:
        break;
    }
    return UnicodeString();
}

// The folder a planted file lies in.
UnicodeString folderOf(const TRegistryFailure& f)
{
    if (f.FolderOwner.isEmpty())
        return QStringLiteral("ほかのユーザーも書き込めるフォルダー");
    return QStringLiteral("ユーザー「%1」のフォルダー").arg(f.FolderOwner);
}

// Who keeps the lock: "ほかのプログラム（ledgrin、プロセス番号 4711、ユーザー「alice」）".
UnicodeString holderOf(const TRegistryLockHolder& h)
{
    QStringList known;
    if (!h.Program.isEmpty())
        known << h.Program;
    if (h.Pid > 0)
        known << QStringLiteral("プロセス番号 %1").arg(h.Pid);
    if (!h.User.isEmpty())
        known << QStringLiteral("ユーザー「%1」").arg(h.User);
    if (known.isEmpty())
        return QStringLiteral("ほかのプログラム");
    return QStringLiteral("ほかのプログラム（%1）").arg(known.join(QStringLiteral("、")));
}

// What the user may not do to the file: change it when writing, read it when reading.
UnicodeString refusedAccess(const ERegistryException& e)
{
    return dynamic_cast<const ERegistryWriteError*>(&e) ? QStringLiteral("変更") : QStringLiteral("読み取り");
}

} // namespace

UnicodeString SettingsSizeText(qint64 bytes)
{
    // In bytes, as the bound is counted: a file a byte past it reads as that, not as a rounded
    // figure that passes it by a megabyte.
    const auto inBytes = [](qint64 n) { return InsertThousandsSeparators(QString::number(n)); };
    return QStringLiteral("%1 バイト、上限は %2 バイト").arg(inBytes(bytes), inBytes(MaxRegistryFileBytes));
}

UnicodeString SettingsFailureReason(const ERegistryException& e)
{
    const TRegistryFailure& f = e.Failure;
    const TFileRefusal& r = f.Refusal;
    // The reason's words from the table (FileRefusal.h); what only the store knows (whose file,
    // which line, who keeps the lock) in their places.
    const UnicodeString clause = QString::fromStdString(RefusalClause(r, SettingsFileKind));
    const UnicodeString subject = subjectOf(f);
    switch (r.Fault) {
    case TFileFault::None:
        // Not told why (a key or value the store could not make or find): no system's words to
        // give, and the store's own English sentence is not for the user.
        return QStringLiteral("設定のキーや値を扱えなかった");
    case TFileFault::Damaged:
        if (!f.Key.isEmpty())
            return QStringLiteral("キー[%1]の値「%2」が、このプログラムの読む種類（文字列や数値など）で書かれていない").arg(f.Key, f.Value);
        return QStringLiteral("%1行目が%2に合わない").arg(f.Line).arg(QString::fromUtf8(SettingsFileKind.Form));
    case TFileFault::NotPermitted:
        if (f.Owner.isEmpty())
            return subject + clause.arg(refusedAccess(e));
        if (f.Part == TRegistryPart::Folder)
            return QStringLiteral("ユーザー「%1」のフォルダーにあって、").arg(f.Owner) + clause.arg(refusedAccess(e));
        return subject + QStringLiteral("ユーザー「%1」のもので、").arg(f.Owner) + clause.arg(refusedAccess(e));
    case TFileFault::OthersFile:
        return subject + clause.arg(f.Owner, folderOf(f));
    case TFileFault::OtherNames:
        return subject + clause.arg(folderOf(f));
    case TFileFault::InUse:
        return clause.arg(holderOf(f.Holder));
    case TFileFault::TooLong:
        return clause + QStringLiteral("（%1）").arg(SettingsSizeText(f.Size));
    case TFileFault::NotOfKind:
    case TFileFault::ReadOnlyPlace:
    case TFileFault::DiskFull:
        return clause;
    default:
        return subject + clause;
    }
}

UnicodeString SettingsNotWrittenText(const ERegistryException& e, const UnicodeString& outcome)
{
    return QStringLiteral("設定ファイル[%1]は、%2ため書き込めず、%3。").arg(RegistryFilePath(), SettingsFailureReason(e), outcome);
}

UnicodeString SettingsNotReadText(const ERegistryException& e, const UnicodeString& outcome)
{
    return QStringLiteral("設定ファイル[%1]は、%2ため読み込めず、%3。").arg(RegistryFilePath(), SettingsFailureReason(e), outcome);
}

UnicodeString SettingsNotStoredText(const ERegistryException& e, const UnicodeString& outcome)
{
    if (dynamic_cast<const ERegistryWriteError*>(&e))
        return SettingsNotWrittenText(e, outcome);
    return SettingsNotReadText(e, outcome);
}

UnicodeString SettingsKeyLeftOutText(const TRegistryKeyLeftOut& key)
{
    const UnicodeString limit = key.Limit == TRegistryKeyLeftOut::TLimit::Depth
                                    ? QStringLiteral("深さ %1 段、上限は %2 段").arg(key.Measure).arg(MaxRegistryKeyDepth)
                                    : QStringLiteral("名前 %1 文字、上限は %2 文字").arg(key.Measure).arg(MaxRegistryKeyNameLength);
    return QStringLiteral("%1行目: [%2]（%3）").arg(key.Line).arg(key.Key, limit);
}
