// The main window and its dialogs by the keyboard, keys given to the window as the window system
// gives them: Tab and Shift+Tab along the page's tab order and through the item grid's cells,
// dialog controls without a tab stop left out, access keys as the menus show them, digits-only
// edits that refuse a character aloud, the object popups of format-edit mode, the display
// settings' list and the options' rounding groups by the keys alone, and the control and the
// button with the keys marked from the start.
#include "FormatEditSupport.h"
#include "MainWindowSupport.h"
#include "ModalTestSupport.h"
#include "PrintTestSupport.h"
#include "SavedLayoutSupport.h"

#include "app/AboutForm.h"
#include "app/CompanyForm.h"
#include "app/FirstMesForm.h"
#include "app/FormatDialogs.h"
#include "app/SettingForm.h"
#include "platform/gui/BalloonTip.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/StdCtrls.h"
#include "tests/common/DesktopLanguage.h"
#include "tests/common/ModalWatch.h"
#include "tests/common/TestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <map>

using apptest::MainWindow;

namespace {

// A key as the keyboard gives it to the window that is active.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr) << "no window takes the key";
    QTest::keyClick(window, key, modifiers);
    QApplication::processEvents();
}

void type(const QString& text)
{
    for (QChar c : text) {
        QWindow* window = QGuiApplication::focusWindow();
        ASSERT_NE(window, nullptr) << "no window takes the key";
        QTest::keyClick(window, c.toLatin1());
    }
    QApplication::processEvents();
}

// The control that holds the keyboard as the user sees it: an entry field for its inner edit,
// the item grid for its cell editor.
TControl* holder()
{
    TWinControl* c = TWinControl::FromWidget(QApplication::focusWidget());
    if (c && c->Parent() && (dynamic_cast<TBorderEdit*>(c->Parent()) || dynamic_cast<XnsGrid*>(c->Parent())))
        return c->Parent();
    return c;
}

// Makes a cell of the grid current, as the main window's keys do: row first, then column.
void toCell(XnsGrid* g, int col, int row)
{
    g->SetRow(row);
    g->SetCol(col);
}

QString nameOf(const TControl* c)
{
    return c ? c->Name() : QStringLiteral("(nothing)");
}

// The page's controls that Tab stops at, in the tab order the page was given.
std::vector<TWinControl*> pageTabOrder(const MainWindow& w)
{
    std::vector<TWinControl*> order;
    TWinControl* page = w.form->MainPanel;
    for (int i = 0; i < page->ControlCount(); ++i)
        if (auto* c = dynamic_cast<TWinControl*>(page->Controls(i)); c && c->CanFocus()) {
            // A field being typed into is out of the walk only while it holds the keyboard.
            const auto* field = dynamic_cast<TBorderEdit*>(c);
            if (c->TabStop() || (field && field->Editing()))
                order.push_back(c);
        }
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->TabOrder() < b->TabOrder(); });
    return order;
}

// The balloon's window while it shows, or nullptr.
QWidget* balloonWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"balloonTip"_qs && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

TEST(Keyboard, TabAndShiftTabWalkThePageInItsTabOrder)
{
    MainWindow w;
    const std::vector<TWinControl*> order = pageTabOrder(w);
    ASSERT_GE(order.size(), 10u);
    // The order runs top to bottom, left to right, over the fields a user sees.
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LE(order[i - 1]->Top(), order[i]->Top() + order[i]->Height()) << nameOf(order[i - 1]).toStdString() << " before " << nameOf(order[i]).toStdString();

    order.front()->SetFocus();
    ASSERT_EQ(holder(), order.front());
    for (size_t i = 1; i < order.size(); ++i) {
        // The grid takes Tab between its cells: its last cell hands it on.
        if (order[i - 1] == w.grid())
            toCell(w.grid(), w.grid()->ColCount() - 1, w.grid()->RowCount() - 1);
        press(Qt::Key_Tab);
        ASSERT_EQ(holder(), order[i]) << "Tab after " << nameOf(order[i - 1]).toStdString() << " reached " << nameOf(holder()).toStdString();
    }
    for (size_t i = order.size() - 1; i > 0; --i) {
        if (order[i - 1] == w.grid()) {
            w.grid()->SetFocus();  // Shift+Tab enters the grid at its last cell, tested with the cells
            continue;
        }
        if (order[i] == w.grid())
            toCell(w.grid(), w.grid()->FixedCols(), w.grid()->FixedRows());
        press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(holder(), order[i - 1]) << "Shift+Tab before " << nameOf(order[i]).toStdString() << " reached " << nameOf(holder()).toStdString();
        order[i - 1]->SetFocus();
    }
    // From the customer's name back to the field before it, which shows on the page.
    w.field("NameEdit")->SetFocus();
    press(Qt::Key_Tab, Qt::ShiftModifier);
    const auto name = std::find(order.begin(), order.end(), w.field("NameEdit"));
    ASSERT_NE(name, order.begin());
    EXPECT_EQ(holder(), *(name - 1));
    EXPECT_TRUE(holder()->Visible());
}

