/*
 * Checks that controls built with TWindowOnDemand get a platform window only once one is needed.
 * The first test builds a tree that is never shown and reads positions, state and even painted
 * pixels from it without a window. The other two bring windows about through a visible parent,
 * through Show, or through HandleNeeded on a child. They then check that what was set beforehand,
 * such as bounds, enabled state and stacking order, has reached the widget.
 */
#include "GuiTestSupport.h"

#include "platform/gui/WinControl.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A custom control without a window until one is needed; it paints a filled rectangle.
class Lazy : public TCustomControl {
public:
    // The tag argument selects the base constructor that puts off making the window.
    explicit Lazy(TComponent* owner) : TCustomControl(owner, TWindowOnDemand{}) {}
    int paints = 0;

protected:
    void Paint() override
    {
        ++paints;
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(Rect(0, 0, Width(), Height()));
    }
};

} // namespace

TEST(WindowOnDemand, ATreeThatIsNeverShownMakesNoWindow)
{
    Lazy root(nullptr);
    root.SetBounds(0, 0, 800, 600);
    std::vector<Lazy*> children;
    // Each of these setters has to store its value without asking for a window. The remainders mix
    // the states: number 7 is disabled (odd) but visible (7 % 3 = 1).
    for (int i = 0; i < 500; ++i) {
        auto* band = new Lazy(&root);
        band->SetParent(&root);
        band->SetBounds(10, i, 100, 20);
        band->SetEnabled(i % 2 == 0);
        band->Font()->SetHeight(-20);
        band->SetVisible(i % 3 != 0);
        band->Invalidate();
        children.push_back(band);
    }
    EXPECT_FALSE(root.HandleAllocated());
    for (Lazy* c : children)
        EXPECT_FALSE(c->HandleAllocated());
    EXPECT_EQ(root.ControlCount(), 500);
    EXPECT_EQ(root.Controls(499), children.back());
    EXPECT_EQ(children[7]->Left(), 10);
    EXPECT_EQ(children[7]->Top(), 7);
    EXPECT_FALSE(children[7]->Enabled());
    // The child's left edge of 10 plus the point's 1 gives 11, with the root at 0.
    EXPECT_EQ(children[7]->ClientToScreen({1, 2}).X, 11) << "positions add up without windows";

    // Painting onto a picture needs no window either.
    QImage image(100, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Number 0 was made invisible in the loop (0 % 3 = 0), yet PaintTo still draws it.
    children[0]->PaintTo(&painter);
    painter.end();
    EXPECT_EQ(image.pixel(50, 10), qRgb(255, 0, 0));
    EXPECT_FALSE(children[0]->HandleAllocated());
}

TEST(WindowOnDemand, AWindowIsMadeWhenAskedOrShownAndTakesTheControlsState)
{
    ShownForm shown;
    Lazy* lazy = new Lazy(&shown.form);
    // Set before there is a parent, so the window made later has to pick these values up.
    lazy->SetBounds(5, 6, 70, 30);
    lazy->SetEnabled(false);
    EXPECT_FALSE(lazy->HandleAllocated());
    lazy->SetParent(&shown.form);
    ASSERT_TRUE(lazy->HandleAllocated()) << "shown on a parent that has a window";
    EXPECT_EQ(lazy->Widget()->geometry(), QRect(5, 6, 70, 30));
    EXPECT_FALSE(lazy->Widget()->isEnabled());
    EXPECT_TRUE(lazy->Widget()->isVisible());
    EXPECT_EQ(lazy->Widget()->parentWidget(), shown.form.Widget());

    // A hidden one waits; a later sibling with a window stays above it when it gets its own.
    Lazy* below = new Lazy(&shown.form);
    below->SetVisible(false);
    below->SetParent(&shown.form);
    Lazy* above = new Lazy(&shown.form);
    above->SetParent(&shown.form);
    EXPECT_FALSE(below->HandleAllocated());
    below->SetBounds(0, 0, 10, 10);
    below->Show();
    ASSERT_TRUE(below->HandleAllocated());
    const QObjectList stack = shown.form.Widget()->children();
    // Qt lists child widgets from bottom to top, so a lower index means further down. The window
    // made last must therefore be slotted in by control order, not appended.
    EXPECT_LT(stack.indexOf(below->Widget()), stack.indexOf(above->Widget()));

    // Asking for the window of a child makes its parents' too.
    Lazy parent(nullptr);
    Lazy* child = new Lazy(&parent);
    child->SetParent(&parent);
    EXPECT_FALSE(parent.HandleAllocated());
    child->HandleNeeded();
    EXPECT_TRUE(parent.HandleAllocated());
    EXPECT_EQ(child->Widget()->parentWidget(), parent.Widget());
}

TEST(WindowOnDemand, AHiddenFormMakesNoWindowsForItsTreeUntilItShows)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    auto* panel = new Lazy(&form);
    panel->SetParent(&form);
    auto* inner = new Lazy(&form);
    inner->SetParent(panel);
    inner->SetBounds(3, 4, 20, 10);
    // Having a parent is not enough here, because the form itself has not been shown.
    EXPECT_FALSE(panel->HandleAllocated());
    EXPECT_FALSE(inner->HandleAllocated());
    // Showing the form makes the windows at both levels, the panel's and that of the control
    // inside it.
    form.Show();
    ASSERT_TRUE(panel->HandleAllocated());
    ASSERT_TRUE(inner->HandleAllocated());
    EXPECT_TRUE(inner->Widget()->isVisible());
    EXPECT_EQ(inner->Widget()->geometry(), QRect(3, 4, 20, 10));
    form.Hide();
}
