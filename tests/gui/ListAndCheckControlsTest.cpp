// List boxes, combo boxes, check boxes, radio buttons (their groups by the keys too) and a list
// view with check boxes driven as a user would, and a form description that holds them with a
// tool bar and a menu.
#include "GuiTestSupport.h"

#include "platform/gui/CheckControls.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/ToolBar.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The point is in viewport coordinates, so clicks built on it go to the list's viewport() and not
// to the widget itself, whose frame would shift them.
QPoint rowCentre(TListBox* box, int row)
{
    auto* list = static_cast<QListWidget*>(box->Widget());
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

TEST(ListBox, ClicksAndKeysRaiseOnClickOnceAndTheProgramDoesNot)
{
    ShownForm f;
    auto* box = new TListBox(&f.form);
    box->SetParent(&f.form);
    box->SetBounds(10, 10, 150, 120);
    // The page number itself is stored in the object pointer and is cast back in OnClick, never
    // dereferenced. Rows 0, 1 and 2 thus carry 2, 5 and 9, which tells a row's data from its
    // index.
    for (int page : {2, 5, 9})
        box->Items()->AddObject(QStringLiteral("ページ %1").arg(page), reinterpret_cast<TObject*>(intptr_t(page)));
    std::vector<intptr_t> pages;
    box->OnClick = [&](TObject*) {
        // With no row selected the index is -1, which must not reach GetObject; the handler logs
        // -1 instead, so an unwanted click would still show in the list.
        const int i = box->ItemIndex();
        pages.push_back(i < 0 ? -1 : reinterpret_cast<intptr_t>(box->Items()->GetObject(i)));
    };
    EXPECT_EQ(box->ItemIndex(), -1);
    QWidget* viewport = static_cast<QListWidget*>(box->Widget())->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(box, 1));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(box, 1));  // the selected row again
    QTest::keyClick(box->Widget(), Qt::Key_Down);
    box->SetItemIndex(0);
    // The click on row 1 gives 5, the second click on it 5 again, and Down moves to row 2 and
    // gives 9. SetItemIndex(0) moves the selection but adds no entry.
    EXPECT_EQ(pages, (std::vector<intptr_t>{5, 5, 9}));
    EXPECT_EQ(box->ItemIndex(), 0);
    box->Clear();
    EXPECT_EQ(box->Count(), 0);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_THROW(box->Items()->Get(0), EListError);
    // The disabled list needs a row for rowCentre to aim at, so that only the disabled state can
    // keep the click from counting. The final size of 3 also shows that Clear raised no OnClick.
    box->Items()->Add(u"No matching text"_qs);
    box->SetEnabled(false);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(box, 0));
    EXPECT_EQ(pages.size(), 3u) << "a disabled list takes no clicks";
}

TEST(ComboBox, StylesTextAndChangesByTheUser)
{
    ShownForm f;
    auto* combo = new TComboBox(&f.form);
    combo->SetParent(&f.form);
    combo->Items()->Add(u"A4"_qs);
    combo->Items()->Add(u"B5"_qs);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(combo->ItemIndex(), -1) << "filling chooses nothing";
    EXPECT_EQ(combo->Text(), u""_qs);
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), u"B5"_qs);
    combo->SetText(u"A3"_qs);
    EXPECT_EQ(combo->ItemIndex(), -1) << "a typed text that is no row";
    combo->SetFocus();
    QTest::keyClicks(combo->Widget(), u"x"_qs);
    // One typed character makes one change. The count of 1 also proves that filling the list,
    // SetItemIndex and SetText raised none before it.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo->Text(), u"A3x"_qs);

    combo->SetStyle(csDropDownList);
    // In this style SetText works as a choice among the rows: "A4" selects row 0, while "Letter"
    // matches no row and leaves -1.
    combo->SetText(u"A4"_qs);
    EXPECT_EQ(combo->ItemIndex(), 0);
    combo->SetText(u"Letter"_qs);
    EXPECT_EQ(combo->ItemIndex(), -1);
    auto* qbox = static_cast<QComboBox*>(combo->Widget());
    // Qt sends activated for a pick by the user and not for a change by the program, so emitting
    // it stands for a choice in the opened list without having to open one.
    Q_EMIT qbox->activated(1);  // the user picks from the list
    EXPECT_EQ(changes, 2);
    combo->SetItemIndex(0);
    combo->Items()->Add(u"A5"_qs);
    EXPECT_EQ(changes, 2) << "program changes raise nothing";
    EXPECT_EQ(combo->Text(), u"A4"_qs);
}

