// ledgrin-regmerge: merges registry editor exports (.reg, UTF-16 or UTF-8) into the program's
// registry file, so that the free edition's history from Windows can be imported here.
//   ledgrin-regmerge FILE.reg...
// A damaged file is reported with its name and line and nothing of it is written. It speaks the
// terminal's language: Japanese on a Japanese desktop, English elsewhere, where a terminal may not
// show Japanese at all.
#include "model/SettingsFailure.h"
#include "platform/rtl/SystemTexts.h"
#include "platform/win/RegistryMerge.h"
#include "platform/win/RegistryStore.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

namespace {

// Writes one line to `stream` in the terminal's encoding.
void say(std::FILE* stream, const QString& line)
{
    std::fprintf(stream, "%s\n", line.toLocal8Bit().constData());
}

// What a registry editor's export is called in the words of its refusals.
constexpr TFileKind ExportKind{"レジストリエディターの書き出し", "a registry editor's export", "レジストリエディターの書き出しの書式",
                               "a registry editor's export form"};

// Why the export `file` was not merged, in Japanese: a clause that "ため" follows.
QString exportFaultJapanese(const ERegistryException& e)
{
    const TRegistryFailure& f = e.Failure;
    switch (f.Refusal.Fault) {
    case TFileFault::TooLong:
        return QStringLiteral("設定ファイルに取り込むには大きすぎる（%1）").arg(SettingsSizeText(f.Size));
    case TFileFault::NotOfKind:
        return QString::fromStdString(RefusalClause(f.Refusal, ExportKind));
    case TFileFault::Damaged:
        if (f.Key.isEmpty())
            return QStringLiteral("%1行目が%2に合わない").arg(f.Line).arg(QString::fromUtf8(ExportKind.Form));
        break;
    default:
        break;
    }
    return SettingsFailureReason(e);
}

// What went wrong with `file`, for the user: the export itself could not be read, or the
// settings file could not be read or written.
QString failureText(const QString& file, const ERegistryException& e, bool japanese)
{
    if (!japanese)
        return QStringLiteral("ledgrin-regmerge: ") + e.Message;
    if (e.Failure.Path == file)
        return QStringLiteral("ledgrin-regmerge: 書き出しファイル[%1]は、%2ため、取り込みませんでした。").arg(file, exportFaultJapanese(e));
    return QStringLiteral("ledgrin-regmerge: ")
           + SettingsNotStoredText(e, QStringLiteral("書き出しファイル[%1]の値は取り込まれていません").arg(file));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool japanese = SystemLanguageIsJapanese();
    const QStringList files = QCoreApplication::arguments().mid(1);
    if (files.isEmpty() || files.first() == QLatin1String("--help")) {
        if (japanese)
            say(stderr, QStringLiteral("使い方: ledgrin-regmerge ファイル.reg...\n"
                                       "レジストリエディターの書き出したファイルを、設定ファイル[%1]に取り込みます。")
                            .arg(RegistryFilePath()));
        else
            say(stderr, QStringLiteral("usage: ledgrin-regmerge FILE.reg...\nMerges registry editor exports into %1").arg(RegistryFilePath()));
        return files.isEmpty() ? 2 : 0;
    }
    int failures = 0;
    for (const QString& file : files) {
        try {
            QStringList leftOut;
            std::vector<TRegistryKeyLeftOut> keysLeftOut;
            const int values = MergeRegistryFile(file, &leftOut, &keysLeftOut);
            if (japanese && !keysLeftOut.empty()) {
                say(stderr, QStringLiteral("ledgrin-regmerge: 書き出しファイル[%1]の次のキーは大きすぎるため取り込みませんでした。").arg(file));
                for (const TRegistryKeyLeftOut& key : keysLeftOut)
                    say(stderr, QStringLiteral("  ") + SettingsKeyLeftOutText(key));
            }
            for (const QString& key : japanese ? QStringList() : leftOut)
                say(stderr, QStringLiteral("ledgrin-regmerge: %1: key left out, %2").arg(file, key));
            if (japanese)
                say(stdout, QStringLiteral("書き出しファイル[%1]の値%2個を設定ファイル[%3]に取り込みました。")
                                .arg(file, QString::number(values), RegistryFilePath()));
            else
                say(stdout, QStringLiteral("%1: %2 values merged into %3").arg(file, QString::number(values), RegistryFilePath()));
        } catch (const ERegistryException& e) {
            say(stderr, failureText(file, e, japanese));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
