/*
 * Looks up a fixed bilingual table for the wording of a platform message. The desktop's first
 * user-interface language picks the column, the message id picks the row, and the argument then
 * takes the place of the row's marker. The language is asked for on each lookup and nothing is
 * kept between calls.
 */
#include "SystemTexts.h"

#include <QLocale>

#include <iterator>

namespace {

// One row: the id is the search key, so the order of rows does not matter as long as no id appears
// twice; the first match wins.
struct TextPair {
    TSystemText id;
    const char16_t* english;
    const char16_t* japanese;
};

// The English texts are those the class library has always given; code and tests match them.
constexpr TextPair systemTexts[] = {
    {TSystemText::NoPrinterInstalled,
     u"There is no printer installed. Add a printer in the system's printer settings, then print again.",
     u"プリンタがインストールされていません。システムのプリンタ設定でプリンタを追加してから、もう一度印刷してください。"},
    {TSystemText::NoPrinterSelected, u"No printer is selected.", u"プリンタが選択されていません。"},
    {TSystemText::PrinterCannotStartJob, u"The printer \"%1\" could not start the job.",
     u"プリンタ \"%1\" で印刷を開始できませんでした。"},
    {TSystemText::PrintFileCannotBeWritten, u"The file \"%1\" could not be written.",
     u"ファイル \"%1\" に書き込めませんでした。"},
    {TSystemText::PrinterCannotStartPage, u"The printer could not start a new page",
     u"プリンタで新しいページを開始できませんでした。"},
    {TSystemText::PrintingInProgress, u"Printing in progress", u"印刷中です。"},
    {TSystemText::PrinterNotValid, u"Printer selected is not valid", u"選択されたプリンタは無効です。"},
    {TSystemText::PrinterChangeWhilePrinting, u"Cannot change the printer while printing",
     u"印刷中はプリンタを変更できません。"},
    {TSystemText::PrinterNotPrinting, u"Printer is not currently printing (%1)", u"プリンタは印刷中ではありません (%1)。"},
    {TSystemText::UnacceptableCharacter, u"Unacceptable Character", u"使用できない文字です"},
    {TSystemText::OnlyNumbersAccepted, u"You can only type a number here.", u"ここには数字しか入力できません。"},
    {TSystemText::OnlyTheseCharactersAccepted, u"You can only type these characters here: %1", u"ここに入力できるのは次の文字だけです: %1"},
    {TSystemText::OutOfMemory, u"Out of memory.", u"メモリが不足しています。"},
    {TSystemText::UnknownError, u"An unknown error occurred.", u"不明なエラーが発生しました。"},
    {TSystemText::NoDisplay, u"no display: set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen to run without one",
     u"表示する画面がないため起動しません（DISPLAY か WAYLAND_DISPLAY を設定するか、画面なしで動かす場合は QT_QPA_PLATFORM=offscreen を設定してください）。"},
    {TSystemText::DisplayUnreachable, u"the display \"%1\" cannot be reached: check DISPLAY, or that its X server runs",
     u"画面 \"%1\" に接続できないため起動しません（DISPLAY の値と、その X サーバーが動いているかを確かめてください）。"},
};

} // namespace

bool SystemLanguageIsJapanese()
{
    const QStringList languages = QLocale::system().uiLanguages();
    // Only the first preference decides: a list of "en-US", "ja-JP" gives English. The empty test
    // must come first, since constFirst needs an element.
    return !languages.isEmpty() && QLocale(languages.constFirst()).language() == QLocale::Japanese;
}

UnicodeString SystemText(TSystemText text, const UnicodeString& argument)
{
    const bool japanese = SystemLanguageIsJapanese();
    for (const TextPair& t : systemTexts) {
        if (t.id != text)
            continue;
        UnicodeString result = QString::fromUtf16(japanese ? t.japanese : t.english);
        // QString::arg warns when the text has no place marker, so a message such as
        // NoPrinterSelected goes out as it stands and its argument is ignored. An omitted argument
        // puts empty text at the marker.
        return result.contains(u"%1") ? result.arg(argument) : result;
    }
    // Reached when no row has the id; the caller gets an empty text, not an exception.
    return UnicodeString();
}