TEST(CheckAndRadio, CheckedFollowsClicksAndRadioButtonsExcludeTheirSiblings)
{
    ShownForm f;
    auto* check = new TCheckBox(&f.form);
    check->SetParent(&f.form);
    check->SetCaption(u"Match case"_qs);
    std::vector<std::string> log;
    // The entry is chosen from Checked() inside the handler, so the new state has to be in place
    // before OnClick runs.
    check->OnClick = [&](TObject*) { log.push_back(check->Checked() ? "check on" : "check off"); };
    QTest::mouseClick(check->Widget(), Qt::LeftButton, {}, QPoint(6, check->Height() / 2));
    EXPECT_TRUE(check->Checked());
    // Unlike a list's SetItemIndex, a change of Checked by the program does raise OnClick. The
    // second call changes nothing and must stay silent, so the log holds "check off" once.
    check->SetChecked(false);
    check->SetChecked(false);

    // The form owns every button, but the parent passed here decides which group it belongs to.
    // The handler captures r by value because the local pointer is gone by the time a click
    // arrives.
    auto radio = [&](const char* name, TWinControl* parent, int top) {
        auto* r = new TRadioButton(&f.form);
        r->SetName(name);
        r->SetParent(parent);
        r->SetTop(top);
        r->OnClick = [&log, r](TObject*) { log.push_back(r->Name().toStdString()); };
        return r;
    };
    TRadioButton* a = radio("a", &f.form, 40);
    TRadioButton* b = radio("b", &f.form, 60);
    auto* panel = new TCustomControl(&f.form);
    panel->SetParent(&f.form);
    panel->SetBounds(150, 0, 100, 100);
    TRadioButton* elsewhere = radio("elsewhere", panel, 0);
    // Checking this one first, in the panel, shows that neither a nor b, whose parent is the form,
    // unchecks it later.
    elsewhere->SetChecked(true);
    a->SetChecked(true);
    QTest::mouseClick(b->Widget(), Qt::LeftButton, {}, QPoint(6, b->Height() / 2));
    QTest::mouseClick(b->Widget(), Qt::LeftButton, {}, QPoint(6, b->Height() / 2));
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked()) << "a click on the checked button leaves it checked";
    EXPECT_TRUE(elsewhere->Checked()) << "another parent, another group";
    // Only becoming checked is logged: a is unchecked when b is clicked and adds nothing, and
    // neither does the second click on b.
    EXPECT_EQ(log, (std::vector<std::string>{"check on", "check off", "elsewhere", "a", "b"}));
}

// A group of radio buttons is one Tab stop, entered at its checked button (at its first while
// none is checked, which Tab leaves unchecked and Space checks); the arrows move the check and
// the keys within the group, round at the ends and past a disabled button.
TEST(CheckAndRadio, AGroupIsOneTabStopAndTheArrowsChooseInIt)
{
    ShownForm f(400, 200);
    std::vector<std::string> clicks;
    // The parent is set before the tab order because the order counts among the children of one
    // parent: decimals is 0 and the buttons 1 to 3 inside the box, while the box is 0 and after is
    // 1 on the form.
    const auto place = [&](TWinControl* c, TWinControl* parent, const char* name, int left, int top, int tabOrder) {
        c->SetName(name);
        c->SetParent(parent);
        c->SetBounds(left, top, 70, 21);
        c->SetTabOrder(tabOrder);
        return c;
    };
    // As the options dialog lays its groups out: a box with an edit and three buttons.
    auto* box = new TGroupBox(&f.form);
    // The common size of 70 by 21 is too small for a box with children, so it is replaced at once.
    place(box, &f.form, "box", 10, 10, 0)->SetBounds(10, 10, 380, 70);
    TWinControl* decimals = place(new TEdit(&f.form), box, "decimals", 10, 15, 0);
    std::vector<TRadioButton*> radios;
    for (const char* name : {"a", "b", "c"}) {
        // The position and the tab order come from the number of buttons made so far: lefts 10, 90
        // and 170, tab orders 1, 2 and 3. The button must therefore be appended only after it is
        // placed.
        auto* r = static_cast<TRadioButton*>(place(new TRadioButton(&f.form), box, name, 10 + 80 * int(radios.size()), 40, int(radios.size()) + 1));
        r->OnClick = [&clicks, r](TObject*) { clicks.push_back(r->Name().toStdString()); };
        radios.push_back(r);
    }
    TRadioButton *a = radios[0], *b = radios[1], *c = radios[2];
    TWinControl* after = place(new TEdit(&f.form), &f.form, "after", 10, 100, 1);
    // The key goes to the window and not to a chosen control, so the focus decides who gets it, as
    // with a real keyboard. The result is the control that is active after the key was handled.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(f.form.Widget()->windowHandle(), key, m);
        return f.form.ActiveControl();
    };
    // Looks at all three buttons, so a second checked one is caught as well; nullptr means that
    // none may be checked.
    const auto checkedOnly = [&](const TRadioButton* which) {
        for (const TRadioButton* r : radios)
            EXPECT_EQ(r->Checked(), r == which) << r->Name().toStdString();
    };

    decimals->SetFocus();
    EXPECT_EQ(press(Qt::Key_Tab), a) << "none checked: the first";
    checkedOnly(nullptr);
    // One Tab leaves the whole group: b and c are passed over although their tab orders 2 and 3
    // lie between a and the next edit.
    EXPECT_EQ(press(Qt::Key_Tab), after);
    EXPECT_EQ(press(Qt::Key_Tab, Qt::ShiftModifier), a);
    EXPECT_EQ(press(Qt::Key_Space), a);
    checkedOnly(a);

    // Starting at a, Right goes to b and then c, Down goes round the end to a, Up goes round the
    // start to c, and Left goes back to b. Each step moves the focus and the check together.
    const struct {
        Qt::Key key;
        TRadioButton* to;
    } arrows[] = {{Qt::Key_Right, b}, {Qt::Key_Right, c}, {Qt::Key_Down, a}, {Qt::Key_Up, c}, {Qt::Key_Left, b}};
    for (const auto& step : arrows) {
        EXPECT_EQ(press(step.key), step.to);
        checkedOnly(step.to);
    }
    EXPECT_EQ(press(Qt::Key_Tab), after);
    EXPECT_EQ(press(Qt::Key_Tab, Qt::ShiftModifier), b) << "back in at the checked one";
    EXPECT_EQ(press(Qt::Key_Tab, Qt::ShiftModifier), decimals);
    EXPECT_EQ(press(Qt::Key_Tab), b);
    // From b, Right would reach c; as c is disabled, the move passes it and goes round to a.
    c->SetEnabled(false);
    EXPECT_EQ(press(Qt::Key_Right), a);
    checkedOnly(a);
    // Space gives the first a, the five arrows b, c, a, c, b, and the step past the disabled
    // button the last a. Moving in and out by Tab adds nothing.
    EXPECT_EQ(clicks, (std::vector<std::string>{"a", "b", "c", "a", "c", "b", "a"}));
}

