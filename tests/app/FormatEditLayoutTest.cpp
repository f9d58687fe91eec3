// Format-edit mode switches and the layout commands on the selected objects.
#include "FormatEditSupport.h"

#include "app/PageRecords.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ToolBar.h"

#include <gtest/gtest.h>

using apptest::EditWindow;

// Drives the main window's format-edit mode on a real EditWindow and checks two sides after a
// step: the controls on the page, in pixels, and the records in Document, in millimetres. Objects
// are selected first, then a command runs through a menu handler, the popup or a direct call. The
// layout commands change only the controls, while stacking and copying to the other kinds also
// reach the records. Document is shared state, so its Modified flag is cleared just before a
// command whose effect on it is checked.
TEST(FormatEditLayout, AlignAndSizeCommandsAsATable)
{
    EditWindow w;
    w.formatMode(true);
    TControl* a = w.object("TitleLabel");
    TControl* b = w.object("SubTotalLabel");
    TControl* c = w.object("NoteLabel");
    struct Case {
        const char* name;
        void (TMainForm::*command)(TObject*);
        int count;  // objects selected: a; a, b; a, b, c
        // Expected boxes of a, b and c (left, top, width, height).
        std::array<std::array<int, 4>, 3> boxes;
    };
    // a (10, 20, 30, 40), b (50, 70, 60, 10), c (200, 5, 15, 90)
    const Case cases[] = {
        {"right", &TMainForm::AliginRightMenuClick, 2, {{{80, 20, 30, 40}, {50, 70, 60, 10}, {200, 5, 15, 90}}}},
        {"right3", &TMainForm::AliginRightMenuClick, 3, {{{185, 20, 30, 40}, {155, 70, 60, 10}, {200, 5, 15, 90}}}},
        {"left", &TMainForm::AliginLeftMenuClick, 3, {{{10, 20, 30, 40}, {10, 70, 60, 10}, {10, 5, 15, 90}}}},
        {"top", &TMainForm::AliginTopMenuClick, 2, {{{10, 20, 30, 40}, {50, 20, 60, 10}, {200, 5, 15, 90}}}},
        {"bottom", &TMainForm::AliginBottomMenuClick, 3, {{{10, 55, 30, 40}, {50, 85, 60, 10}, {200, 5, 15, 90}}}},
        {"minwidth", &TMainForm::MinWidthMenuClick, 3, {{{10, 20, 15, 40}, {50, 70, 15, 10}, {200, 5, 15, 90}}}},
        {"maxwidth", &TMainForm::MaxWidthMenuClick, 2, {{{10, 20, 60, 40}, {50, 70, 60, 10}, {200, 5, 15, 90}}}},
        {"minheight", &TMainForm::MinHeightMenuClick, 2, {{{10, 20, 30, 10}, {50, 70, 60, 10}, {200, 5, 15, 90}}}},
        {"maxheight", &TMainForm::MaxHeightMenuClick, 3, {{{10, 20, 30, 90}, {50, 70, 60, 90}, {200, 5, 15, 90}}}},
        {"one object", &TMainForm::MinWidthMenuClick, 1, {{{10, 20, 30, 40}, {50, 70, 60, 10}, {200, 5, 15, 90}}}},
        {"none", &TMainForm::AliginLeftMenuClick, 0, {{{10, 20, 30, 40}, {50, 70, 60, 10}, {200, 5, 15, 90}}}},
    };
    // Same order as the boxes in the table, so one index serves both, and a count of 2 selects a
    // and b.
    TControl* objects[] = {a, b, c};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The selection of the previous case has to go before the boxes are reset, otherwise count
        // would no longer say how many objects the command acts on.
        w.form->DeselectAll(true);
        a->SetBounds(10, 20, 30, 40);
        b->SetBounds(50, 70, 60, 10);
        c->SetBounds(200, 5, 15, 90);
        // Selecting comes after SetBounds, so the frames start around the boxes of this case. A
        // count of 0 or 1 leaves nothing to align with, and the boxes must stay as they were.
        for (int i = 0; i < k.count; ++i)
            w.form->SelectControl(objects[i], true);
        // Cleared after the set-up, so that the check below sees only what the command did.
        Document.Modified = false;
        (w.form.get()->*k.command)(nullptr);
        for (int i = 0; i < 3; ++i) {
            const auto& e = k.boxes[size_t(i)];
            // The table holds sizes but Rect takes edges. In "right3" the furthest right edge is
            // c's, 200 + 15 = 215, so a goes to 215 - 30 = 185 and b to 215 - 60 = 155.
            EXPECT_EQ(objects[i]->BoundsRect(), Rect(e[0], e[1], e[0] + e[2], e[1] + e[3])) << i;
        }
        EXPECT_FALSE(Document.Modified);
        // Frames fitted around their objects again.
        for (nsResizeCtrl* frame : w.form->SelectedFrames)
            EXPECT_EQ(frame->Left(), frame->Control()->Left() - 7);
    }
}

