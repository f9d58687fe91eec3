// The move-and-resize frame driven by the mouse on a page of stand-in objects: selecting,
// dragging the body and each grip, the move event, buttons, and freeing a frame on release.
#include "ResizeCtrlTestSupport.h"

#include "platform/gui/Cursors.h"

#include <gtest/gtest.h>

namespace {

struct Step {
    int dx, dy, dw, dh;
    friend bool operator==(const Step&, const Step&) = default;
};

// Records every step the frame offers, leaving it to the frame to apply.
void RecordSteps(nsResizeCtrl* frame, std::vector<Step>* steps)
{
    frame->OnResizeCtrlMove = [steps](TObject*, bool&, int dx, int dy, int dw, int dh, bool ctrlMove) {
        EXPECT_TRUE(ctrlMove);
        steps->push_back({dx, dy, dw, dh});
    };
}

} // namespace

TEST(ResizeFrameMouse, SelectingFramesTheObjectDisablesItAndPlacesTheGrips)
{
    Page page;
    nsResizeCtrl* frame = page.select(page.a);  // a: (100, 100) 80 x 60
    EXPECT_TRUE(frame->Visible());
    EXPECT_FALSE(page.a->Enabled());
    EXPECT_EQ(BoundsOf(frame), Bounds(93, 93, 94, 74));
    EXPECT_EQ(frame->Cursor(), crSizeAll);
    EXPECT_EQ(frame->Tag(), ResizeBodyTag);
    const int lefts[3] = {93, 136, 179};  // L - 7, L - 7 + (W + 6) / 2, L + W - 1
    const int tops[3] = {93, 126, 159};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const TResizeGrip* g = frame->Grip(k);
        EXPECT_EQ(g->Tag(), k);
        EXPECT_TRUE(g->Visible());
        EXPECT_EQ(g->Parent(), page.surface);
        EXPECT_EQ(BoundsOf(g), Bounds(lefts[GripPositions[size_t(k)][0]], tops[GripPositions[size_t(k)][1]], 7, 7));
        EXPECT_EQ(g->Widget()->cursor().shape(), ToQCursor(GripCursors[size_t(k)]).shape());
    }
    EXPECT_EQ(frame->Grip(0)->Widget()->cursor().shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(frame->Grip(3)->Widget()->cursor().shape(), Qt::SizeHorCursor);

    // Hovering the margin (no window there but the page) shows the body's cursor.
    page.move(96, 140);
    EXPECT_EQ(page.surface->Widget()->cursor().shape(), Qt::SizeAllCursor);
}