TEST(FormDescription, ReadsToolBarsMenusListsAndChecks)
{
    TForm form(nullptr);
    ReadFormText(&form, uR"(object Preview: TForm
  ShowHint = True
  object Images: TImageList
    Width = 32
    Height = 32
  end
  object ToolBar1: TToolBar
    ButtonWidth = 32
    ButtonHeight = 32
    Images = Images
    Flat = True
    object ZoomFit: TToolButton
      Left = 0
      Hint = 'fit'
      ImageIndex = 0
      Style = tbsCheck
      Grouped = True
      Down = True
    end
    object Spacer1: TToolButton
      Left = 32
      Width = 8
      Style = tbsSeparator
    end
    object ExitButton: TToolButton
      Caption = #38281#12376#12427
    end
  end
  object Zoommenu: TPopupMenu
    object N50: TMenuItem
      Caption = '50%'
    end
    object N60: TMenuItem
      Caption = '60%'
      Checked = True
    end
  end
  object SearchResultBox: TListBox
    Enabled = False
    Items.Strings = (
      'one'
      'two')
  end
  object Kind: TComboBox
    Style = csDropDownList
    Items.Strings = (
      'A4'
      'B5')
    ItemIndex = 1
  end
  object CheckBox1: TCheckBox
    Caption = 'Match case'
    Checked = True
  end
  object SpeedButton1: TSpeedButton
    Flat = True
    Caption = 'Search'
  end
end
)"_qs,
                 u"preview.form"_qs);
    auto* bar = dynamic_cast<TToolBar*>(form.FindComponent(u"ToolBar1"_qs));
    ASSERT_NE(bar, nullptr);
    // The value on the right of "Images = Images" is the name of a component, and it has to end up
    // as a pointer to that very object.
    EXPECT_EQ(bar->Images(), form.FindComponent(u"Images"_qs));
    // The separator counts as a button, so the indexes below follow the order of the description.
    ASSERT_EQ(bar->ButtonCount(), 3);
    EXPECT_TRUE(bar->Buttons(0)->Down());
    EXPECT_EQ(bar->Buttons(1)->Width(), 8);
    // The description gives this button no Left. It follows the separator, which starts at 32,
    // after one button of ButtonWidth 32, and is 8 wide: 32 + 8 = 40.
    EXPECT_EQ(bar->Buttons(2)->Left(), 40);
    // The caption is written as decimal character codes, one # for each character, which the
    // reader joins into one string.
    EXPECT_EQ(bar->Buttons(2)->Caption(), u"閉じる"_qs);
    EXPECT_TRUE(bar->Buttons(0)->ShowHint()) << "hints follow the form's ShowHint";
    auto* menu = dynamic_cast<TPopupMenu*>(form.FindComponent(u"Zoommenu"_qs));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Items()->Count(), 2);
    EXPECT_EQ(menu->Items()->Items(0)->Name(), u"N50"_qs);
    EXPECT_TRUE(menu->Items()->Items(1)->Checked());
    auto* list = dynamic_cast<TListBox*>(form.FindComponent(u"SearchResultBox"_qs));
    ASSERT_NE(list, nullptr);
    // Text() ends each row with a carriage return and line feed, the last one too.
    EXPECT_EQ(list->Items()->Text(), u"one\r\ntwo\r\n"_qs);
    auto* combo = dynamic_cast<TComboBox*>(form.FindComponent(u"Kind"_qs));
    EXPECT_EQ(combo->Text(), u"B5"_qs);
    EXPECT_TRUE(dynamic_cast<TCheckBox*>(form.FindComponent(u"CheckBox1"_qs))->Checked());
    // "Nothing" names no component, so the reference cannot be resolved and the read must throw
    // instead of leaving Images unset.
    EXPECT_THROW(ReadFormText(&form, u"object F: TForm\n object T: TToolBar\n Images = Nothing\n end\nend\n"_qs, u"bad.form"_qs), EFormError);
}

