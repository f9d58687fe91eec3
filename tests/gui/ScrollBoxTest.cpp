// The scroll box: ranges from the children, bars that show when needed, scrolling that moves the
// children (on screen too), the wheel, dragging the thumb, the focused control brought into view,
// a pop-up menu opened by the keys where its control shows, and its form-description properties.
#include "GuiTestSupport.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/Menus.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/StdCtrls.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A shown form holding a 200 x 150 scroll box without a frame.
struct ShownScrollBox : ShownForm {
    TScrollBox* box;
    ShownScrollBox() : ShownForm(300, 250)
    {
        box = new TScrollBox(&form);
        box->SetParent(&form);
        // With no frame the client area is the full 200 x 150, which the sums in the tests rely
        // on.
        box->SetBorderStyle(bsNone);
        box->SetBounds(0, 0, 200, 150);
    }
    // The form owns the panel, while the box is its parent and so scrolls it.
    TPanel* child(int left, int top, int width, int height, TColor color = clWhite)
    {
        auto* p = new TPanel(&form);
        p->SetParent(box);
        p->SetBevelOuter(bvNone);
        p->SetColor(color);
        // Set after the parent, so the position is taken in the box's current view: with the box
        // scrolled by 200, a left of 10 lies at 210 on the whole area.
        p->SetBounds(left, top, width, height);
        return p;
    }
    QScrollBar* bar(Qt::Orientation o) const
    {
        // Looking at direct children alone keeps out scroll bars that belong to controls inside
        // the box.
        for (QScrollBar* b : box->Widget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
            if (b->orientation() == o)
                return b;
        }
        return nullptr;
    }
    // `delta` is in Qt's angle units, 120 to a wheel notch. A negative value turns the wheel
    // towards the user and scrolls down.
    void wheel(int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = box->ClientWidget();
        const QPointF pos(10, 10);
        // The pixel delta stays empty, so the angle delta alone decides how far to scroll.
        QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
};

int barExtent()
{
    // Asked of the style in use, so the expected sizes do not depend on one theme's bar width.
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

} // namespace

TEST(ScrollBox, RangesFollowTheChildrenAndBarsShowOnlyWhenNeeded)
{
    ShownScrollBox s;
    TPanel* page = s.child(10, 20, 150, 100);
    // A range reaches to the farthest child edge: 10 + 150 across and 20 + 100 down. Both fit in
    // 200 x 150, so no bar is needed.
    EXPECT_EQ(s.box->HorzScrollBar()->Range(), 160);
    EXPECT_EQ(s.box->VertScrollBar()->Range(), 120);
    EXPECT_FALSE(s.box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(s.box->ClientWidth(), 200);

    // Taller than the box: the vertical bar shows and narrows the client area.
    page->SetHeight(400);
    EXPECT_EQ(s.box->VertScrollBar()->Range(), 420);
    EXPECT_TRUE(s.box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(s.box->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(s.box->ClientWidth(), 200 - barExtent());
    EXPECT_TRUE(s.bar(Qt::Vertical)->isVisible());
    // The width now just overflows the narrowed area: both bars show.
    page->SetWidth(200 - barExtent());
    // The right edge is now at 10 + 200 less the bar extent, 10 beyond the client width that the
    // vertical bar leaves. The horizontal bar is therefore needed because of the vertical one.
    EXPECT_TRUE(s.box->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(s.box->ClientHeight(), 150 - barExtent());

    // A hidden bar does not show even when the content overflows.
    s.box->HorzScrollBar()->SetVisible(false);
    EXPECT_FALSE(s.box->HorzScrollBar()->IsScrollBarVisible());
    // A bar switched off gives its strip back to the client area, though the content still
    // overflows.
    EXPECT_EQ(s.box->ClientHeight(), 150);
}

TEST(ScrollBox, PositionMovesTheChildrenAndStaysInRange)
{
    ShownScrollBox s;
    // Without a vertical bar the client width stays 200, so the largest position below is simply
    // the range less 200.
    s.box->VertScrollBar()->SetVisible(false);
    TPanel* page = s.child(0, 0, 500, 100);
    TPanel* other = s.child(20, 10, 30, 30);
    TScrollBox& box = *s.box;
    box.HorzScrollBar()->SetPosition(120);
    EXPECT_EQ(box.HorzScrollBar()->Position(), 120);
    // The position is taken off each child's left: 0 - 120 here and 20 - 120 for the other panel.
    EXPECT_EQ(page->Left(), -120);
    EXPECT_EQ(other->Left(), -100);
    EXPECT_EQ(s.bar(Qt::Horizontal)->value(), 120);
    EXPECT_EQ(box.HorzScrollBar()->Range(), 500);  // the range does not move with the children

    // At most Range less the client width; never below 0.
    box.HorzScrollBar()->SetPosition(10000);
    // 500 - 200 = 300 is the last position that still fills the view.
    EXPECT_EQ(box.HorzScrollBar()->Position(), 300);
    EXPECT_EQ(page->Left(), -300);
    box.HorzScrollBar()->SetPosition(-5);
    EXPECT_EQ(box.HorzScrollBar()->Position(), 0);
    EXPECT_EQ(page->Left(), 0);

    // Content that shrinks pulls the position back, children with it.
    box.HorzScrollBar()->SetPosition(300);
    page->SetWidth(250);
    // The largest position is now 250 - 200 = 50. At a width of 100, below, everything fits and it
    // falls to 0.
    EXPECT_EQ(box.HorzScrollBar()->Position(), 50);
    EXPECT_EQ(page->Left(), -50);
    page->SetWidth(100);
    EXPECT_EQ(box.HorzScrollBar()->Position(), 0);
    EXPECT_EQ(page->Left(), 0);
    EXPECT_FALSE(s.bar(Qt::Horizontal)->isVisible());

    // A child placed while scrolled keeps its place on the scrolled area.
    page->SetWidth(600);
    // A width of 600 allows positions up to 400, so 200 is taken as it is.
    box.HorzScrollBar()->SetPosition(200);
    TPanel* late = s.child(10, 0, 10, 10);
    box.HorzScrollBar()->SetPosition(0);
    // Placed at 10 in a view scrolled by 200, the panel lies at 210 on the whole area, which shows
    // once the position is back at 0.
    EXPECT_EQ(late->Left(), 210);
}

TEST(ScrollBox, ScrolledChildrenShowWhereTheyMovedAndGetTheMouseThere)
{
    ShownScrollBox s;
    s.child(0, 0, 180, 600, clWhite);
    // Created after the white panel and overlapping it, so it must be painted on top for the pixel
    // checks to find red.
    s.child(0, 300, 180, 40, clRed);
    auto* shape = new TShape(&s.form);
    shape->SetParent(s.box);
    shape->SetBounds(0, 400, 50, 50);
    // Starts at a point no click on the shape can give, so a handler that never ran fails the
    // check.
    TPoint pressed{-1, -1};
    shape->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { pressed = {x, y}; };

    s.box->VertScrollBar()->SetPosition(250);
    // Lets pending moves and repaints run before the picture is taken.
    QApplication::processEvents();
    const QImage shot = s.box->Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, 60), QColor(Qt::red));    // 300 - 250 = 50 .. 90
    // This row and the one at 95 lie five pixels above and below the red band, so a band drawn at
    // a wrong offset is noticed.
    EXPECT_EQ(shot.pixelColor(50, 45), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(50, 95), QColor(Qt::white));

    // The windowless shape at 400 - 250 = 150 lies beyond the visible 150 rows; scroll it in.
    s.box->ScrollInView(shape);
    // The shape's lower edge is at 400 + 50 = 450. The box scrolls just far enough to put that
    // edge at the bottom of the client area.
    EXPECT_EQ(s.box->VertScrollBar()->Position(), 450 - s.box->ClientHeight());
    // Read after scrolling, since the shape's top has moved with the position.
    const int shapeTop = shape->Top();
    // The click goes to the box's client widget, which must find the shape under it and pass on
    // the point relative to the shape's corner: (7, 9).
    QTest::mouseClick(s.box->ClientWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(7, shapeTop + 9));
    EXPECT_EQ(pressed, (TPoint{7, 9}));
}

TEST(ScrollBox, TheWheelScrollsUnlessAHandlerTookIt)
{
    ShownScrollBox s;
    s.child(0, 0, 100, 1000);
    TControlScrollBar* vert = s.box->VertScrollBar();
    vert->SetIncrement(10);
    // One notch scrolls the desktop's number of lines, with the bar's increment as the height of a
    // line.
    const int notch = QApplication::wheelScrollLines() * 10;
    s.wheel(-120);
    EXPECT_EQ(vert->Position(), notch);
    s.wheel(-60);  // half notches add up
    // Half a notch, 60 of 120, moves nothing yet; it is kept until the next half completes it.
    EXPECT_EQ(vert->Position(), notch);
    s.wheel(-60);
    EXPECT_EQ(vert->Position(), 2 * notch);
    s.wheel(120);
    EXPECT_EQ(vert->Position(), notch);

    // Captured by reference, so changing it later switches what the installed handler answers.
    bool take = true;
    int seen = 0;
    s.box->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool& handled) {
        ++seen;
        handled = take;
    };
    s.wheel(-120);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(vert->Position(), notch);
    take = false;
    s.wheel(-120);
    // Exactly one notch further: the turn the handler took was dropped, not saved up for later.
    EXPECT_EQ(vert->Position(), 2 * notch);
}

TEST(ScrollBox, DraggingTheThumbScrollsAtOnceOnlyWhileTracking)
{
    for (bool tracking : {false, true}) {
        SCOPED_TRACE(tracking);
        // Built anew in each round, so the second starts at position 0 again.
        ShownScrollBox s;
        s.child(0, 0, 100, 1500);
        s.box->VertScrollBar()->SetTracking(tracking);
        QScrollBar* bar = s.bar(Qt::Vertical);
        // The bar's own initStyleOption() is protected, so the option is filled by hand. Its
        // values must match the bar's, or the style would compute a thumb rectangle other than the
        // one on screen.
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = Qt::Vertical;
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = opt.sliderValue = bar->value();
        opt.pageStep = bar->pageStep();
        opt.singleStep = bar->singleStep();
        opt.subControls = QStyle::SC_All;
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
        // The press has to land on the thumb; on the groove beside it the bar would page instead
        // of drag.
        const QPoint from = thumb.center();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(bar, from + QPoint(0, 30));
        // The button is still down here. Without tracking the children wait for the release; with
        // it they follow the thumb.
        if (tracking)
            EXPECT_GT(s.box->VertScrollBar()->Position(), 0);
        else
            EXPECT_EQ(s.box->VertScrollBar()->Position(), 0);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 30));
        EXPECT_GT(s.box->VertScrollBar()->Position(), 0);
        // The child started at top 0, so its top is the negated position in both modes.
        EXPECT_EQ(s.box->Controls(0)->Top(), -s.box->VertScrollBar()->Position());
    }
}

