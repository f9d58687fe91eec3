// A read-only line edit against input-method text, and the walk through the tab
// order that keys such as Return and Up use to move between fields.
#include "GuiTestSupport.h"

#include "platform/gui/ExtCtrls.h"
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