TEST(ListBox, FocusSelectsNoRowAndDeletingTheSelectedRowLeavesNoneSelected)
{
    ShownForm f;
    auto* box = new TListBox(&f.form);
    box->SetParent(&f.form);
    box->SetBounds(10, 10, 150, 120);
    for (const char* text : {"a", "b", "c"})
        box->Items()->Add(QString::fromLatin1(text));
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->SetFocus();
    EXPECT_EQ(box->ItemIndex(), -1) << "the focus alone picks no row";
    QWidget* viewport = static_cast<QListWidget*>(box->Widget())->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(box, 1));
    EXPECT_EQ(box->ItemIndex(), 1);
    // Qt's own list moves its current row to a neighbour when the current one is removed. The
    // control has to end with no selection instead, and without an OnClick: the count stays at the
    // one real click.
    box->Items()->Delete(1);
    EXPECT_EQ(box->ItemIndex(), -1) << "no neighbour takes the selection";
    EXPECT_EQ(clicks, 1);
    // The rows are now a and c, so Delete(1) removes c, which is not the selected row.
    box->SetItemIndex(0);
    box->Items()->Delete(1);
    EXPECT_EQ(box->ItemIndex(), 0) << "deleting another row keeps the selection";
}

// Space ticks or unticks the box of the row with the cursor, once a press, wherever in the row
// the mouse put the cursor; Down moves the cursor and the row's mark across the list.
TEST(ListView, SpaceTicksTheRowWithTheCursorWhereverInTheRowItStands)
{
    ShownForm f(400, 200);
    auto* list = new TListView(&f.form);
    list->SetParent(&f.form);
    list->SetBounds(10, 10, 380, 150);
    list->SetCheckboxes(true);
    list->SetRowSelect(true);
    list->AddColumn(QStringLiteral("表示"), 40);
    list->AddColumn(QStringLiteral("タイプ"), 100);
    list->AddColumn(QStringLiteral("名称"), 200);
    // The caption is left empty, so column 0 holds just the box; the two sub-items fill columns 1
    // and 2.
    for (int i = 0; i < 3; ++i) {
        TListItem* row = list->Add();
        row->SubItems()->Add(QStringLiteral("ラベル"));
        row->SubItems()->Add(QStringLiteral("部品%1").arg(i));
        row->SetChecked(true);
    }
    QTreeWidget* tree = list->Tree();
    const QRect second = tree->visualItemRect(tree->topLevelItem(1));
    // The click lands 10 pixels into column 2, far from the box in column 0, at the middle of row
    // 1. Qt's cursor then stands in a cell without a box, the case in which Space must still find
    // the row's box.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(tree->header()->sectionViewportPosition(2) + 10, second.center().y()));
    ASSERT_EQ(list->Selected(), list->Item(1));
    const auto ticks = [&] { return QList<bool>{list->Item(0)->Checked(), list->Item(1)->Checked(), list->Item(2)->Checked()}; };
    QTest::keyClick(tree, Qt::Key_Space);
    // One press has to change the tick exactly once. Were it handled twice, by the tree and by the
    // list, the tick would be back at true here.
    EXPECT_EQ(ticks(), (QList<bool>{true, false, true}));
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true}));
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(list->Selected(), list->Item(2));
    // isRowSelected is true only if every column of the row is selected, so a mark on the cursor's
    // cell alone would fail.
    EXPECT_TRUE(tree->selectionModel()->isRowSelected(2, QModelIndex())) << "the whole row is marked";
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(ticks(), (QList<bool>{true, true, false}));
}
