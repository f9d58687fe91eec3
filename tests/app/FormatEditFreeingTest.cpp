// Frames, grips and page objects go away under the mouse in format-edit mode (an attribute
// command refits the selection, a hide, a kind, paper or zoom change, an open, leaving the mode)
// while the window system still sends the windows the mouse crosses their enter and leave
// events. Every road is driven through the window, with the mouse moved between the steps; the
// program must live on and the next click must do what a click does.
#include "WindowSystemSupport.h"

#include "model/DocFile.h"

#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

using apptest::UserWindow;

namespace {

struct Road {
    const char* name;
    // The objects selected before the road, in order.
    std::vector<const char*> selected;
    // The road itself, from the selection to the click that must still work.
    std::function<void(UserWindow&)> run;
    // The object clicked afterwards, and whether format-edit mode is on then.
    const char* clickedAfter;
    bool formatAfter;
};

} // namespace

TEST(FormatEditFreeing, EveryRoadThatFreesOrRefitsFramesLeavesTheWindowWorking)
{
    const Road roads[] = {
        {"border on the title, Esc from the status bar", {"BillLabel"},
         [](UserWindow& w) {
             ASSERT_TRUE(w.popupPick(w.onObject("BillLabel"), {QStringLiteral("枠線の使用")}));
             EXPECT_TRUE(apptest::record("BillLabel")->Border);
             w.mouseTo(w.onStatusBar());
             w.pressKey(Qt::Key_Escape);
             EXPECT_TRUE(w.selected().isEmpty());
         },
         "BillLabel", true},
        {"separator lines on the billed amount, then a click beside the page", {"MoneyEdit"},
         [](UserWindow& w) {
             ASSERT_TRUE(w.popupPick(w.onObject("MoneyEdit"), {QStringLiteral("桁区切り線を使用")}));
             EXPECT_TRUE(apptest::record("MoneyEdit")->FigureLine);
             w.clickOn(w.leftOfPage());
             w.mouseTo(w.onStatusBar());
         },
         "MoneyEdit", true},
        {"digit boxes on, format mode left with its button, then the PDF button", {"MoneyEdit"},
         [](UserWindow& w) {
             ASSERT_TRUE(w.popupPick(w.onObject("MoneyEdit"), {QStringLiteral("桁区切り線を使用")}));
             w.mouseTo(w.onGrip("MoneyEdit"));
             w.clickOn(w.onButton(w.form->ResizeEnableBtn));
             w.mouseTo(w.onStatusBar());
             const QString pdf = w.path(QStringLiteral("road.pdf"));
             w.answers.push_back({pdf});
             w.clickOn(w.onButton(w.form->PDFBtn));
             EXPECT_TRUE(QFileInfo(pdf).size() > 0);
         },
         "MoneyEdit", false},
        {"hide from the popup, the mouse where the object was", {"TitleLabel"},
         [](UserWindow& w) {
             const QPoint where = w.onObject("TitleLabel");
             ASSERT_TRUE(w.popupPick(where, {QStringLiteral("非表示にする")}));
             w.mouseTo(where);
             w.mouseTo(w.onStatusBar());
             w.pressKey(Qt::Key_Escape);
         },
         "BillLabel", true},
        {"another kind with a grip under the mouse", {"BillLabel", "MoneyEdit"},
         [](UserWindow& w) {
             w.mouseTo(w.onGrip("MoneyEdit"));
             w.clickOn(w.onButton(w.form->DeliveredBtn));
             w.mouseTo(w.onStatusBar());
         },
         "BillLabel", false},
        {"another zoom step from the menu bar", {"BillLabel", "Grid"},
         [](UserWindow& w) {
             w.mouseTo(w.onGrip("BillLabel"));
             ASSERT_TRUE(w.menuBarPick(QStringLiteral("表示(V)"), {QStringLiteral("ズーム(Z)"), QStringLiteral("50%")}));
             w.mouseTo(w.onStatusBar());
         },
         "BillLabel", false},
        {"another paper from the menu bar", {"MoneyEdit"},
         [](UserWindow& w) {
             w.mouseTo(w.onGrip("MoneyEdit"));
             ASSERT_TRUE(w.menuBarPick(QStringLiteral("ファイル(F)"), {QStringLiteral("用紙選択(P)"), QStringLiteral("A5縦")}));
             w.mouseTo(w.onStatusBar());
         },
         "MoneyEdit", false},
        {"a document opened from the menu bar", {"BillLabel"},
         [](UserWindow& w) {
             const QString file = w.path(QStringLiteral("other.lgd"));
             ASSERT_TRUE(SaveDocFile(Document, file));
             w.mouseTo(w.onGrip("BillLabel"));
             w.answers.push_back({file});
             w.boxes.Answer(IDNO);
             ASSERT_TRUE(w.menuBarPick(QStringLiteral("ファイル(F)"), {QStringLiteral("開く(O)...")}));
             w.mouseTo(w.onStatusBar());
         },
         "BillLabel", false},
        {"format mode left with its button, the mouse back on a grip's place", {"BillLabel", "TitleLabel"},
         [](UserWindow& w) {
             const QPoint grip = w.onGrip("TitleLabel");
             w.mouseTo(grip);
             w.clickOn(w.onButton(w.form->ResizeEnableBtn));
             w.mouseTo(grip);
             w.mouseTo(w.onStatusBar());
         },
         "TitleLabel", false},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        UserWindow w;
        w.clickOn(w.onButton(w.form->ResizeEnableBtn));
        ASSERT_TRUE(w.form->FormatEditMode());
        bool first = true;
        for (const char* name : road.selected) {
            w.clickOn(w.onObject(name), Qt::LeftButton, first ? Qt::NoModifier : Qt::ShiftModifier);
            first = false;
        }
        ASSERT_EQ(w.selected().size(), qsizetype(road.selected.size()));
        road.run(w);
        ASSERT_EQ(w.form->FormatEditMode(), road.formatAfter);
        w.clickOn(w.onObject(road.clickedAfter));
        if (road.formatAfter)
            EXPECT_EQ(w.selected(), QStringList{QString::fromLatin1(road.clickedAfter)});
        else
            EXPECT_TRUE(w.selected().isEmpty());
        w.mouseTo(w.onStatusBar());
    }
}