TEST(Keyboard, TabMovesThroughTheItemCellsAndOnAlongThePage)
{
    MainWindow w;
    XnsGrid* g = w.grid();
    const std::vector<TWinControl*> order = pageTabOrder(w);
    const auto at = std::find(order.begin(), order.end(), g);
    ASSERT_NE(at, order.end());
    g->SetFocus();
    toCell(g, 0, 1);
    type(u"x"_qs);
    press(Qt::Key_Tab);
    type(u"y"_qs);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    type(u"z"_qs);
    press(Qt::Key_Return);
    EXPECT_EQ(g->GetCellText(0, 1), u"z"_qs);
    EXPECT_EQ(g->GetCellText(1, 1), u"y"_qs);
    // The last column goes on to the next row.
    toCell(g, g->ColCount() - 1, 1);
    press(Qt::Key_Tab);
    EXPECT_EQ(holder(), g);
    EXPECT_EQ(g->Col(), 0);
    EXPECT_EQ(g->Row(), 2);
    // Past the last cell, and before the first, the page's tab order goes on.
    toCell(g, g->ColCount() - 1, g->RowCount() - 1);
    type(u"9"_qs);
    press(Qt::Key_Tab);
    EXPECT_EQ(holder(), at + 1 == order.end() ? order.front() : *(at + 1));
    EXPECT_EQ(g->GetCellText(g->ColCount() - 1, g->RowCount() - 1), u"9"_qs);
    g->SetFocus();
    toCell(g, 0, 1);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(holder(), at == order.begin() ? order.back() : *(at - 1));
}

TEST(Keyboard, DialogTabPassesOverControlsWithoutATabStop)
{
    MainWindow w;
    TCompanyInfoForm dialog(w.form.get());
    apptest::RunModal(dialog, [&] {
        const auto& edits = dialog.SheetEdits(0);
        ASSERT_FALSE(dialog.ZipButtons[0]->TabStop());
        edits[2]->SetFocus();  // the postal code, beside its conversion button
        press(Qt::Key_Tab);
        EXPECT_EQ(dialog.ActiveControl(), edits[3]);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(dialog.ActiveControl(), edits[2]);
    });
}

TEST(Keyboard, EveryLetterInBracketsOfAMenuCaptionIsItsAccessKey)
{
    MainWindow w;
    const QRegularExpression bracketed(u"\\(([A-Z])\\)"_qs);
    std::function<void(TMenuItem*)> walk = [&](TMenuItem* item) {
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem* sub = item->Items(i);
            QString shown = sub->Caption();
            if (sub->CaptionHasAccessKey())
                shown.replace(u"&&"_qs, u"\x01"_qs).remove(u'&').replace(u'\x01', u'&');
            const QRegularExpressionMatch m = bracketed.match(shown);
            if (m.hasMatch()) {
                EXPECT_TRUE(sub->CaptionHasAccessKey() && sub->Caption().contains(u'&' + m.captured(1)))
                    << sub->Name().toStdString() << " shows " << shown.toStdString() << " without its access key";
            }
            walk(sub);
        }
    };
    for (int i = 0; i < w.form->ComponentCount(); ++i)
        if (auto* menu = dynamic_cast<TMenu*>(w.form->Components(i)))
            walk(menu->Items());
}

TEST(Keyboard, AltFThenROpensTheRecentFiles)
{
    apptest::MainWindow w;
    const QString kept = w.path(u"kept.lgd"_qs);
    w.form->AddRecentFile(kept);
    QMenu* file = w.form->MainMenu->Bar()->actions().at(0)->menu();
    press(Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, apptest::Patience));
    QTest::keyClick(file, Qt::Key_R);
    QMenu* recent = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        recent = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return recent && recent != file;
    }, apptest::Patience)) << "R opened nothing";
    if (recent && recent != file) {
        ASSERT_FALSE(recent->actions().isEmpty());
        EXPECT_EQ(recent->actions().at(0)->text().replace(u"&&"_qs, u"&"_qs), kept);
        recent->close();
    }
    if (file->isVisible())
        file->close();
}

// Every edit of the program that takes digits only refuses any other character at once: a
// balloon at the field says what it takes (in the desktop's language) and the desktop beeps.
TEST(DesktopLanguageRefusedKeys, EveryDigitsOnlyEditSaysWhatItTakesAndBeeps)
{
    MainWindow w;
    int beeps = 0;
    TScopedBeepHandler beep([&] { ++beeps; });
    const QString numbers = testsupport::inDesktopLanguage(u"ここには数字しか入力できません。"_qs, u"You can only type a number here."_qs);
    const QString title = testsupport::inDesktopLanguage(u"使用できない文字です"_qs, u"Unacceptable Character"_qs);
    auto refuses = [&](TForm& dialog, TEdit* edit, const QString& said, const std::function<void()>& prepare = {}) {
        SCOPED_TRACE(edit->Name().toStdString());
        apptest::RunModal(dialog, [&] {
            if (prepare)
                prepare();
            edit->SetFocus();
            edit->SetText(QString());
            const int before = beeps;
            type(u"1"_qs);
            type(u"."_qs);
            EXPECT_EQ(edit->Text(), u"1"_qs);
            EXPECT_EQ(beeps, before + 1);
            const std::optional<TBalloonTipShown> balloon = BalloonTipShown();
            ASSERT_TRUE(balloon.has_value());
            EXPECT_NE(balloonWindow(), nullptr);
            if (const QString folder = testsupport::picturesFolder(); !folder.isEmpty() && balloonWindow())
                balloonWindow()->grab().save(folder + u'/' + edit->Name() + u"-balloon.png"_qs);
            // Its stem points at the field.
            const QRect field(edit->Widget()->mapToGlobal(QPoint(0, 0)), edit->Widget()->size());
            EXPECT_TRUE(field.adjusted(0, 0, 0, 2).contains(QPoint(balloon->Tip.X, balloon->Tip.Y)));
            EXPECT_EQ(balloon->Title, title);
            EXPECT_EQ(balloon->Text, said);
            edit->SetText(QString());
            type(u"2"_qs);
            EXPECT_EQ(edit->Text(), u"2"_qs);
            EXPECT_FALSE(BalloonTipShown().has_value()) << "the next key takes the balloon away";
            EXPECT_EQ(beeps, before + 1);
        });
    };
    TCompanyInfoForm company(w.form.get());
    for (int sheet = 0; sheet < 3; ++sheet)
        refuses(company, company.SheetEdits(sheet)[9], numbers, [&] { company.CPageCtrl->SetActivePage(company.Sheets[size_t(sheet)]); });
    TGridPropertyForm* grid = TGridPropertyForm::Instance(w.form.get());
    refuses(*grid, grid->RowNumEdit, numbers);
    for (const char* name : {"FN_2", "FN_4", "FN_5"})
        refuses(*grid, dynamic_cast<TEdit*>(grid->FindComponent(QString::fromLatin1(name))), numbers);
    TFigureSettingForm* figures = TFigureSettingForm::Instance(w.form.get());
    refuses(*figures, figures->FigureEdit, numbers);
    // The decimals of the options take 0 to 2, and say so.
    TSettingForm settings(w.form.get());
    refuses(settings, settings.RatioEdits[0],
            testsupport::inDesktopLanguage(u"ここに入力できるのは次の文字だけです: 0 1 2"_qs, u"You can only type these characters here: 0 1 2"_qs));
}

