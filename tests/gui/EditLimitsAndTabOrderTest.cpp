// A read-only line edit against input-method text, and the walk through the tab order that Tab
// and keys such as Return and Up use to move between fields.
#include "GuiTestSupport.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Grids.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/StdCtrls.h"


#include <QInputMethodEvent>
#include <gtest/gtest.h>

namespace {

struct LimitedEditForm : ShownForm {
    TEdit* edit;
    LimitedEditForm() : edit(new TEdit(&form))
    {
        edit->SetParent(&form);
        edit->SetBounds(10, 10, 150, 21);
        edit->SetFocus();
    }
    void commit(const QString& text)
    {
        QInputMethodEvent e;
        e.setCommitString(text);
        QCoreApplication::sendEvent(edit->Widget(), &e);
    }
};

} // namespace

TEST(EditLimits, ReadOnlyRefusesTypingAndInputMethodText)
{
    LimitedEditForm f;
    f.edit->SetText("7");
    f.edit->SetReadOnly(true);
    QTest::keyClicks(f.edit->Widget(), "8");
    f.commit(QStringLiteral("９"));
    EXPECT_EQ(f.edit->Text(), u"7");
    EXPECT_FALSE(f.edit->Widget()->testAttribute(Qt::WA_InputMethodEnabled));
    f.edit->SetReadOnly(false);
    EXPECT_TRUE(f.edit->Widget()->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST(TabOrder, SelectNextWalksTheWholeTreeInTabOrderAndWraps)
{
    ShownForm f(400, 200);
    // A panel holding two edits sits between two edits of the form; the tab orders differ
    // from the creation order, and a hidden edit and one that is no tab stop are passed by.
    auto make = [&](TWinControl* parent, const char* name, int tabOrder) {
        auto* e = new TEdit(&f.form);
        e->SetName(name);
        e->SetParent(parent);
        e->SetBounds(10, 10 + 25 * tabOrder, 80, 21);
        e->SetTabOrder(tabOrder);
        return e;
    };
    auto* panel = new TPanel(&f.form);
    panel->SetParent(&f.form);
    panel->SetBounds(150, 0, 200, 150);
    TEdit* last = make(&f.form, "Last", 2);
    TEdit* first = make(&f.form, "First", 0);
    panel->SetTabOrder(1);
    TEdit* inner2 = make(panel, "Inner2", 1);
    TEdit* inner1 = make(panel, "Inner1", 0);
    TEdit* hidden = make(panel, "Hidden", 2);
    hidden->SetVisible(false);
    TEdit* noStop = make(panel, "NoStop", 3);
    noStop->SetTabStop(false);

    std::vector<TWinControl*> list;
    f.form.GetTabOrderList(list);
    EXPECT_EQ(list, (std::vector<TWinControl*>{first, panel, inner1, inner2, hidden, noStop, last}));

    first->SetFocus();
    std::vector<TWinControl*> seen;
    for (int i = 0; i < 4; ++i) {
        f.form.SelectNext(f.form.ActiveControl(), true, true);
        seen.push_back(f.form.ActiveControl());
    }
    // The panel is no tab stop; after the last edit the walk starts again at the first.
    EXPECT_EQ(seen, (std::vector<TWinControl*>{inner1, inner2, last, first}));
    f.form.SelectNext(first, false, true);
    EXPECT_EQ(f.form.ActiveControl(), last);
    // Without the tab-stop check only direct children count.
    EXPECT_EQ(f.form.FindNextControl(first, true, false, true), panel);
    // A control outside the list starts at the near end.
    EXPECT_EQ(f.form.FindNextControl(nullptr, true, true, false), first);
    EXPECT_EQ(f.form.FindNextControl(nullptr, false, true, false), last);
}

// Tab and Shift+Tab typed into the window walk the form's tab order, whatever the widgets' own
// focus chain holds: from a drop-down list whose text can be typed too, and not into a control
// that is no tab stop; a grid that keeps Tab moves between its cells instead.
TEST(TabOrder, TabKeysWalkTheFormsTabOrder)
{
    ShownForm f(400, 200);
    auto place = [&](TWinControl* c, const char* name, int top, int tabOrder) {
        c->SetName(name);
        c->SetParent(&f.form);
        c->SetBounds(10, top, 120, 21);
        c->SetTabOrder(tabOrder);
        return c;
    };
    // Made in another order than the tab order, so the widgets' chain differs from it.
    TWinControl* third = place(new TEdit(&f.form), "Third", 70, 3);
    TWinControl* noStop = place(new TButton(&f.form), "NoStop", 100, 2);
    noStop->SetTabStop(false);
    TWinControl* second = place(new TComboBox(&f.form), "Second", 40, 1);
    TWinControl* first = place(new TEdit(&f.form), "First", 10, 0);
    auto* grid = new TStringGrid(&f.form);
    place(grid, "Grid", 130, 4)->SetBounds(150, 10, 200, 100);
    grid->SetOptions(grid->Options() << goTabs);
    const auto key = [&](Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(f.form.Widget()->windowHandle(), Qt::Key_Tab, m);
        return f.form.ActiveControl();
    };
    static_cast<TEdit*>(third)->SetText(QStringLiteral("abc"));
    first->SetFocus();
    EXPECT_EQ(key(), second);
    EXPECT_EQ(key(), third);
    EXPECT_EQ(static_cast<TEdit*>(third)->SelLength(), 3) << "an edit reached by Tab has its text selected";
    EXPECT_EQ(key(), grid);
    const int col = grid->Col();
    EXPECT_EQ(key(), grid) << "the grid keeps Tab";
    EXPECT_EQ(grid->Col(), col + 1);
    third->SetFocus();
    EXPECT_EQ(key(Qt::ShiftModifier), second);
    EXPECT_EQ(key(Qt::ShiftModifier), first);
    EXPECT_EQ(key(Qt::ShiftModifier), grid) << "the walk goes round";
}

TEST(TabOrder, DuringExitTheActiveControlIsTheOneTakingTheFocus)
{
    ShownForm f;
    auto* a = new TEdit(&f.form);
    a->SetParent(&f.form);
    auto* b = new TEdit(&f.form);
    b->SetParent(&f.form);
    b->SetTop(40);
    TWinControl* taking = nullptr;
    a->OnExit = [&](TObject*) { taking = f.form.ActiveControl(); };
    a->SetFocus();
    b->SetFocus();
    EXPECT_EQ(taking, b);
}