TEST(FormatEditLayout, FrontAndBackChangeStackingAndOrderNumbers)
{
    EditWindow w;
    w.formatMode(true);
    TControl* a = w.object("TitleLabel");
    TWinControl* page = w.form->MainPanel;
    // Position in the page's control list, where a lower index lies further back; -1 when the
    // control is not on the page.
    auto indexOf = [page](TControl* c) {
        for (int i = 0; i < page->ControlCount(); ++i)
            if (page->Controls(i) == c)
                return i;
        return -1;
    };
    w.form->SelectControl(a, true);
    Document.Modified = false;
    w.form->BringToFrontMenuClick(nullptr);
    EXPECT_TRUE(Document.Modified);
    const std::int32_t top = apptest::record("TitleLabel")->ZOrder;
    for (typDocCompo* r : Document.Compos) {
        // Document.Compos also holds records of other kinds and papers, which have their own
        // stacking, so only those of the current page are compared.
        if (r->KindIndex == Document.KindIndex && r->PaperIndex == Document.PaperIndex && r->Name != QStringLiteral("TitleLabel")) {
            EXPECT_LT(r->ZOrder, top) << r->Name.toStdString();
        }
    }
    w.form->SendToBackMenuClick(nullptr);
    // Order numbers on the page start at 1, so the rearmost object holds 1.
    EXPECT_EQ(apptest::record("TitleLabel")->ZOrder, 1);
    EXPECT_LT(indexOf(a), indexOf(w.object("SubTotalLabel")));
}

TEST(FormatEditLayout, TheModeSwitchesStoreTypedTextsAndTickTheMenu)
{
    EditWindow w;
    // By the button: typed texts into the document, toolbar and column sizing on.
    w.typeField("NameEdit", QStringLiteral("Acme"));
    w.formatMode(true);
    EXPECT_TRUE(w.form->EditToolBar->Visible());
    EXPECT_TRUE(w.grid()->Options().Contains(goColSizing));
    EXPECT_EQ(Document.CurrentData().CustomerName, QStringLiteral("Acme"));
    // The tick is brought up to date by the Edit menu's handler, so it has to run before Checked
    // is read.
    w.form->EditMenuClick(nullptr);
    EXPECT_TRUE(w.form->ResizeModeMenu->Checked());
    // By the menu item: the same, typed texts kept too.
    w.clickObject("TitleLabel");
    // The same handler switches both ways: this call leaves the mode with an object still
    // selected, the next one enters it again.
    w.form->ResizeModeMenuClick(nullptr);
    EXPECT_FALSE(w.form->ResizeEnableBtn->Down());
    EXPECT_FALSE(w.form->EditToolBar->Visible());
    EXPECT_FALSE(w.grid()->Options().Contains(goColSizing));
    EXPECT_TRUE(w.selected().isEmpty());
    w.typeField("NameEdit", QStringLiteral("Beta"));
    w.form->ResizeModeMenuClick(nullptr);
    EXPECT_TRUE(w.form->ResizeEnableBtn->Down());
    EXPECT_EQ(Document.CurrentData().CustomerName, QStringLiteral("Beta"));
    EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("Beta"));
    w.form->EditMenuClick(nullptr);
    EXPECT_TRUE(w.form->ResizeModeMenu->Checked());
}