namespace {

// True when the part of a control (client coordinates) lies wholly in the view of the main
// window's scroll box, where the user sees it.
bool inView(const MainWindow& w, const TWinControl* c, const TRect& part)
{
    const TScrollBox* box = w.form->ScrollBox;
    const int border = box->BorderStyle() == bsSingle ? 2 : 0;
    const QRect view(box->Widget()->mapToGlobal(QPoint(border, border)), QSize(box->ClientWidth(), box->ClientHeight()));
    const QRect shown(c->Widget()->mapToGlobal(QPoint(part.Left, part.Top)), QSize(part.Width(), part.Height()));
    return view.contains(shown);
}

} // namespace

// In the window of a first start the page is taller than the view: wherever the keyboard goes,
// the view follows, and the grid marks the cell that takes the next key.
TEST(Keyboard, TheFieldOrCellThatTakesTheKeysComesIntoViewAndIsMarked)
{
    MainWindow w;
    XnsGrid* g = w.grid();
    ASSERT_LT(w.form->ScrollBox->ClientHeight(), w.form->MainPanel->Height()) << "the page is taller than the view";
    // Shift+Tab from the year wraps round to the total at the foot of the page.
    w.field("YearEdit")->SetFocus();
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(holder(), w.field("TotalEdit"));
    EXPECT_TRUE(inView(w, w.field("TotalEdit"), w.field("TotalEdit")->ClientRect()));
    // Tab from the year down the page and through every item cell.
    w.field("YearEdit")->SetFocus();
    EXPECT_TRUE(inView(w, w.field("YearEdit"), w.field("YearEdit")->ClientRect()));
    for (int i = 0; i < 40 && holder() != g; ++i)
        press(Qt::Key_Tab);
    const int cells = (g->RowCount() - g->FixedRows()) * g->ColCount();
    for (int i = 0; i < cells; ++i) {
        SCOPED_TRACE("cell " + std::to_string(g->Col()) + ", row " + std::to_string(g->Row()));
        ASSERT_EQ(holder(), g);
        EXPECT_TRUE(inView(w, g, g->CellRect(g->Col(), g->Row())));
        // The current cell shows light yellow, a neighbour in its row white.
        const QImage shot = g->Widget()->grab().toImage();
        const TRect cell = g->CellRect(g->Col(), g->Row());
        EXPECT_EQ(shot.pixelColor(cell.Left + 3, cell.Top + 3), QColor(255, 255, 128));
        const TRect other = g->CellRect(g->Col() == 0 ? 1 : 0, g->Row());
        EXPECT_EQ(shot.pixelColor(other.Left + 3, other.Top + 3), QColor(Qt::white));
        press(Qt::Key_Tab);
    }
    // On past the grid through the totals.
    for (const char* name : {"SubtotalEdit", "TaxEdit", "TotalEdit"}) {
        while (holder() != w.field(name) && holder() != w.field("YearEdit"))
            press(Qt::Key_Tab);
        ASSERT_EQ(holder(), w.field(name));
        EXPECT_TRUE(inView(w, w.field(name), w.field(name)->ClientRect())) << name;
    }
}

TEST(Keyboard, AfterOpeningByTheMenuTheKeysGoWhereTheyGoAfterAStart)
{
    apptest::MainWindow w;
    const TControl* atStart = holder();
    ASSERT_NE(atStart, nullptr);
    ASSERT_NE(dynamic_cast<const TBorderEdit*>(atStart), nullptr) << "a field has the keyboard at start, not " << nameOf(atStart).toStdString();
    const QString saved = w.path(u"open.lgd"_qs);
    w.answers.push_back({saved});
    ASSERT_TRUE(w.form->SaveAs());
    w.field("DayEdit")->SetFocus();
    // ファイル › 開く with the keyboard, as a user opens a document.
    w.answers.push_back({saved});
    TScopedPopupMenuHandler platformMenus{TPopupMenuHandler()};
    QMenu* file = w.form->MainMenu->Bar()->actions().at(0)->menu();
    press(Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, apptest::Patience));
    QTest::keyClick(file, Qt::Key_O);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.dialogs.size() == 2 && !file->isVisible(); }, apptest::Patience));
    QApplication::processEvents();
    EXPECT_EQ(holder(), atStart) << "the keyboard is on " << nameOf(holder()).toStdString();
    // Keys typed now land in that field and nowhere else.
    type(u"7"_qs);
    EXPECT_EQ(dynamic_cast<const TBorderEdit*>(atStart)->Text(), u"7"_qs);
    EXPECT_EQ(w.field("DayEdit")->Text(), DateFieldText(Document.CurrentData().Day));
}

