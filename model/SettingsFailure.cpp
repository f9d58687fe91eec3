#include "SettingsFailure.h"

#include "NumberText.h"

#include "platform/win/RegistryFailures.h"
#include "platform/win/RegistryStore.h"

UnicodeString SettingsSizeText(qint64 bytes)
{
    // In bytes, as the bound is counted: a file a byte past it reads as that, not as a rounded
    // figure that passes it by a megabyte.
    const auto inBytes = [](qint64 n) { return InsertThousandsSeparators(QString::number(n)); };
    return QStringLiteral("%1 バイト、上限は %2 バイト").arg(inBytes(bytes), inBytes(MaxRegistryFileBytes));
}

UnicodeString SettingsFailureReason(const ERegistryException& e)
{
    const regstore::Access access = dynamic_cast<const ERegistryWriteError*>(&e) ? regstore::Access::Write : regstore::Access::Read;
    const UnicodeString words = regstore::FailureWords(access, e.Failure, regstore::Reader::User);
    // A file too large says by how much, in bytes as the bound is counted.
    if (e.Failure.Refusal.Fault == TFileFault::TooLong)
        return words + QStringLiteral("（%1）").arg(SettingsSizeText(e.Failure.Size));
    return words;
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
