// Aligned children: docking order, following the parent's size and their siblings' changes,
// and OnResize.
#include "GuiTestSupport.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/FormReader.h"

#include <gtest/gtest.h>

namespace {

// The bounds are set before the alignment because docking reads them: the position decides the
// order among controls of one edge, and the size across the edge (width for left and right, height
// for top and bottom) is kept. The alignment works out the rest.
TPanel* docked(TWinControl* parent, TAlign align, int left, int top, int width, int height)
{
    auto* p = new TPanel(parent);
    p->SetParent(parent);
    p->SetBounds(left, top, width, height);
    p->SetAlign(align);
    return p;
}

} // namespace

TEST(Align, EdgesTakeTheirShareInOrderAndClientFillsTheRest)
{
    // The form is never shown, so docking has to work without a visible window.
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    // Created in mixed order, with the client second, to show that the kind of edge decides the
    // layout and not the order of creation.
    TPanel* left = docked(&form, alLeft, 0, 0, 50, 10);
    TPanel* client = docked(&form, alClient, 0, 0, 10, 10);
    TPanel* right = docked(&form, alRight, 0, 0, 40, 10);
    TPanel* bottom = docked(&form, alBottom, 0, 0, 10, 20);
    TPanel* top = docked(&form, alTop, 0, 0, 10, 30);

    // Top and bottom span the whole width; left and right the height between them.
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 300, 30));
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 180, 300, 200));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 30, 50, 180));
    EXPECT_EQ(right->BoundsRect(), Rect(260, 30, 300, 180));
    // The client gets 300 - 50 - 40 = 210 across and 200 - 30 - 20 = 150 down.
    EXPECT_EQ(client->BoundsRect(), Rect(50, 30, 260, 180));

    // Right and bottom keep their thickness and follow the far edges: 400 - 40 = 360 and 300 - 20
    // = 280.
    form.SetBounds(0, 0, 400, 300);
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 280, 400, 300));
    EXPECT_EQ(right->BoundsRect(), Rect(360, 30, 400, 280));
    EXPECT_EQ(client->BoundsRect(), Rect(50, 30, 360, 280));

    // A docked sibling that grows or hides takes the others with it.
    top->SetHeight(50);
    EXPECT_EQ(client->BoundsRect(), Rect(50, 50, 360, 280));
    left->Hide();
    EXPECT_EQ(client->BoundsRect(), Rect(0, 50, 360, 280));
    left->Show();
    EXPECT_EQ(client->BoundsRect(), Rect(50, 50, 360, 280));
    // Undocking frees the space; a client control takes no notice of its own size request.
    top->SetAlign(alNone);
    EXPECT_EQ(client->BoundsRect(), Rect(50, 0, 360, 280));
    client->SetBounds(0, 0, 5, 5);
    EXPECT_EQ(client->BoundsRect(), Rect(50, 0, 360, 280));
    // Deleting a docked control also frees its space: the client's right edge moves from 360 to
    // 400.
    delete right;
    EXPECT_EQ(client->BoundsRect(), Rect(50, 0, 400, 280));
}

TEST(Align, ControlsOfOneEdgeKeepTheOrderOfTheirPositions)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    // Created first but placed at 120, it must give way to the panel at 0 that is docked later,
    // and ends at 100, right after that panel's width.
    TPanel* second = docked(&form, alLeft, 120, 0, 20, 10);
    TPanel* first = docked(&form, alLeft, 0, 0, 100, 10);
    EXPECT_EQ(first->Left(), 0);
    EXPECT_EQ(second->Left(), 100);
    // Moved to the left of the first one, the second goes first.
    second->SetLeft(-5);
    EXPECT_EQ(second->Left(), 0);
    EXPECT_EQ(first->Left(), 20);
    // Bottom ones count from the bottom edge: the lowest stays lowest.
    TPanel* lowest = docked(&form, alBottom, 0, 190, 10, 10);
    // Asked for at 150 to 180, it is moved down to rest on the lowest panel, at 160 to 190. The
    // left panels lose both heights: 200 - 10 - 30 = 160.
    TPanel* above = docked(&form, alBottom, 0, 150, 10, 30);
    EXPECT_EQ(lowest->BoundsRect(), Rect(0, 190, 300, 200));
    EXPECT_EQ(above->BoundsRect(), Rect(0, 160, 300, 190));
    EXPECT_EQ(first->BoundsRect(), Rect(20, 0, 120, 160));
}

TEST(Align, ResizeFiresAfterTheSizeChangedAndNotWhileReading)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    TPanel* client = docked(&form, alClient, 0, 0, 10, 10);
    std::vector<TRect> seen;
    // Attached after docking, so the first layout is not counted. It records the bounds at the
    // moment of the event, which must already be the new ones.
    client->OnResize = [&](TObject* sender) {
        EXPECT_EQ(sender, client);
        seen.push_back(client->BoundsRect());
    };
    form.SetBounds(0, 0, 250, 150);
    form.SetBounds(10, 10, 250, 150);  // moved only
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], Rect(0, 0, 250, 150));

    const char* text =
        "object F: TForm\n"
        "  Width = 320\n"
        "  Height = 240\n"
        "  OnResize = Resized\n"
        "  object Tools: TPanel\n"
        "    Top = 0\n"
        "    Height = 41\n"
        "    Align = alTop\n"
        "  end\n"
        "  object Side: TPanel\n"
        "    Width = 90\n"
        "    Align = alLeft\n"
        "    OnResize = Resized\n"
        "  end\n"
        "  object Main: TPanel\n"
        "    Align = alClient\n"
        "  end\n"
        "end\n";
    // The form text names its handler "Resized", and the constructor registers it so that the name
    // is known before reading starts. The form and its Side panel share it, so the count covers
    // both.
    struct Handlers : TForm {
        explicit Handlers(TComponent* owner) : TForm(owner) { RegisterHandler("Resized", &Handlers::Resized); }
        void Resized(TObject*) { ++resizes; }
        int resizes = 0;
    } loaded(nullptr);
    ReadFormText(&loaded, QString::fromUtf8(text), "l.form");
    // Reading sets sizes and docks the panels, yet none of that may call the handler.
    EXPECT_EQ(loaded.resizes, 0);
    auto* main = dynamic_cast<TPanel*>(loaded.FindComponent("Main"));
    ASSERT_TRUE(main);
    // Main has no bounds in the text; they come from its siblings, 90 from Side's width and 41
    // from Tools' height.
    EXPECT_EQ(main->BoundsRect(), Rect(90, 41, 320, 240));
    loaded.SetBounds(0, 0, 400, 240);  // wider only: the side panel keeps its size
    EXPECT_EQ(loaded.resizes, 1);
    EXPECT_EQ(main->BoundsRect(), Rect(90, 41, 400, 240));
}

TEST(Align, AWindowResizedByTheWindowSystemLaysItsControlsOut)
{
    ShownForm f(300, 200);
    TPanel* client = docked(&f.form, alClient, 0, 0, 10, 10);
    int resizes = 0;
    f.form.OnResize = [&](TObject*) { ++resizes; };
    // Resizes the Qt widget behind the form's back, without SetBounds. The form has to take over
    // the size, lay out its client and report one resize, not a second one for its own update.
    f.form.Widget()->resize(360, 220);
    QApplication::processEvents();
    EXPECT_EQ(f.form.Width(), 360);
    EXPECT_EQ(client->BoundsRect(), Rect(0, 0, 360, 220));
    EXPECT_EQ(resizes, 1);
}
