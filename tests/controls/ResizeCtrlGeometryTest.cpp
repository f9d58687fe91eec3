// The frame's geometry and life: edge limits and minimum sizes of MoveBy, attaching, hiding,
// detaching and freeing, following its control, key nudges, and a look at the page.
#include "ResizeCtrlTestSupport.h"

#include "platform/gui/Application.h"
#include "platform/gui/VirtualKeys.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct MoveCase {
    const char* what;
    TRect start;  // the control's bounds in the 500 x 400 page
    int dx, dy, dw, dh;
    TRect expected;
};

const MoveCase moveCases[] = {
    {"right to 4 short of the right edge", Bounds(480, 100, 50, 20), 30, 0, 0, 0, Bounds(496, 100, 50, 20)},
    {"already beyond the right limit: no move", Bounds(497, 100, 50, 20), 30, 0, 0, 0, Bounds(497, 100, 50, 20)},
    {"up until the bottom edge is at 4", Bounds(100, 10, 50, 20), 0, -100, 0, 0, Bounds(100, -16, 50, 20)},
    {"up by 25 ends at 5, within the limit", Bounds(100, 10, 50, 20), 0, -25, 0, 0, Bounds(100, -15, 50, 20)},
    {"down to 4 short of the bottom edge", Bounds(100, 390, 50, 20), 0, 20, 0, 0, Bounds(100, 396, 50, 20)},
    {"left until the right edge is at 4", Bounds(10, 100, 20, 20), -100, 0, 0, 0, Bounds(-16, 100, 20, 20)},
    {"already beyond the left limit: no move", Bounds(-20, 100, 10, 20), -5, 0, 0, 0, Bounds(-20, 100, 10, 20)},
    {"left grip far left: move cut, width in full", Bounds(100, 100, 80, 60), -300, 0, 300, 0, Bounds(-76, 100, 380, 60)},
    {"sizes have no upper limit", Bounds(100, 100, 80, 60), 0, 0, 900, 700, Bounds(100, 100, 980, 760)},
    {"narrower stops at 1", Bounds(100, 100, 80, 60), 0, 0, -100, 0, Bounds(100, 100, 1, 60)},
    {"lower stops at 1", Bounds(100, 100, 80, 60), 0, 0, 0, -60, Bounds(100, 100, 80, 1)},
    {"left grip past the right edge: left edge stops before it", Bounds(100, 100, 80, 60), 100, 0, -100, 0, Bounds(179, 100, 1, 60)},
    {"top-left grip past both edges", Bounds(100, 100, 80, 60), 90, 70, -90, -70, Bounds(179, 159, 1, 1)},
    {"a shrinking step on a 1-pixel control changes nothing", Bounds(100, 100, 1, 1), 0, 0, -1, -1, Bounds(100, 100, 1, 1)},
};

class ResizeFrameMoveBy : public ::testing::TestWithParam<MoveCase> {};

} // namespace