TEST(Keyboard, CtrlTabAndCtrlPageDownTurnTheCompanyDialogsSheets)
{
    MainWindow w;
    TCompanyInfoForm dialog(w.form.get());
    apptest::RunModal(dialog, [&] {
        ASSERT_EQ(dialog.CPageCtrl->ActivePage(), dialog.Sheets[0]);
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int sheet;
        } steps[] = {
            {Qt::Key_Tab, Qt::ControlModifier, 1},
            {Qt::Key_PageDown, Qt::ControlModifier, 2},
            {Qt::Key_Tab, Qt::ControlModifier, 0},  // round to the first
            {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
            {Qt::Key_PageUp, Qt::ControlModifier, 1},
        };
        for (const auto& step : steps) {
            press(step.key, step.modifiers);
            ASSERT_EQ(dialog.CPageCtrl->ActivePage(), dialog.Sheets[size_t(step.sheet)]) << "sheet " << step.sheet + 1;
            // The keyboard goes with the sheet shown: typing lands in its first edit.
            EXPECT_EQ(dialog.ActiveControl(), dialog.SheetEdits(step.sheet)[0]);
        }
        dialog.SheetEdits(1)[0]->SetText(QString());
        type(u"x"_qs);
        EXPECT_EQ(dialog.SheetEdits(1)[0]->Text(), u"x"_qs);
    });
}

TEST(Keyboard, EscapeClosesTheGridSettingsAndTheVersionBoxAsTheirCloseBoxes)
{
    MainWindow w;
    TGridPropertyForm* grid = TGridPropertyForm::Instance(w.form.get());
    EXPECT_EQ(apptest::RunModal(*grid, [&] { press(Qt::Key_Escape); }), mrCancel);
    TAboutBox about(w.form.get());
    EXPECT_EQ(apptest::RunModal(about, [&] { press(Qt::Key_Escape); }), mrCancel);
}

TEST(Keyboard, ASharedAccessKeyMovesToTheNextItemAndReturnRunsIt)
{
    apptest::MainWindow w;
    const QString printed = w.path(u"printed.pdf"_qs);
    const apptest::ScopedPdfPrinter printer(printed);
    QMenu* file = w.form->MainMenu->Bar()->actions().at(0)->menu();
    press(Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, apptest::Patience));
    // 用紙選択(&P) and 印刷(&P) share P: each press moves on, opening and running nothing.
    const QString highlighted[] = {u"用紙選択(&P)"_qs, u"印刷(&P)..."_qs, u"用紙選択(&P)"_qs, u"印刷(&P)..."_qs};
    for (const QString& expected : highlighted) {
        QTest::keyClick(file, Qt::Key_P);
        ASSERT_NE(file->activeAction(), nullptr);
        EXPECT_EQ(file->activeAction()->text().section(u'\t', 0, 0), expected);
        EXPECT_EQ(QApplication::activePopupWidget(), file) << "no sub-menu opened";
    }
    EXPECT_FALSE(QFileInfo::exists(printed));
    QTest::keyClick(file, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(printed); }, apptest::Patience)) << "Return printed";
}

TEST(Keyboard, TheWelcomeBoxShowsItsFocusAndTakesReturn)
{
    MainWindow w;
    TFirstMesForm welcome(w.form.get());
    EXPECT_EQ(apptest::RunModal(welcome, [&] {
        EXPECT_EQ(welcome.ActiveControl(), welcome.CloseBtn);
        EXPECT_TRUE(welcome.CloseBtn->Focused());
        EXPECT_TRUE(welcome.Widget()->testAttribute(Qt::WA_KeyboardFocusChange)) << "the button draws its focus frame";
        press(Qt::Key_Return);
    }), mrCancel);
}