TEST(ScrollBox, AlignedChildrenShareTheVisibleAreaAndDoNotScroll)
{
    ShownScrollBox s;
    s.box->SetBorderStyle(bsSingle);
    auto* header = new TPanel(&s.form);
    header->SetParent(s.box);
    header->SetHeight(20);
    header->SetAlign(alTop);
    // At 30 + 500 = 530 this child needs the vertical bar, which also narrows the aligned header.
    TPanel* page = s.child(0, 30, 100, 500);
    // Inside the two-pixel frame, beside the vertical bar.
    EXPECT_EQ(header->BoundsRect(), Rect(0, 0, 196 - barExtent(), 20));
    s.box->VertScrollBar()->SetPosition(100);
    EXPECT_EQ(header->Top(), 0);
    // The ordinary child moves from 30 to 30 - 100 = -70, while the aligned header keeps its place
    // at the top.
    EXPECT_EQ(page->Top(), -70);
}

TEST(ScrollBox, LoadsFromAFormDescription)
{
    const char* text =
        "object F: TForm\n"
        "  Width = 400\n"
        "  Height = 300\n"
        "  object Box: TScrollBox\n"
        "    Align = alClient\n"
        "    BorderStyle = bsNone\n"
        "    HorzScrollBar.Tracking = True\n"
        "    VertScrollBar.Increment = 16\n"
        "    VertScrollBar.Tracking = True\n"
        "    VertScrollBar.Smooth = True\n"
        "    OnResize = BoxResize\n"
        "    OnEnter = BoxEnter\n"
        "    object Page: TPanel\n"
        "      Left = 0\n"
        "      Top = 0\n"
        "      Width = 100\n"
        "      Height = 700\n"
        "    end\n"
        "  end\n"
        "end\n";
    struct Handlers : TForm {
        explicit Handlers(TComponent* owner) : TForm(owner)
        {
            // Handlers are registered by name in the constructor, so they are known by the time
            // the description's OnResize and OnEnter are read.
            RegisterHandler("BoxResize", &Handlers::BoxResize);
            RegisterHandler("BoxEnter", &Handlers::BoxEnter);
        }
        void BoxResize(TObject*) { ++resizes; }
        void BoxEnter(TObject*) {}
        int resizes = 0;
    } form(nullptr);
    ReadFormText(&form, QString::fromUtf8(text), "s.form");
    auto* box = dynamic_cast<TScrollBox*>(form.FindComponent("Box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->BoundsRect(), Rect(0, 0, 400, 300));
    EXPECT_TRUE(box->HorzScrollBar()->Tracking());
    EXPECT_TRUE(box->VertScrollBar()->Tracking());
    EXPECT_EQ(box->VertScrollBar()->Increment(), 16);
    // The page starts at 0 and is 700 high; its range comes from the nested child, not from a
    // property in the text.
    EXPECT_EQ(box->VertScrollBar()->Range(), 700);
    EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_TRUE(box->OnEnter != nullptr);
    // Sizing and aligning the box during loading must not call OnResize. The first change of the
    // form's size afterwards calls it once.
    EXPECT_EQ(form.resizes, 0);
    form.SetBounds(0, 0, 400, 320);
    EXPECT_EQ(form.resizes, 1);
}

TEST(ScrollBox, TheFocusedControlComesIntoViewAndALargeOneThatShowsStays)
{
    ShownScrollBox s;
    std::vector<std::string> log;
    auto* large = new LoggingControl(&s.form, &log, "large");
    large->SetParent(s.box);
    large->SetBounds(0, 0, 180, 400);
    auto* below = new TEdit(&s.form);
    below->SetParent(s.box);
    below->SetBounds(10, 500, 100, 21);
    below->SetFocus();
    QApplication::processEvents();
    EXPECT_GE(below->Top(), 0);
    EXPECT_LE(below->Top() + below->Height(), s.box->ClientHeight()) << "scrolled as little as needed";
    // Together with the check above, the edit's lower edge must lie within the last five rows of
    // the view, so the box did not scroll further than it had to.
    EXPECT_GT(below->Top() + below->Height(), s.box->ClientHeight() - 5);
    // A control larger than the view that shows already keeps the view where it is.
    s.box->VertScrollBar()->SetPosition(100);
    // At position 100 the control covers rows 100 to 400 of its own height, more than the view can
    // hold, so scrolling would not show more of it.
    large->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(s.box->VertScrollBar()->Position(), 100);
}

// The Menu key opens a control's pop-up menu at the top left of the part of the control that
// the box shows, not at its own corner scrolled out of view.
TEST(ScrollBox, TheMenuKeyOpensAPopupAtThePartOfItsControlThatShows)
{
    ShownScrollBox s;
    std::vector<std::string> log;
    auto* large = new LoggingControl(&s.form, &log, "large");
    large->SetParent(s.box);
    large->SetBounds(20, 0, 160, 400);
    large->SetPopupMenu(new TPopupMenu(&s.form));
    s.box->VertScrollBar()->SetPosition(100);
    large->SetFocus();
    QApplication::processEvents();
    // If taking the focus had scrolled the box, the expected point below would no longer hold, so
    // the test stops here.
    ASSERT_EQ(s.box->VertScrollBar()->Position(), 100);
    std::vector<QPoint> popups;
    // Takes the place of the real menu, which would wait for the user, and notes where it was to
    // open. The null answer means no item was chosen.
    TScopedPopupMenuHandler hook([&](TPopupMenu*, int x, int y) -> TMenuItem* {
        popups.emplace_back(x, y);
        return nullptr;
    });
    QTest::keyClick(large->Widget(), Qt::Key_Menu);
    ASSERT_EQ(popups.size(), 1u);
    // The control's own corner is at (20, -100) in the client area. Its visible part starts at
    // (20, 0), and the menu wants that point in screen coordinates.
    EXPECT_EQ(popups[0], s.box->ClientWidget()->mapToGlobal(QPoint(20, 0)));
}