TEST(ResizeFrameMouse, DraggingTheBodyThroughTheDisabledObjectMovesItAndTheGripsFollow)
{
    Page page;
    nsResizeCtrl* frame = page.select(page.a);
    std::vector<std::string> events;
    frame->OnEndEditing = [&](TObject* s) { events.push_back(s == frame ? "end frame" : "end ?"); };
    frame->OnMouseUp = [&](TObject* s, TMouseButton b, TShiftState, int x, int y) {
        EXPECT_EQ(s, frame);
        EXPECT_EQ(b, mbLeft);
        events.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };

    page.press(140, 130);  // inside the object, which is disabled: the frame's body takes it
    EXPECT_TRUE(frame->Tracking());
    for (int k = 0; k < 8; ++k)
        EXPECT_FALSE(frame->Grip(k)->Visible()) << k;
    page.move(150, 135);
    EXPECT_EQ(BoundsOf(page.a), Bounds(110, 105, 80, 60));
    page.move(460, 20);  // far outside the frame: the capture keeps the drag
    EXPECT_EQ(BoundsOf(page.a), Bounds(420, -10, 80, 60));
    page.move(155, 140);
    page.release(155, 140);

    EXPECT_EQ(BoundsOf(page.a), Bounds(115, 110, 80, 60));
    EXPECT_EQ(BoundsOf(frame), Bounds(108, 103, 94, 74));
    EXPECT_FALSE(frame->Tracking());
    EXPECT_FALSE(page.a->Enabled());
    EXPECT_EQ(BoundsOf(frame->Grip(4)), Bounds(194, 169, 7, 7));
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(frame->Grip(k)->Visible()) << k;
    // The release point is in the frame's own (moved) coordinates: still 47, 37 from its corner.
    EXPECT_EQ(events, (std::vector<std::string>{"end frame", "up 47,37"}));
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

// Each grip (and the body, row 8) dragged by (+10, +6) in two steps.
class ResizeFrameGripDrag : public ::testing::TestWithParam<int> {};

TEST_P(ResizeFrameGripDrag, ChangesTheBoundsByItsRowOfFactors)
{
    const int k = GetParam();
    const auto& f = GripDragFactors[size_t(k)];
    Page page;
    nsResizeCtrl* frame = page.select(page.a);
    std::vector<Step> steps;
    RecordSteps(frame, &steps);
    const TPoint p = k == ResizeBodyTag ? TPoint{140, 130} : GripCentre(frame, k);

    page.press(p.X, p.Y);
    page.move(p.X + 4, p.Y + 2);
    page.move(p.X + 10, p.Y + 6);
    page.release(p.X + 10, p.Y + 6);

    EXPECT_EQ(BoundsOf(page.a), Bounds(100 + f[0] * 10, 100 + f[1] * 6, 80 + f[2] * 10, 60 + f[3] * 6));
    EXPECT_EQ(BoundsOf(frame), Bounds(93 + f[0] * 10, 93 + f[1] * 6, 94 + f[2] * 10, 74 + f[3] * 6));
    // Zero at the press, one step per move, zero again at the release.
    const std::vector<Step> expected{{0, 0, 0, 0},
                                     {f[0] * 4, f[1] * 2, f[2] * 4, f[3] * 2},
                                     {f[0] * 6, f[1] * 4, f[2] * 6, f[3] * 4},
                                     {0, 0, 0, 0}};
    EXPECT_EQ(steps, expected);
    if (k != ResizeBodyTag) {  // the pressed grip moved along the axes it drags: still under the mouse
        const bool movesX = k != 1 && k != 5;
        const bool movesY = k != 3 && k != 7;
        EXPECT_EQ(GripCentre(frame, k), (TPoint{p.X + (movesX ? 10 : 0), p.Y + (movesY ? 6 : 0)}));
    }
}

INSTANTIATE_TEST_SUITE_P(AllParts, ResizeFrameGripDrag, ::testing::Range(0, 9));

TEST(ResizeFrameMouse, TheMoveEventsAnswerDecidesWhoMovesAndTheGroupMovesTogether)
{
    Page page;
    std::vector<nsResizeCtrl*> selection{page.select(page.a), page.select(page.b), page.select(page.c)};
    // As the main window does: apply every step to every selected frame.
    for (nsResizeCtrl* frame : selection) {
        frame->OnResizeCtrlMove = [&](TObject* sender, bool& isUserMove, int dx, int dy, int dw, int dh, bool ctrlMove) {
            EXPECT_EQ(dynamic_cast<nsResizeCtrl*>(sender) != nullptr, true);
            isUserMove = true;
            for (nsResizeCtrl* each : selection)
                each->MoveBy(dx, dy, dw, dh, ctrlMove);
        };
    }
    page.drag(270, 140, 290, 125);  // b's body
    EXPECT_EQ(BoundsOf(page.a), Bounds(120, 85, 80, 60));
    EXPECT_EQ(BoundsOf(page.b), Bounds(270, 105, 60, 40));
    EXPECT_EQ(BoundsOf(page.c), Bounds(140, 235, 100, 30));

    const TPoint right = GripCentre(selection[0], 3);  // a's right grip: all get 10 wider
    page.drag(right.X, right.Y, right.X + 10, right.Y + 3);
    EXPECT_EQ(BoundsOf(page.a), Bounds(120, 85, 90, 60));
    EXPECT_EQ(BoundsOf(page.b), Bounds(270, 105, 70, 40));
    EXPECT_EQ(BoundsOf(page.c), Bounds(140, 235, 110, 30));

    // Against the left edge each object stops on its own, 4 pixels still on the page.
    page.drag(290, 125, 40, 125);  // b's body by -250
    EXPECT_EQ(BoundsOf(page.b), Bounds(20, 105, 70, 40));
    EXPECT_EQ(BoundsOf(page.a), Bounds(-86, 85, 90, 60));
    EXPECT_EQ(BoundsOf(page.c), Bounds(-106, 235, 110, 30));

    // A handler that answers "done" without doing anything: nothing moves.
    selection[1]->OnResizeCtrlMove = [](TObject*, bool& isUserMove, int, int, int, int, bool) { isUserMove = true; };
    page.drag(40, 125, 80, 160);
    EXPECT_EQ(BoundsOf(page.b), Bounds(20, 105, 70, 40));
    for (nsResizeCtrl* frame : selection)
        delete frame;
}

TEST(ResizeFrameMouse, RightButtonReportsThePressAndStartsNoDrag)
{
    Page page;
    nsResizeCtrl* frame = page.select(page.a);
    std::vector<std::string> events;
    frame->OnMouseDown = [&](TObject* s, TMouseButton b, TShiftState, int x, int y) {
        events.push_back(std::string(s == frame ? "frame" : "?") + (b == mbRight ? " right " : " left ") + std::to_string(x) + "," + std::to_string(y));
    };
    frame->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    frame->OnEndEditing = [&](TObject*) { events.push_back("end"); };
    std::vector<Step> steps;
    RecordSteps(frame, &steps);

    page.press(140, 130, Qt::RightButton);
    EXPECT_FALSE(frame->Tracking());
    page.move(160, 150);
    page.release(160, 150, Qt::RightButton);
    const TPoint g = GripCentre(frame, 4);  // on a grip the sender is still the frame, the point the grip's
    page.press(g.X, g.Y, Qt::RightButton);
    page.release(g.X, g.Y, Qt::RightButton);

    EXPECT_EQ(events, (std::vector<std::string>{"frame right 47,37", "frame right 3,3"}));
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(BoundsOf(page.a), Bounds(100, 100, 80, 60));
}

TEST(ResizeFrameMouse, AClickOnTheBodyIsADragOfLengthZero)
{
    Page page;
    nsResizeCtrl* frame = page.select(page.a);
    std::vector<std::string> events;
    frame->OnResizeCtrlMove = [&](TObject*, bool&, int dx, int dy, int dw, int dh, bool) {
        EXPECT_EQ((Step{dx, dy, dw, dh}), (Step{0, 0, 0, 0}));
        events.push_back(frame->Grip(0)->Visible() ? "step, grips shown" : "step, grips hidden");
    };
    frame->OnEndEditing = [&](TObject*) { events.push_back("end"); };
    frame->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    page.press(140, 130);
    page.release(140, 130);
    // The grips are shown again only after the release's step.
    EXPECT_EQ(events, (std::vector<std::string>{"step, grips hidden", "step, grips hidden", "end", "up"}));
    EXPECT_TRUE(frame->Grip(0)->Visible());
    EXPECT_EQ(BoundsOf(page.a), Bounds(100, 100, 80, 60));
}

TEST(ResizeFrameMouse, AnyButtonsReleaseEndsTheLeftButtonsDrag)
{
    Page page;
    nsResizeCtrl* frame = page.select(page.a);
    std::vector<TMouseButton> ups;
    frame->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int, int) { ups.push_back(b); };
    page.press(140, 130);
    page.move(150, 130);
    page.press(150, 130, Qt::RightButton);
    page.release(150, 130, Qt::RightButton);
    EXPECT_FALSE(frame->Tracking());
    page.move(170, 130);  // the left button is still down, but the drag is over
    page.release(170, 130);
    EXPECT_EQ(ups, (std::vector<TMouseButton>{mbRight}));
    EXPECT_EQ(BoundsOf(page.a), Bounds(110, 100, 80, 60));
}