// The Menu key and Shift+F10 open the object popup for what has the keys, as a right click on
// it does: a field, the grid's current cell, and in format-edit mode the selection.
TEST(Keyboard, TheMenuKeyAndShiftF10OpenTheObjectPopupOfWhatHasTheKeys)
{
    apptest::EditWindow w;
    const auto screenRect = [](const TWinControl* c) { return QRect(c->Widget()->mapToGlobal(QPoint(0, 0)), c->Widget()->size()); };
    TBorderEdit* name = w.field("NameEdit");
    name->SetFocus();
    w.choose = u"RightJustifyMenu"_qs;
    press(Qt::Key_Menu);
    ASSERT_EQ(w.popups.size(), 1u);
    EXPECT_EQ(w.popups[0].Component, name);
    EXPECT_TRUE(w.popups[0].Shown.contains(u"EditCutMenu"_qs) && w.popups[0].Shown.contains(u"ModifyFontMenu"_qs)) << w.popups[0].Shown.join(u' ').toStdString();
    EXPECT_TRUE(screenRect(name).adjusted(0, 0, 0, 1).contains(w.popups[0].At)) << "at the field";
    EXPECT_EQ(FindCompo(u"NameEdit"_qs)->Alignment, 1) << "the item chosen ran on the field";

    XnsGrid* g = w.grid();
    g->SetFocus();
    toCell(g, 1, 3);
    press(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(w.popups.size(), 2u);
    EXPECT_EQ(w.popups[1].Component, g);
    EXPECT_EQ(w.form->PopupCellRow, 3);
    EXPECT_EQ(w.form->PopupCellCol, 1);
    EXPECT_TRUE(w.popups[1].Shown.contains(u"EditCopyMenu"_qs) && w.popups[1].Shown.contains(u"GridSettingMenu"_qs));
    const TRect cell = g->CellRect(1, 3);
    EXPECT_TRUE(QRect(g->Widget()->mapToGlobal(QPoint(cell.Left, cell.Top)), QSize(cell.Width(), cell.Height() + 1)).contains(w.popups[1].At)) << "at the cell";
    // F10 alone and a plain letter open nothing.
    press(Qt::Key_F10);
    EXPECT_EQ(w.popups.size(), 2u);

    // In format-edit mode the selection has the keys.
    w.formatMode(true);
    w.clickObject("NoEdit");
    ASSERT_EQ(w.selected(), QStringList{u"NoEdit"_qs});
    press(Qt::Key_Menu);
    ASSERT_EQ(w.popups.size(), 3u);
    // Opened on the frame, whose one object the popup then acts on.
    EXPECT_EQ(w.popups[2].Component, w.object("NoEdit"));
    EXPECT_TRUE(w.popups[2].Shown.contains(u"LabelAnotherSamePositionMenu"_qs));
    EXPECT_EQ(w.selected(), QStringList{u"NoEdit"_qs}) << "the keys moved nothing";
}

namespace {

// Opens a menu of the menu bar by its access key and presses an item's access key in it.
void menuKeys(const MainWindow& w, int menu, Qt::Key title, Qt::Key item)
{
    QMenu* opened = w.form->MainMenu->Bar()->actions().at(menu)->menu();
    press(title, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->isVisible(); }, apptest::Patience));
    QTest::keyClick(opened, item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened->isVisible(); }, apptest::Patience));
    // The window the menu came from has the keys again, as the window system gives them back
    // (the offscreen platform does not).
    if (!QGuiApplication::focusWindow() && w.form->Visible()) {
        w.form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.form->Widget(), apptest::Patience));
    }
}

} // namespace

// 書類部品表示設定 by the keys alone, however it closed before: its list has the keys with a
// row marked across the list, the arrows move the mark and the list keeps it in view, Space
// ticks the row and Return is OK. So a field hidden by its popup comes back without the mouse,
// on the page and in the saved layout.
TEST(Keyboard, TheDisplaySettingsListTakesTheArrowsSpaceAndReturn)
{
    apptest::EditWindow w;
    w.field("NameEdit")->SetFocus();
    w.choose = u"NonDispObjectMenu"_qs;
    press(Qt::Key_Menu);
    ASSERT_FALSE(apptest::record("NameEdit")->Visible);
    ASSERT_FALSE(w.object("NameEdit")->Visible());
    TDispSettingForm* disp = TDispSettingForm::Instance(w.form.get());
    // An earlier showing closed by the mouse on OK left that button with the keys.
    apptest::RunModal(*disp, [&] { QTest::mouseClick(disp->OkBtn->Widget(), Qt::LeftButton); });
    w.form->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form->Widget(), apptest::Patience));

    bool shown = false;
    apptest::whileModal<TDispSettingForm>([&] { menuKeys(w, 1, Qt::Key_E, Qt::Key_D); }, [&](TDispSettingForm* dialog) {
        shown = true;
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->Widget(), apptest::Patience));
        TListView* list = dialog->ObjectListView;
        QTreeWidget* tree = list->Tree();
        ASSERT_EQ(holder(), list) << "the keys are on " << nameOf(holder()).toStdString();
        int hidden = -1;
        for (int i = 0; i < list->Count(); ++i)
            if (static_cast<const typDocCompo*>(list->Item(i)->Data())->Name == u"NameEdit"_qs)
                hidden = i;
        ASSERT_GT(hidden, 0);
        ASSERT_FALSE(list->Item(hidden)->Checked());
        const QRect view = tree->viewport()->rect();
        for (int row = 0;; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            QTreeWidgetItem* item = tree->topLevelItem(row);
            ASSERT_EQ(tree->currentItem(), item);
            ASSERT_EQ(list->Selected(), list->Item(row));
            // The row is marked across the list, the name column too, and shows.
            const QRect name = tree->visualItemRect(item).intersected(QRect(tree->header()->sectionViewportPosition(2), 0, tree->columnWidth(2), view.height()));
            ASSERT_TRUE(view.contains(name)) << "the marked row is out of view";
            const QImage shot = tree->viewport()->grab().toImage();
            EXPECT_EQ(shot.pixelColor(name.right() - 2, name.center().y()), tree->palette().color(QPalette::Active, QPalette::Highlight));
            if (row == hidden)
                break;
            press(Qt::Key_Down);
        }
        press(Qt::Key_Space);
        EXPECT_TRUE(list->Item(hidden)->Checked());
        EXPECT_TRUE(dialog->Visible()) << "Space ticked, it pressed no button";
        press(Qt::Key_Return);
        EXPECT_EQ(dialog->ModalResult(), mrOk);
    });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(apptest::record("NameEdit")->Visible);
    EXPECT_TRUE(w.object("NameEdit")->Visible());
    const QString saved = w.path(u"shown.lgd"_qs);
    w.answers.push_back({saved});
    ASSERT_TRUE(w.form->SaveAs());
    EXPECT_EQ(apptest::savedLayoutValue(apptest::savedSettingsText(saved), Document.PaperIndex, Document.KindIndex, u"NameEdit"_qs, u"VISIBLE"_qs), u"1"_qs);
}