TEST(FormatEditLayout, PositionsCopyToTheOtherKindsWithTheGridsCells)
{
    EditWindow w;
    // Records of the other two kinds: switch through them once so each has its page.
    w.click(w.form->DeliveredBtn);
    w.click(w.form->EstimateBtn);
    // Ends on the bill, whose positions are then the source of the copy.
    w.click(w.form->BillBtn);
    // A name occurs once per kind and paper, so all three are needed to find a record; null when
    // there is none.
    auto recordOf = [](const QString& name, int kind) -> typDocCompo* {
        for (typDocCompo* r : Document.Compos)
            if (r->Name == name && r->KindIndex == kind && r->PaperIndex == Document.PaperIndex)
                return r;
        return nullptr;
    };
    // The estimate has an extra grid row record; the slip lacks the note label.
    auto addRecord = [](const QString& name, int kind, int type, Extended left) {
        auto* r = new typDocCompo;
        r->PaperIndex = Document.PaperIndex;
        r->KindIndex = kind;
        r->Name = name;
        r->ObjectType = type;
        r->Left = left;
        Document.Compos.Add(r);
        return r;
    };
    // This cell exists only in kind 2, so the copy has no source for it and its 123 must survive.
    typDocCompo* extra = addRecord(GridColumnName(30, 1), 2, otCell, 123);
    typDocCompo* lonely = addRecord(QStringLiteral("OnlyHere"), 0, otLabel, 77);

    w.formatMode(true);
    XnsGrid* g = w.grid();
    TControl* a = w.object("TitleLabel");
    w.clickObject("TitleLabel");
    w.clickAt(w.inside(g), Qt::LeftButton, Qt::ShiftModifier);
    // Moves both selected objects away from their stored places, so that matching values in the
    // other kinds can only come from the copy.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(w.form->Widget(), Qt::Key_Right);
    // Opened on the frame of a selected object: every selected object, as on the screen.
    w.choose = QStringLiteral("LabelAnotherSamePositionMenu");
    w.clickAt(w.inside(a), Qt::RightButton);
    ASSERT_FALSE(w.popups.empty());
    EXPECT_EQ(w.selected().size(), 2);
    EXPECT_TRUE(Document.Modified);
    // Read from the control after the nudge, since records are in millimetres and the page in
    // pixels.
    const Extended left = w.form->PixelToMmX(a->Left());
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        EXPECT_DOUBLE_EQ(double(recordOf(QStringLiteral("TitleLabel"), kind)->Left), double(left));
        EXPECT_DOUBLE_EQ(double(recordOf(QStringLiteral("Grid"), kind)->Left), double(w.form->PixelToMmX(g->Left())));
        // Cells are compared record with record, kind 0 being the source.
        EXPECT_DOUBLE_EQ(double(recordOf(GridColumnName(0, 2), kind)->Left), double(recordOf(GridColumnName(0, 2), 0)->Left));
    }
    EXPECT_EQ(double(extra->Left), 123.0);
    // An object of one kind only: nothing changes.
    const std::size_t count = std::size_t(Document.Compos.GetCount());
    w.form->CopyPositionToOtherKinds(QStringLiteral("OnlyHere"));
    // An unchanged count shows that no records were added to the kinds that lack the object.
    EXPECT_EQ(std::size_t(Document.Compos.GetCount()), count);
    EXPECT_EQ(double(lonely->Left), 77.0);
}
