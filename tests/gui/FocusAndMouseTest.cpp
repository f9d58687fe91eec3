// Focus enter/exit order, mouse capture, disabled pass-through, clicks and the wheel.
#include "GuiTestSupport.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

using Log = std::vector<std::string>;

TEST(Focus, EnterAndExitFollowTheControlsFocusLeavesAndReaches)
{
    // A holds A1 and A2, B holds B1, and A and B share only the form. That gives moves within one
    // container and moves across two.
    ShownForm f;
    Log log;
    auto* a = new LoggingControl(&f.form, &log, "A");
    a->SetParent(&f.form);
    a->SetBounds(0, 0, 100, 100);
    auto* a1 = new LoggingControl(&f.form, &log, "A1");
    a1->SetParent(a);
    a1->SetBounds(5, 5, 20, 20);
    auto* a2 = new LoggingControl(&f.form, &log, "A2");
    a2->SetParent(a);
    a2->SetBounds(30, 5, 20, 20);
    auto* b = new LoggingControl(&f.form, &log, "B");
    b->SetParent(&f.form);
    b->SetBounds(150, 0, 100, 100);
    auto* b1 = new LoggingControl(&f.form, &log, "B1");
    b1->SetParent(b);
    b1->SetBounds(5, 5, 20, 20);

    a1->SetFocus();
    // The container is entered before the control inside it.
    EXPECT_EQ(log, (Log{"enter A", "enter A1"}));
    log.clear();
    a2->SetFocus();
    EXPECT_EQ(log, (Log{"exit A1", "enter A2"}));  // A stays entered
    log.clear();
    b1->SetFocus();
    // Exits run from the inside out, up to the parent both sides share, and enters then run from
    // the outside in.
    EXPECT_EQ(log, (Log{"exit A2", "exit A", "enter B", "enter B1"}));
    log.clear();
    b->SetFocus();  // moving to a container of the focused control
    // B was entered when B1 took the focus, so it is not entered again; only B1 is left.
    EXPECT_EQ(log, (Log{"exit B1"}));
    EXPECT_EQ(f.form.ActiveControl(), b);
}

TEST(Focus, EnterHandlerRunsInsideTheInheritedEnterAndCanMoveFocusInward)
{
    ShownForm f;
    Log log;
    auto* outer = new LoggingControl(&f.form, &log, "Outer");
    outer->SetParent(&f.form);
    outer->SetBounds(0, 0, 100, 50);
    auto* inner = new LoggingControl(&f.form, &log, "Inner");
    inner->SetParent(outer);
    inner->SetBounds(2, 2, 50, 20);
    auto* other = new LoggingControl(&f.form, &log, "Other");
    other->SetParent(&f.form);
    other->SetBounds(0, 60, 100, 50);
    outer->OnEnter = [&](TObject* s) {
        EXPECT_EQ(s, outer);
        // This call is nested in the change that is still entering Outer. The log must show each
        // control entered once and no exit of Outer, since Inner lies within it.
        inner->SetFocus();  // as a framed field hands the focus to its inner edit
    };
    outer->SetFocus();
    EXPECT_EQ(log, (Log{"enter Outer", "enter Inner"}));
    log.clear();
    other->SetFocus();
    // Both levels are left in order, which shows that the nested change left the record of entered
    // controls consistent.
    EXPECT_EQ(log, (Log{"exit Inner", "exit Outer", "enter Other"}));
}