// In format-edit mode the field that has the keys keeps them through its selection: the Menu key
// (or Shift+F10) selects it and opens its popup, Esc clears the selection, and the same key then
// opens the popup of that field again, which is still the one marked.
TEST(Keyboard, AfterEscapeClearsTheSelectionTheMenuKeyOpensThePopupOfTheFieldWithTheKeys)
{
    apptest::EditWindow w;
    TBorderEdit* year = w.field("YearEdit");
    year->SetFocus();
    menuKeys(w, 1, Qt::Key_E, Qt::Key_F);
    ASSERT_TRUE(w.form->FormatEditMode());
    ASSERT_EQ(holder(), year) << "the keys are on " << nameOf(holder()).toStdString();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } menuKeysOf[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& k : menuKeysOf) {
        SCOPED_TRACE(k.key == Qt::Key_Menu ? "Menu" : "Shift+F10");
        const size_t before = w.popups.size();
        press(k.key, k.modifiers);
        ASSERT_EQ(w.popups.size(), before + 1);
        EXPECT_EQ(w.selected(), QStringList{u"YearEdit"_qs});
        press(Qt::Key_Escape);
        ASSERT_TRUE(w.selected().isEmpty());
        EXPECT_EQ(year->Color(), EditingColor) << "the field is marked";
        EXPECT_EQ(holder(), year) << "the keys are on " << nameOf(holder()).toStdString();
        press(k.key, k.modifiers);
        ASSERT_EQ(w.popups.size(), before + 2) << "the key opened no popup";
        EXPECT_EQ(w.popups.back().Component, year);
        EXPECT_EQ(w.selected(), QStringList{u"YearEdit"_qs});
        press(Qt::Key_Escape);
    }
}

// In format-edit mode the keys follow the click: the year field has them, a click on 名前 (the
// customer name field) or on the label 様 selects it, Esc clears the selection, and the Menu key
// (or Shift+F10) then opens the popup of the object clicked at that object, never the year
// field's; 非表示にする there hides the object clicked.
TEST(Keyboard, AfterAClickAndEscapeTheMenuKeyOpensThePopupOfTheObjectClicked)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* clicked;
    } cases[] = {{Qt::Key_Menu, Qt::NoModifier, "NameEdit"},
                 {Qt::Key_F10, Qt::ShiftModifier, "NameEdit"},
                 {Qt::Key_Menu, Qt::NoModifier, "HonorificTitleLabel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key == Qt::Key_Menu ? "Menu on " : "Shift+F10 on ") + c.clicked);
        const QString clicked = QString::fromLatin1(c.clicked);
        apptest::EditWindow w;
        TBorderEdit* year = w.field("YearEdit");
        TControl* object = w.object(c.clicked);
        year->SetFocus();
        menuKeys(w, 1, Qt::Key_E, Qt::Key_F);
        ASSERT_TRUE(w.form->FormatEditMode());
        w.clickObject(c.clicked);
        ASSERT_EQ(w.selected(), QStringList{clicked});
        press(Qt::Key_Escape);
        ASSERT_TRUE(w.selected().isEmpty());
        EXPECT_EQ(holder(), object) << "the keys are on " << nameOf(holder()).toStdString();

        w.choose = u"NonDispObjectMenu"_qs;
        press(c.key, c.modifiers);
        ASSERT_EQ(w.popups.size(), 1u) << "the key opened no popup";
        EXPECT_EQ(nameOf(dynamic_cast<TControl*>(w.popups[0].Component)), clicked);
        const QWidget* shown = static_cast<TWinControl*>(object)->Widget();
        EXPECT_TRUE(QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size()).adjusted(0, 0, 0, 1).contains(w.popups[0].At))
            << "the popup opens away from the object clicked";
        EXPECT_EQ(w.popups[0].Selected, QStringList{clicked}) << "the popup selects the object clicked alone, as a right click on it does";
        EXPECT_FALSE(apptest::record(c.clicked)->Visible) << "the object clicked is still shown";
        EXPECT_FALSE(object->Visible());
        EXPECT_TRUE(apptest::record("YearEdit")->Visible) << "the year field was hidden";
        EXPECT_TRUE(year->Visible());
    }
}

