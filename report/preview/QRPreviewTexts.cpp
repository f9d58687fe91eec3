/*
 * Puts the fixed captions and hints on a preview window's controls, so that both windows read the
 * same. The caller passes its own controls, grouped by role, and nothing is kept afterwards.
 */
#include "report/preview/QRPreviewTexts.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/ToolBar.h"

// Each control used here is dereferenced without a check, so the window must have created them all
// before the call. The button record is const, but the buttons it points to are changed. Calling
// it again overwrites the same texts.
void SetPreviewTexts(TForm* window, const TQRPreviewToolButtons& buttons, TTabSheet* thumbsTab,
                     TTabSheet* searchResultTab, TGroupBox* searchTextGroup)
{
    window->SetCaption(QStringLiteral("Report Preview : "));
    thumbsTab->SetCaption(QStringLiteral("ThumbNails"));
    searchResultTab->SetCaption(QStringLiteral("Search Results"));
    searchTextGroup->SetCaption(QStringLiteral("Search Text"));
    buttons.ZoomFit->SetHint(QStringLiteral("プレビュー領域に合せてズーム"));
    buttons.ZoomToWidth->SetHint(QStringLiteral("プレビュー幅に合せてズーム"));
    buttons.Zoom100->SetHint(QStringLiteral("100%(等倍)ズーム"));
    buttons.FirstPage->SetHint(QStringLiteral("最初のページ"));
    buttons.PreviousPage->SetHint(QStringLiteral("前のページ"));
    buttons.NextPage->SetHint(QStringLiteral("次のページ"));
    buttons.LastPage->SetHint(QStringLiteral("最後のページ"));
    buttons.GotoPage->SetHint(QStringLiteral("Select a Page"));
    buttons.Find->SetHint(QStringLiteral("Search for Text"));
    buttons.PrintSetup->SetHint(QStringLiteral("プリンター設定"));
    buttons.Print->SetHint(QStringLiteral("印刷"));
    buttons.SaveReport->SetHint(QStringLiteral("レポートの保存"));
    buttons.LoadReport->SetHint(QStringLiteral("レポートの読込"));
    buttons.Copy->SetHint(QStringLiteral("クリップボードにコピー"));
    buttons.Cancel->SetHint(QStringLiteral("Cancel the report"));
    buttons.Exit->SetHint(QStringLiteral("Close Preview"));
    buttons.Exit->SetCaption(QStringLiteral("閉じる"));
}