TEST(Mouse, PressCapturesUntilReleaseAndClickNeedsReleaseInside)
{
    ShownForm f;
    Log log;
    auto* a = new LoggingControl(&f.form, &log, "A");
    a->SetParent(&f.form);
    a->SetBounds(10, 10, 50, 50);
    auto* b = new LoggingControl(&f.form, &log, "B");
    b->SetParent(&f.form);
    b->SetBounds(100, 10, 50, 50);
    std::vector<std::string> events;
    // The name is captured by value because the handlers outlive this call and its parameters;
    // events outlives them and is captured by reference.
    auto watch = [&](TControl* c, const std::string& name) {
        c->OnMouseDown = [&, name](TObject*, TMouseButton, TShiftState, int x, int y) { events.push_back(name + " down " + std::to_string(x) + "," + std::to_string(y)); };
        c->OnMouseMove = [&, name](TObject*, TShiftState s, int x, int y) {
            // Only moves with the left button held are logged, so plain mouse movement can't add
            // entries to the expected lists.
            if (s.Contains(ssLeft))
                events.push_back(name + " move " + std::to_string(x) + "," + std::to_string(y));
        };
        c->OnMouseUp = [&, name](TObject*, TMouseButton, TShiftState, int x, int y) { events.push_back(name + " up " + std::to_string(x) + "," + std::to_string(y)); };
        c->OnClick = [&, name](TObject*) { events.push_back(name + " click"); };
    };
    watch(a, "A");
    watch(b, "B");
    QTest::mousePress(a->Widget(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(b->Widget(), QPoint(10, 10));  // over B, still captured by A
    QTest::mouseRelease(b->Widget(), Qt::LeftButton, {}, QPoint(10, 10));
    // Point (10,10) of B is (110,20) on the form and (100,10) counted from A, which still receives
    // the move and the release.
    EXPECT_EQ(events, (std::vector<std::string>{"A down 10,10", "A move 100,10", "A up 100,10"}));  // no click outside
    events.clear();
    QTest::mouseClick(b->Widget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(events, (std::vector<std::string>{"B down 10,10", "B click", "B up 10,10"}));  // click before up
    // The release has to end the capture, or later mouse events would keep going to B.
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST(Mouse, PressOnADisabledControlGoesToTheWindowlessControlBehindIt)
{
    ShownForm f;
    auto* panel = new TPanel(&f.form);
    panel->SetParent(&f.form);
    panel->SetBounds(0, 0, 200, 150);
    Log log;
    auto* page = new LoggingControl(&f.form, &log, "Page");
    page->SetParent(panel);
    page->SetBounds(20, 20, 60, 30);
    page->SetEnabled(false);
    // A shape has no window of its own, so its mouse events arrive through the widgets around it
    // and are assigned by position.
    auto* frame = new TShape(&f.form);
    frame->SetParent(panel);
    frame->SetBounds(18, 18, 64, 34);
    // The frame's inside is not painted, but a press there still belongs to it.
    frame->Brush()->SetStyle(bsClear);
    std::vector<std::string> got;
    frame->OnMouseDown = [&](TObject* s, TMouseButton, TShiftState, int x, int y) {
        EXPECT_EQ(s, frame);
        got.push_back("frame " + std::to_string(x) + "," + std::to_string(y));
    };
    frame->OnMouseMove = [&](TObject*, TShiftState s, int x, int y) {
        if (s.Contains(ssLeft))
            got.push_back("frame move " + std::to_string(x) + "," + std::to_string(y));
    };
    // Set only to catch a wrong delivery: "page" must never appear in the list.
    page->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { got.push_back("page"); };
    panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { got.push_back("panel " + std::to_string(x) + "," + std::to_string(y)); };

    QTest::mousePress(page->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(page->Widget(), QPoint(15, 5));
    QTest::mouseRelease(page->Widget(), Qt::LeftButton, {}, QPoint(15, 5));
    // Page point (5,5) is (25,25) on the panel and (7,7) in the frame, which starts at 18. The
    // move to x 15 gives 17 in the same way.
    EXPECT_EQ(got, (std::vector<std::string>{"frame 7,7", "frame move 17,7"}));
    got.clear();
    frame->SetVisible(false);
    QTest::mouseClick(page->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    // With the frame hidden the press falls through to the panel, in the panel's own coordinates.
    EXPECT_EQ(got, (std::vector<std::string>{"panel 25,25"}));
}

TEST(Mouse, EnterAndLeaveFollowTheMouseAndNeverReachAFreedControl)
{
    ShownForm f;
    auto* panel = new TPanel(&f.form);
    panel->SetParent(&f.form);
    panel->SetBounds(0, 0, 200, 100);
    auto* other = new TPanel(&f.form);
    other->SetParent(&f.form);
    other->SetBounds(0, 120, 200, 40);
    auto* shape = new TShape(&f.form);
    shape->SetParent(panel);
    shape->SetBounds(10, 10, 40, 40);
    std::vector<std::string> got;
    shape->OnMouseEnter = [&](TObject*) { got.push_back("enter shape"); };
    shape->OnMouseLeave = [&](TObject*) { got.push_back("leave shape"); };
    panel->OnMouseEnter = [&](TObject*) { got.push_back("enter panel"); };
    panel->OnMouseLeave = [&](TObject*) { got.push_back("leave panel"); };

    // (80,80) is bare panel and (20,20) is on the shape, which spans 10 to 50. Each move goes to
    // the panel's widget, as the shape has none.
    QTest::mouseMove(panel->Widget(), QPoint(80, 80));
    QTest::mouseMove(panel->Widget(), QPoint(20, 20));
    QTest::mouseMove(panel->Widget(), QPoint(80, 80));
    // Moving onto the shape counts as leaving the panel, although the shape lies inside it.
    EXPECT_EQ(got, (std::vector<std::string>{"enter panel", "leave panel", "enter shape", "leave shape", "enter panel"}));

    // A right press on the shape whose release a pop-up menu took leaves the shape captured, so
    // the moves over another window still name it; freed then, no leave may reach it.
    QTest::mousePress(panel->Widget(), Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_EQ(GetCaptureControl(), shape);
    QTest::mouseMove(other->Widget(), QPoint(10, 10));
    // The mouse is over the other panel, but the capture keeps the shape as the mouse control.
    EXPECT_EQ(GetMouseControl(), shape);
    delete shape;
    // Destroying the control has to clear this pointer, since the events below would otherwise be
    // sent through it.
    EXPECT_EQ(GetMouseControl(), nullptr);
    QEvent leave(QEvent::Leave);
    // The leave, the release and a click where the shape used to be are each an occasion to notify
    // the old mouse control. Touching it here would use freed memory.
    QApplication::sendEvent(other->Widget(), &leave);
    QTest::mouseRelease(other->Widget(), Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseClick(panel->Widget(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(GetMouseControl(), nullptr);
}

TEST(Mouse, WheelReportsTheTurnAndFallsBackToUpAndDown)
{
    ShownForm f;
    Log log;
    auto* c = new LoggingControl(&f.form, &log, "C");
    c->SetParent(&f.form);
    c->SetBounds(0, 0, 100, 100);
    int down = 0;
    c->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
        ++down;
        // Marks the turn as dealt with, so nothing further needs to act on it.
        handled = true;
    };
    // The angle of -120 is one notch towards the user; the pixel delta is left empty, as for an
    // ordinary mouse wheel.
    QWheelEvent wheel(QPointF(10, 10), c->Widget()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(c->Widget(), &wheel);
    // Only the handler for turning down is set, so the count shows that the general wheel event
    // was passed on to it.
    EXPECT_EQ(down, 1);
}

TEST(Focus, SetFocusDuringOnShowHandsItOverAndAFormNotShownRefuses)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    auto* first = new TEdit(&form);
    first->SetParent(&form);
    auto* second = new TEdit(&form);
    second->SetParent(&form);
    second->SetTop(40);
    // The form has not been shown yet, so the focus request is refused with an exception instead
    // of being remembered.
    EXPECT_THROW(second->SetFocus(), EInvalidOperation);
    // The focus is asked for while the form is still being shown. The second edit is used because
    // the first could get the focus by default.
    form.OnShow = [&](TObject*) { second->SetFocus(); };
    form.Show();
    form.Widget()->activateWindow();
    // Activation comes from the window system and takes time, so the test waits for it, and stops
    // here if it never comes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.Widget(), testsupport::Patience));
    // Activating the window must not give the focus back to the first edit.
    EXPECT_EQ(form.ActiveControl(), second);
}