// In format-edit mode the selected item grid reaches past the visible page: the Menu key opens
// its popup at the part of the grid the user sees, not below it at the screen's edge.
TEST(Keyboard, TheSelectedGridsPopupOpensAtThePartOfTheGridThatShows)
{
    apptest::EditWindow w;
    XnsGrid* g = w.grid();
    g->SetFocus();
    toCell(g, 1, 1);
    w.formatMode(true);
    w.clickObject("Grid");
    ASSERT_EQ(w.selected(), QStringList{u"Grid"_qs});
    const TScrollBox* box = w.form->ScrollBox;
    const QRect view(box->Widget()->mapToGlobal(QPoint(box->BorderStyle() == bsSingle ? 2 : 0, box->BorderStyle() == bsSingle ? 2 : 0)),
                     QSize(box->ClientWidth(), box->ClientHeight()));
    const QRect grid(g->Widget()->mapToGlobal(QPoint(0, 0)), g->Widget()->size());
    ASSERT_GT(grid.bottom(), view.bottom()) << "the grid reaches past the visible page";
    for (Qt::Key key : {Qt::Key_Menu, Qt::Key_F10}) {
        const size_t before = w.popups.size();
        press(key, key == Qt::Key_F10 ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(w.popups.size(), before + 1);
        const QPoint at = w.popups.back().At;
        EXPECT_TRUE(view.adjusted(0, 0, 1, 1).contains(at)) << "the popup opens at " << at.x() << ", " << at.y() << " outside the page's view";
        EXPECT_TRUE(grid.adjusted(-nsResizeCtrl::FrameMargin, -nsResizeCtrl::FrameMargin, nsResizeCtrl::FrameMargin, nsResizeCtrl::FrameMargin).contains(at))
            << "the popup opens away from the grid";
    }
    EXPECT_EQ(w.selected(), QStringList{u"Grid"_qs});
}

namespace {

// A button as its window shows it now.
QImage pictureOf(const TButton* b)
{
    return b->Widget()->grab().toImage();
}

// The inside of a button, its edge left out: where the style marks the keys apart from the
// default button's edge.
QImage insideOf(const TButton* b)
{
    const QImage whole = pictureOf(b);
    return whole.copy(whole.rect().adjusted(3, 3, -3, -3));
}

// The colour of a button's left edge half way down.
QColor edgeOf(const TButton* b)
{
    const QImage whole = pictureOf(b);
    return whole.pixelColor(1, whole.height() / 2);
}

} // namespace

// The button with the keys is marked as the desktop's style marks them, inside the button, and
// looks the default one, since Return presses it; the form's Default button meanwhile looks as
// any other. Tab by Tab through 自社情報 (the tenth and eleventh land on 登録 and キャンセル),
// オプション (the sixth on キャンセル) and the welcome box (閉じる has the keys as it shows).
TEST(Keyboard, TheButtonWithTheKeysIsMarked)
{
    MainWindow w;
    struct Stop {
        int tabs;
        TButton* button;
    };
    // `plain` is a button of the dialog that is not its default one.
    const auto walk = [&](TForm& dialog, const std::vector<TButton*>& buttons, TButton* plain, const std::vector<Stop>& stops) {
        SCOPED_TRACE(dialog.Caption().toStdString());
        apptest::RunModal(dialog, [&] {
            // Unfocused pictures apart by whether another button has the keys (and the look of
            // the default button).
            std::map<TButton*, QImage> focused;
            std::map<std::pair<TButton*, bool>, QImage> unfocused;
            std::map<TButton*, QColor> edgeWhileNoButton, edgeWhileAnother;
            for (int tabs = 0; tabs <= 30; ++tabs) {
                SCOPED_TRACE(std::to_string(tabs) + " Tabs");
                auto* holding = dynamic_cast<TButton*>(dialog.ActiveControl());
                for (const Stop& stop : stops) {
                    if (stop.tabs == tabs) {
                        ASSERT_EQ(dialog.ActiveControl(), stop.button) << "the keys are on " << nameOf(dialog.ActiveControl()).toStdString();
                    }
                }
                for (TButton* b : buttons) {
                    if (b == holding) {
                        focused[b] = insideOf(b);
                        continue;
                    }
                    if (auto it = unfocused.find({b, holding != nullptr}); it != unfocused.end())
                        EXPECT_EQ(insideOf(b), it->second) << b->Name().toStdString() << " looks as if it had the keys";
                    else
                        unfocused[{b, holding != nullptr}] = insideOf(b);
                    (holding ? edgeWhileAnother : edgeWhileNoButton)[b] = edgeOf(b);
                }
                press(Qt::Key_Tab);
            }
            for (TButton* b : buttons) {
                ASSERT_TRUE(focused.count(b) && unfocused.count({b, false})) << b->Name().toStdString();
                EXPECT_NE(focused[b], (unfocused[{b, false}])) << b->Name().toStdString() << " shows no mark while it has the keys";
                // While another button has the keys, Return presses that one: none looks the default.
                if (plain && b->Default() && edgeWhileAnother.count(b)) {
                    EXPECT_EQ(edgeWhileAnother[b], edgeWhileNoButton[plain]) << b->Name().toStdString() << " still looks the default button";
                }
            }
        });
    };
    TCompanyInfoForm company(w.form.get());
    walk(company, {company.ResistBtn, company.CancelBtn}, company.CancelBtn, {{10, company.ResistBtn}, {11, company.CancelBtn}});
    TSettingForm settings(w.form.get());
    walk(settings, {settings.OkBtn, settings.CancelBtn}, settings.CancelBtn, {{6, settings.CancelBtn}});
    TFirstMesForm welcome(w.form.get());
    walk(welcome, {welcome.CloseBtn}, nullptr, {{0, welcome.CloseBtn}});
    if (const QString folder = testsupport::picturesFolder(); !folder.isEmpty()) {
        apptest::RunModal(company, [&] {
            for (int i = 0; i < 11; ++i)
                press(Qt::Key_Tab);
            company.Widget()->grab().save(folder + u"/company-cancel-focused.png"_qs);
        });
    }
}

namespace {

// Saves a picture where LEDGRIN_SAVE_PICTURES names a folder, for a person to look at.
void keepShot(const QImage& picture, const QString& name)
{
    if (const QString folder = testsupport::picturesFolder(); !folder.isEmpty())
        picture.save(folder + u'/' + name + u".png"_qs);
}

} // namespace

// オプション › 小数点関連設定 by the keys alone, as the user opens it: Alt+S and O, Ctrl+Tab to the
// sheet, Tab through each slot's decimals and its rounding group (one stop, at its checked
// button), the arrow to 切り上げ in the tax's group and Return for OK: the registry holds the
// tax's new rounding and the others as they were.
TEST(Keyboard, TheOptionsRoundingIsChosenByTheKeys)
{
    MainWindow w;
    bool shown = false;
    apptest::whileModal<TSettingForm>([&] { menuKeys(w, 3, Qt::Key_S, Qt::Key_O); }, [&](TSettingForm* dialog) {
        shown = true;
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->Widget(), apptest::Patience));
        press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(dialog->PageControl->ActivePage(), dialog->TabSheet2);
        const int tax = 3;
        for (int slot = 0; slot <= tax; ++slot) {
            SCOPED_TRACE("slot " + std::to_string(slot + 1));
            ASSERT_EQ(holder(), dialog->RatioEdits[size_t(slot)]) << "the keys are on " << nameOf(holder()).toStdString();
            press(Qt::Key_Tab);
            // 切捨て, as the options of a first start have it.
            ASSERT_EQ(holder(), dialog->RoundingButtons[size_t(slot)][0]) << "the keys are on " << nameOf(holder()).toStdString();
            if (slot < tax)
                press(Qt::Key_Tab);
        }
        press(Qt::Key_Right);
        EXPECT_EQ(holder(), dialog->RoundingButtons[tax][1]);
        EXPECT_TRUE(dialog->RoundingButtons[tax][1]->Checked());
        EXPECT_FALSE(dialog->RoundingButtons[tax][0]->Checked());
        keepShot(dialog->Widget()->grab().toImage(), u"options-tax-rounding-by-keys"_qs);
        press(Qt::Key_Return);
        EXPECT_EQ(dialog->ModalResult(), mrOk);
    });
    ASSERT_TRUE(shown);
    LGRegIni ini;
    EXPECT_EQ(ini.ReadInteger(u"SETTING"_qs, u"RATETYP04"_qs, -1), 0);
    for (const char* key : {"RATETYP01", "RATETYP02", "RATETYP03", "RATETYP05"})
        EXPECT_EQ(ini.ReadInteger(u"SETTING"_qs, QString::fromLatin1(key), -1), 1) << key;
    EXPECT_EQ(OptionSettings.RateType[3], 0);
}