TEST_P(ResizeFrameMoveBy, KeepsTheControlOnThePageAndAtLeastOnePixel)
{
    const MoveCase& m = GetParam();
    Page page;
    page.a->SetBounds(m.start.Left, m.start.Top, m.start.Width(), m.start.Height());
    nsResizeCtrl* frame = page.select(page.a);
    frame->MoveBy(m.dx, m.dy, m.dw, m.dh, true);
    EXPECT_EQ(BoundsOf(page.a), m.expected) << m.what;
    EXPECT_EQ(BoundsOf(frame), Bounds(m.expected.Left - 7, m.expected.Top - 7, m.expected.Width() + 14, m.expected.Height() + 14));
    EXPECT_EQ(frame->Grip(4)->Left(), m.expected.Right - 1);
    EXPECT_EQ(frame->Grip(4)->Top(), m.expected.Bottom - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResizeFrameMoveBy, ::testing::ValuesIn(moveCases));

TEST(ResizeFrameGeometry, MoveByKeepsItsOwnGeometryAndReappliesIt)
{
    Page page;
    nsResizeCtrl* frame = page.select(page.a);
    frame->MoveBy(10, 5, 0, 0, false);  // the frame alone
    EXPECT_EQ(BoundsOf(page.a), Bounds(100, 100, 80, 60));
    EXPECT_EQ(BoundsOf(frame), Bounds(103, 98, 94, 74));
    frame->MoveBy(0, 0, 0, 0, true);  // four zeros put the control where the frame keeps it
    EXPECT_EQ(BoundsOf(page.a), Bounds(110, 105, 80, 60));
    EXPECT_EQ(BoundsOf(frame->Grip(0)), Bounds(103, 98, 7, 7));

    frame->SetControl(nullptr);  // detached: nothing to move
    frame->MoveBy(10, 10, 10, 10, true);
    EXPECT_EQ(BoundsOf(page.a), Bounds(110, 105, 80, 60));
}

TEST(ResizeFrameGeometry, AttachingHidingDetachingAndFreeing)
{
    Page page;
    auto* frame = new nsResizeCtrl(page.surface);
    EXPECT_FALSE(frame->Visible());
    EXPECT_EQ(frame->Control(), nullptr);
    EXPECT_EQ(frame->Color(), clBtnFace);
    EXPECT_EQ(frame->Brush()->Style(), bsClear);
    frame->SetParent(page.surface);
    frame->SetControl(page.a);
    int hides = 0;
    TControl* seen = nullptr;
    frame->OnHide = [&](TObject* s) {
        ++hides;
        seen = static_cast<nsResizeCtrl*>(s)->Control();
    };

    // Another control on a visible frame: re-framed, but no enabled state changes.
    frame->SetControl(page.b);
    EXPECT_EQ(BoundsOf(frame), Bounds(243, 113, 74, 54));
    EXPECT_EQ(BoundsOf(frame->Grip(4)), Bounds(309, 159, 7, 7));
    EXPECT_FALSE(page.a->Enabled());
    EXPECT_TRUE(page.b->Enabled());
    frame->SetControl(page.a);

    frame->HideFrame();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(seen, page.a);
    EXPECT_TRUE(page.a->Enabled());
    EXPECT_EQ(frame->Control(), page.a);  // still attached
    EXPECT_FALSE(frame->Visible());
    EXPECT_FALSE(frame->Grip(2)->Visible());
    frame->HideFrame();  // already hidden: nothing, no event
    EXPECT_EQ(hides, 1);

    frame->SetControl(page.a);  // attaching a hidden frame shows it and disables the control
    EXPECT_TRUE(frame->Visible());
    EXPECT_FALSE(page.a->Enabled());
    frame->SetParent(page.surface);  // a parent assignment detaches
    EXPECT_EQ(frame->Control(), nullptr);
    EXPECT_TRUE(page.a->Enabled());
    EXPECT_FALSE(frame->Visible());
    EXPECT_FALSE(frame->Grip(5)->Visible());
    EXPECT_EQ(hides, 1);

    frame->SetControl(page.c);
    frame->HideFrame();
    delete frame;  // OnHide once more, and the control stays enabled
    EXPECT_EQ(hides, 3);
    EXPECT_EQ(seen, page.c);
    EXPECT_TRUE(page.c->Enabled());
    EXPECT_EQ(page.surface->ControlCount(), 4);
}

TEST(ResizeFrameGeometry, ReassigningTheControlAfterItMovedMakesFrameAndGripsFollow)
{
    Page page;
    nsResizeCtrl* frame = page.select(page.a);
    page.a->SetBounds(200, 50, 90, 70);  // as the align commands do
    frame->SetControl(page.a);
    EXPECT_EQ(BoundsOf(frame), Bounds(193, 43, 104, 84));
    EXPECT_EQ(BoundsOf(frame->Grip(0)), Bounds(193, 43, 7, 7));
    EXPECT_EQ(BoundsOf(frame->Grip(4)), Bounds(289, 119, 7, 7));
    EXPECT_EQ(frame->CtrlWidth(), 90);
    frame->MoveBy(1, 0, 0, 0, true);
    EXPECT_EQ(BoundsOf(page.a), Bounds(201, 50, 90, 70));
}

TEST(ResizeFrameGeometry, FreeingThePageWithFramesStillSelectedIsSafe)
{
    Page page;
    page.select(page.a);
    page.select(page.edit);
    delete page.surface;  // frames, grips and objects each freed once
    SUCCEED();
}

TEST(ResizeFrameGeometry, AFailingStepAtTheReleaseStillEndsTheDrag)
{
    Page page;
    nsResizeCtrl* frame = page.select(page.a);
    int ends = 0;
    frame->OnEndEditing = [&](TObject*) { ++ends; };
    frame->GripMouseDown(frame, mbLeft, {}, 40, 30);
    frame->OnResizeCtrlMove = [](TObject*, bool&, int, int, int, int, bool) { throw std::runtime_error("step failed"); };
    EXPECT_THROW(frame->GripMouseMove(frame, {ssLeft}, 45, 30), std::runtime_error);
    EXPECT_TRUE(frame->Tracking());
    EXPECT_THROW(frame->GripMouseUp(frame, mbLeft, {}, 45, 30), std::runtime_error);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(frame->Tracking());
    frame->OnResizeCtrlMove = nullptr;
    frame->GripMouseMove(frame, {}, 80, 80);  // no button: nothing follows the mouse
    EXPECT_EQ(BoundsOf(page.a), Bounds(100, 100, 80, 60));
    frame->GripMouseDown(frame, mbLeft, {}, 40, 30);  // and the handlers are not left busy
    frame->GripMouseUp(frame, mbLeft, {}, 42, 30);
    EXPECT_EQ(BoundsOf(page.a), Bounds(102, 100, 80, 60));
}

// The arrow keys through the application-wide hook, as the main window binds it.
TEST(ResizeFrameGeometry, ArrowKeysNudgeEverySelectedObject)
{
    TApplication app;
    Page page;
    std::vector<nsResizeCtrl*> selection{page.select(page.a), page.select(page.b)};
    app.OnMessage = [&](TMsg& msg, bool& handled) {
        if (msg.message != WM_KEYDOWN || selection.empty())
            return;
        handled = true;
        const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        int d[4] = {0, 0, 0, 0};
        switch (msg.wParam) {
        case VK_LEFT: d[shift ? 2 : 0] = -1; break;
        case VK_RIGHT: d[shift ? 2 : 0] = 1; break;
        case VK_UP: d[shift ? 3 : 1] = -1; break;
        case VK_DOWN: d[shift ? 3 : 1] = 1; break;
        default: return;
        }
        for (nsResizeCtrl* f : selection)
            f->MoveBy(d[0], d[1], d[2], d[3], true);
    };
    QWindow* w = page.window();
    QTest::keyClick(w, Qt::Key_Right);
    QTest::keyClick(w, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(BoundsOf(page.a), Bounds(101, 102, 80, 60));
    EXPECT_EQ(BoundsOf(page.b), Bounds(251, 122, 60, 40));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(w, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(w, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(BoundsOf(page.a), Bounds(101, 102, 76, 59));
    EXPECT_EQ(BoundsOf(page.b), Bounds(251, 122, 56, 39));
    EXPECT_EQ(BoundsOf(selection[0]->Grip(4)), Bounds(176, 160, 7, 7));

    // Left until 4 pixels of the object remain on the page, then no further.
    selection[0]->MoveBy(-160, 0, 0, 0, true);  // a's left at -59, right edge at 17
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(w, Qt::Key_Left);
    EXPECT_EQ(BoundsOf(page.a), Bounds(-72, 102, 76, 59));
    EXPECT_EQ(BoundsOf(page.b), Bounds(231, 122, 56, 39));
    app.OnMessage = nullptr;
}

// Renders a selection to ResizeFrame.png in the temporary folder for a look by eye, and checks
// the grip pixels.
TEST(ResizeFrameGeometry, RendersBlackGripsWithWhiteOutlinesAndNothingOfTheFrame)
{
    Page page;
    page.select(page.a);
    nsResizeCtrl* frame = page.select(page.edit);
    frame->MoveBy(-20, 0, 30, 10, true);
    const QImage image = page.surface->Widget()->grab().toImage();
    image.save(QDir::temp().absoluteFilePath(QStringLiteral("ResizeFrame.png")));
    // Grip 0 of a at (93, 93): white outline, black inside.
    EXPECT_EQ(image.pixelColor(93, 93), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(99, 99), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(96, 96), QColor(Qt::black));
    // The frame's margin between the grips shows the page.
    EXPECT_EQ(image.pixelColor(120, 96), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(96, 110), QColor(Qt::white));
}