// Shift and a left release remove an object from the selection: the handler frees the frame
// inside the frame's own release, on the body and on a grip.
TEST(ResizeFrameMouse, FreeingTheFrameInItsReleaseStoresAndEnablesTheObject)
{
    for (int part : {ResizeBodyTag, 4}) {
        SCOPED_TRACE(part);
        Page page;
        nsResizeCtrl* frame = page.select(page.a);
        std::vector<std::string> events;
        frame->OnHide = [&](TObject* s) {
            auto* f = static_cast<nsResizeCtrl*>(s);
            events.push_back(f->Control() == page.a ? "hide with A" : "hide");
        };
        frame->OnMouseUp = [&](TObject* s, TMouseButton b, TShiftState shift, int, int) {
            if (b == mbLeft && shift.Contains(ssShift))
                delete static_cast<nsResizeCtrl*>(s);
        };
        const TPoint p = part == ResizeBodyTag ? TPoint{140, 130} : GripCentre(frame, part);
        page.press(p.X, p.Y, Qt::LeftButton, Qt::ShiftModifier);
        page.move(p.X + 5, p.Y + 5);
        page.release(p.X + 5, p.Y + 5, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the grip's window, when a grip was freed in its own release
        EXPECT_EQ(events, (std::vector<std::string>{"hide with A"}));
        EXPECT_TRUE(page.a->Enabled());
        EXPECT_EQ(page.surface->ControlCount(), 4);  // the objects alone: frame and grips are gone
        EXPECT_EQ(GetCaptureControl(), nullptr);
        // The page goes on taking the mouse.
        page.move(20, 20);
        page.press(20, 20);
        page.release(20, 20);
    }
}

// A right press on a frame opens the object popup, whose menu takes the release: the frame must
// not keep the mouse, or the next press anywhere would start dragging it.
TEST(ResizeFrameMouse, AReleaseTakenByThePopupMenuLeavesNoCaptureBehind)
{
    Page page;
    nsResizeCtrl* frame = page.select(page.a);
    QWidget menu;  // stands in for the popup menu
    page.press(140, 130, Qt::RightButton);
    QTest::mouseRelease(&menu, Qt::RightButton, {}, QPoint(5, 5));
    int pressesOnB = 0;
    page.b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++pressesOnB; };
    page.press(270, 140);
    page.move(290, 150);
    page.release(290, 150);
    EXPECT_EQ(pressesOnB, 1);
    EXPECT_FALSE(frame->Tracking());
    EXPECT_EQ(BoundsOf(page.a), Bounds(100, 100, 80, 60));
}