// オプション, opened by Alt+S and O, and フォントの設定, opened from a field's popup by the Menu key,
// mark the control with the keys from the moment they open: it is drawn otherwise while it has
// them than once a Tab took them on. In フォントの設定, OK with the keys looks otherwise than OK
// without, though it is the default button either way.
TEST(Keyboard, DialogsMarkTheControlWithTheKeysFromTheStart)
{
    apptest::EditWindow w;
    bool shown = false;
    apptest::whileModal<TSettingForm>([&] { menuKeys(w, 3, Qt::Key_S, Qt::Key_O); }, [&](TSettingForm* dialog) {
        shown = true;
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->Widget(), apptest::Patience));
        ASSERT_EQ(holder(), dialog->RemainCBox);
        const QImage withKeys = dialog->RemainCBox->Widget()->grab().toImage();
        keepShot(dialog->Widget()->grab().toImage(), u"options-at-open"_qs);
        press(Qt::Key_Tab);
        ASSERT_EQ(holder(), dialog->BackupFileCBox);
        keepShot(dialog->Widget()->grab().toImage(), u"options-after-tab"_qs);
        EXPECT_NE(withKeys, dialog->RemainCBox->Widget()->grab().toImage()) << "the box with the keys shows no mark";
        press(Qt::Key_Escape);
    });
    ASSERT_TRUE(shown);

    shown = false;
    testsupport::whenModalShows<QDialog>([&](QDialog* dialog) {
        shown = true;
        const auto done = qScopeGuard([&] { dialog->reject(); });
        // The window system makes the new dialog the active window (the offscreen platform does not).
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, apptest::Patience));
        QComboBox* faces = dialog->findChildren<QComboBox*>().value(0);
        QPushButton* ok = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == u"OK"_qs)
                ok = b;
        ASSERT_TRUE(faces && ok);
        ASSERT_TRUE(QTest::qWaitFor([&] { return faces->hasFocus(); }, apptest::Patience)) << "the first control has not the keys";
        keepShot(dialog->grab().toImage(), u"font-at-open"_qs);
        const QImage facesWithKeys = faces->grab().toImage();
        const QImage okWithout = ok->grab().toImage();
        EXPECT_TRUE(ok->isDefault());
        for (int tabs = 0; tabs < 10 && !ok->hasFocus(); ++tabs)
            press(Qt::Key_Tab);
        ASSERT_TRUE(ok->hasFocus());
        keepShot(dialog->grab().toImage(), u"font-ok-with-the-keys"_qs);
        EXPECT_TRUE(ok->isDefault());
        EXPECT_NE(ok->grab().toImage(), okWithout) << "OK with the keys looks as OK without";
        EXPECT_NE(faces->grab().toImage(), facesWithKeys) << "the face box with the keys shows no mark";
    });
    // The window system gives the keys back to the main window (the offscreen platform does not).
    w.form->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form->Widget(), apptest::Patience));
    w.field("NameEdit")->SetFocus();
    w.choose = u"ModifyFontMenu"_qs;
    press(Qt::Key_Menu);
    EXPECT_TRUE(shown);
}
