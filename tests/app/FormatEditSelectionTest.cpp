// Selecting page objects in format-edit mode with the mouse, moving them as a group, and the
// edit toolbar that follows the selection, on the real window offscreen.
#include "FormatEditSupport.h"

#include "controls/BorderEdit.h"
#include "controls/ImageControl.h"
#include "controls/WinShape.h"
#include "platform/gui/Buttons.h"

#include <gtest/gtest.h>

using apptest::EditWindow;

TEST(FormatEditSelection, ClicksShiftClicksAndRightClicksBuildTheSelection)
{
    EditWindow w;
    w.formatMode(true);
    TControl* a = w.object("TitleLabel");
    TControl* b = w.object("SubTotalLabel");
    ASSERT_TRUE(a && b);

    w.clickObject("TitleLabel");
    EXPECT_EQ(w.selected(), QStringList({"TitleLabel"}));
    EXPECT_FALSE(a->Enabled());
    const nsResizeCtrl* frame = w.form->SelectedFrames[0];
    EXPECT_EQ(frame->BoundsRect(), Rect(a->Left() - 7, a->Top() - 7, a->Left() + a->Width() + 7, a->Top() + a->Height() + 7));

    w.clickObject("SubTotalLabel", Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(w.selected(), QStringList({"TitleLabel", "SubTotalLabel"}));
    // A press on a selected object lands on its frame: the selection stays.
    w.clickObject("SubTotalLabel");
    EXPECT_EQ(w.selected(), QStringList({"TitleLabel", "SubTotalLabel"}));
    // Shift-click on a selected object takes it out and stores it.
    Document.Modified = false;
    w.clickObject("SubTotalLabel", Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(w.selected(), QStringList({"TitleLabel"}));
    EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(Document.Modified);
    // A plain click on another object replaces the selection.
    w.clickObject("SubTotalLabel");
    EXPECT_EQ(w.selected(), QStringList({"SubTotalLabel"}));

    // Right-click on an unselected object while others are selected: its popup, selection kept.
    w.clickObject("TitleLabel", Qt::RightButton);
    ASSERT_EQ(w.popups.size(), 1u);
    EXPECT_EQ(w.popups.back().Component, a);
    EXPECT_EQ(w.selected(), QStringList({"SubTotalLabel"}));

    // With nothing selected a right-click selects the object and opens the popup for it.
    QTest::keyClick(w.form->Widget(), Qt::Key_Escape);
    EXPECT_TRUE(w.selected().isEmpty());
    w.clickObject("TitleLabel", Qt::RightButton);
    EXPECT_EQ(w.selected(), QStringList({"TitleLabel"}));
    ASSERT_EQ(w.popups.size(), 2u);
    EXPECT_EQ(w.popups.back().Component, a);

    // Data mode: no selection; a right-click opens the popup on the object itself.
    w.formatMode(false);
    EXPECT_TRUE(w.selected().isEmpty());
    EXPECT_TRUE(a->Enabled());
    w.clickObject("SubTotalLabel", Qt::RightButton);
    EXPECT_TRUE(w.selected().isEmpty());
    ASSERT_EQ(w.popups.size(), 3u);
    EXPECT_EQ(w.popups.back().Component, b);
}

TEST(FormatEditSelection, DraggingMovesTheGroupAndClearingStoresMillimetresAndKeepsTypedTexts)
{
    EditWindow w;
    w.formatMode(true);
    // Typed while nothing is selected, not yet stored.
    w.typeField("NameEdit", QStringLiteral("Acme"));
    TControl* a = w.object("TitleLabel");
    TControl* b = w.object("SubTotalLabel");
    const TRect ra = a->BoundsRect(), rb = b->BoundsRect();
    const Extended recordLeft = apptest::record("TitleLabel")->Left;
    w.clickObject("TitleLabel");
    w.clickObject("SubTotalLabel", Qt::LeftButton, Qt::ShiftModifier);
    Document.Modified = false;

    const QPoint start = w.inside(a);
    w.drag(start, start + QPoint(12, 8));
    EXPECT_EQ(a->Left(), ra.Left + 12);
    EXPECT_EQ(a->Top(), ra.Top + 8);
    EXPECT_EQ(b->Left(), rb.Left + 12);
    EXPECT_EQ(b->Top(), rb.Top + 8);
    EXPECT_EQ(a->Width(), ra.Width());
    // The records learn the move only when the selection is cleared.
    EXPECT_EQ(apptest::record("TitleLabel")->Left, recordLeft);

    // Shift held at the release drops the dragged object from the selection; the group moved.
    const QPoint second = w.inside(b);
    w.drag(second, second + QPoint(0, 4), {}, Qt::ShiftModifier);
    EXPECT_EQ(w.selected(), QStringList({"TitleLabel"}));
    EXPECT_EQ(a->Top(), ra.Top + 12);
    EXPECT_EQ(b->Top(), rb.Top + 12);

    QTest::keyClick(w.form->Widget(), Qt::Key_Escape);
    EXPECT_TRUE(w.selected().isEmpty());
    const typDocCompo* r = apptest::record("TitleLabel");
    EXPECT_DOUBLE_EQ(double(r->Left), double(w.form->PixelToMmX(a->Left())));
    EXPECT_DOUBLE_EQ(double(r->Top), double(w.form->PixelToMmY(a->Top())));
    EXPECT_DOUBLE_EQ(double(apptest::record("SubTotalLabel")->Top), double(w.form->PixelToMmY(rb.Top + 12)));
    EXPECT_EQ(a->Left(), ra.Left + 12);
    EXPECT_TRUE(Document.Modified);
    EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("Acme"));
    EXPECT_EQ(Document.CurrentData().CustomerName, QStringLiteral("Acme"));
}

TEST(FormatEditSelection, AGroupStopsObjectByObjectAtThePageEdgeAndTheGridIsRefitted)
{
    EditWindow w;
    w.formatMode(true);
    TControl* a = w.object("TitleLabel");
    TControl* b = w.object("SubTotalLabel");
    w.clickObject("TitleLabel");
    w.clickObject("SubTotalLabel", Qt::LeftButton, Qt::ShiftModifier);
    const int gap = b->Left() - a->Left();
    const QPoint start = w.inside(a);
    w.drag(start, QPoint(start.x() - 1000 < 0 ? 0 : start.x() - 1000, start.y()));
    // Drag further with the keyboard until both have stopped.
    for (int i = 0; i < 1000; ++i)
        QTest::keyClick(w.form->Widget(), Qt::Key_Left);
    EXPECT_EQ(a->Left() + a->Width(), 4);
    EXPECT_EQ(b->Left() + b->Width(), 4);
    EXPECT_NE(b->Left() - a->Left(), gap);
    QTest::keyClick(w.form->Widget(), Qt::Key_Escape);

    // The grid's rows follow its height at every step.
    XnsGrid* g = w.grid();
    w.clickAt(w.inside(g));
    ASSERT_EQ(w.selected(), QStringList({"Grid"}));
    const int height = g->Height();
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(w.form->Widget(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(g->Height(), height + 15);
    int rows = 0;
    for (int r = 0; r < g->RowCount(); ++r)
        rows += g->RowHeights(r);
    EXPECT_GE(rows, g->Height() - g->RowCount());
    EXPECT_LE(rows, g->Height());
}

TEST(FormatEditSelection, TheEditToolbarFollowsWhatIsSelected)
{
    EditWindow w;
    w.formatMode(true);
    apptest::record("TitleLabel")->Alignment = 2;
    apptest::record("TitleLabel")->Border = true;
    apptest::record("MoneyEdit")->FigureLine = true;
    apptest::record("MoneyEdit")->Alignment = 1;
    apptest::record("NoEdit")->Alignment = 0;
    apptest::record("StampImage1")->Border = false;
    struct Case {
        std::vector<const char*> names;
        // enabled: left, centre, right, border, separator, font; then down of the same.
        const char* enabled;
        const char* down;
    };
    const Case cases[] = {
        {{}, "000000", "------"},
        {{"TitleLabel"}, "111101", "010100"},
        {{"MoneyEdit"}, "111111", "001x1-"},
        {{"NoEdit"}, "111101", "100x--"},
        {{"ItemShape"}, "000000", "------"},
        {{"StampImage1"}, "000100", "---0--"},
        {{"Grid"}, "000001", "------"},
        {{"TitleLabel", "NoEdit"}, "000001", "------"},
        {{"TitleLabel", "StampImage1"}, "000000", "------"},
    };
    TSpeedButton* buttons[] = {w.form->LeftJustifyBtn, w.form->CenterBtn, w.form->RightJustifyBtn,
                               w.form->BorderBtn, w.form->ColSeparateBtn, w.form->FontBtn};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.empty() ? "none" : c.names.front());
        w.form->DeselectAll(true);
        for (const char* name : c.names)
            w.form->SelectControl(w.object(name), true);
        w.form->UpdateEditToolbar();
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(buttons[i]->Enabled(), c.enabled[i] == '1') << i;
            if (c.down[i] == '0' || c.down[i] == '1') {
                EXPECT_EQ(buttons[i]->Down(), c.down[i] == '1') << i;
            }
        }
    }
}
