// Drags between controls carried by the mouse capture: the threshold, the controls asked on the
// way, the target at the release, Esc, and the state of Shift from the event being handled.
#include "GuiTestSupport.h"

#include "platform/gui/Application.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/VirtualKeys.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three panels in a row with 20 pixels between them, wired to record how a drag goes. The handlers
// capture this, so the object must stay where it was built and not be copied.
struct DragForm : ShownForm {
    TPanel* source = nullptr;
    TPanel* target = nullptr;
    TPanel* deaf = nullptr;  // listens for no drag
    std::vector<std::pair<TObject*, TDragState>> overs;
    bool accept = true;
    // A marker that is never dereferenced. It lets a null target reported by OnEndDrag be told
    // from a handler that never ran.
    TObject* droppedOn = reinterpret_cast<TObject*>(1);
    int ends = 0;
    TPoint endPoint;

    DragForm()
    {
        auto panel = [this](int left) {
            auto* p = new TPanel(&form);
            p->SetParent(&form);
            p->SetBounds(left, 10, 80, 80);
            return p;
        };
        source = panel(10);
        target = panel(110);
        deaf = panel(210);
        // With false the drag waits for the mouse to travel the drag distance, although Dragging()
        // is true straight after the press.
        source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false); };
        source->OnEndDrag = [this](TObject*, TObject* t, int x, int y) {
            droppedOn = t;
            endPoint = {x, y};
            ++ends;
        };
        target->OnDragOver = [this](TObject* sender, TObject* src, int, int, TDragState state, bool& a) {
            EXPECT_EQ(src, source);
            // Recorded before the answer is given, so a refused drag leaves its entries too.
            overs.emplace_back(sender, state);
            a = accept;
        };
    }
    // Turns a point in c into the source widget's coordinates by way of the form. Point (10,10) of
    // target is (120,20) on the form and (110,10) from source. It holds only for direct children
    // of the form, as Left and Top count from the parent.
    QPoint at(TControl* c, int x, int y) const { return source->Widget()->mapFrom(form.Widget(), QPoint(c->Left() + x, c->Top() + y)); }
    void press() const { QTest::mousePress(source->Widget(), Qt::LeftButton, {}, QPoint(5, 5)); }
    // Moves and releases are sent to the source's widget wherever they point, because it has held
    // the mouse since the press.
    void moveTo(TControl* c, int x, int y) const { QTest::mouseMove(source->Widget(), at(c, x, y)); }
    void releaseAt(TControl* c, int x, int y) const { QTest::mouseRelease(source->Widget(), Qt::LeftButton, {}, at(c, x, y)); }
};

} // namespace

TEST(DragBetweenControls, TheTargetIsTheAcceptingControlUnderTheRelease)
{
    DragForm f;
    f.press();
    EXPECT_TRUE(f.source->Dragging());
    f.moveTo(f.target, 10, 10);
    // The first move enters the target; this second one stays inside it and gives the dsDragMove
    // checked below.
    f.moveTo(f.target, 20, 12);
    f.releaseAt(f.target, 20, 12);
    EXPECT_EQ(f.ends, 1);
    EXPECT_EQ(f.droppedOn, f.target);
    // The end point is in the target's own coordinates, not the source's.
    EXPECT_EQ(f.endPoint, (TPoint{20, 12}));
    ASSERT_GE(f.overs.size(), 2u);
    EXPECT_EQ(f.overs[0].second, dsDragEnter);
    EXPECT_EQ(f.overs[1].second, dsDragMove);
    EXPECT_FALSE(f.source->Dragging());

    struct Case {
        const char* name;
        std::function<void(DragForm&)> run;
    };
    const Case cases[] = {
        {"refused", [](DragForm& d) {
             d.accept = false;
             d.press();
             d.moveTo(d.target, 10, 10);
             d.releaseAt(d.target, 10, 10);
         }},
        {"over a control that listens for nothing", [](DragForm& d) {
             d.press();
             d.moveTo(d.deaf, 10, 10);
             d.releaseAt(d.deaf, 10, 10);
         }},
        {"released before the drag distance", [](DragForm& d) {
             d.press();
             // One pixel from the press at (5,5), which is too short to start the drag.
             QTest::mouseRelease(d.source->Widget(), Qt::LeftButton, {}, QPoint(6, 5));
         }},
        {"cancelled with Esc", [](DragForm& d) {
             d.press();
             d.moveTo(d.target, 10, 10);
             QTest::keyClick(d.form.Widget(), Qt::Key_Escape);
             // Esc has to end the drag at once. The release that follows must not end it a second
             // time, which the shared check on ends verifies.
             EXPECT_EQ(d.ends, 1);
             d.releaseAt(d.target, 10, 10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form for each case keeps counts and targets from carrying over.
        DragForm d;
        c.run(d);
        EXPECT_EQ(d.ends, 1);
        EXPECT_EQ(d.droppedOn, nullptr);
        EXPECT_FALSE(d.source->Dragging());
    }
}

TEST(DragBetweenControls, ShiftIsReadFromTheEventBeingHandled)
{
    TApplication app;
    DragForm f;
    std::vector<bool> shiftAtEnd;
    // Replaces the fixture's handler, so ends and droppedOn are not updated in this test.
    f.source->OnEndDrag = [&](TObject*, TObject*, int, int) { shiftAtEnd.push_back(GetKeyState(VK_SHIFT) < 0); };
    for (const bool shift : {true, false}) {
        f.press();
        f.moveTo(f.target, 10, 10);
        // No Shift key is ever pressed; the modifier comes with the release event alone. The
        // second round shows that the first one's state is not kept.
        QTest::mouseRelease(f.source->Widget(), Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, f.at(f.target, 10, 10));
    }
    EXPECT_EQ(shiftAtEnd, (std::vector<bool>{true, false}));
    EXPECT_EQ(GetKeyState('A'), 0);
}
