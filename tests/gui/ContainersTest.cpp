// Splitters dragged with the mouse, group boxes, page controls with hidden tabs, status bars
// with their panels, and a form description that uses them all.
#include "GuiTestSupport.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Splitter.h"
#include "platform/gui/StatusBar.h"

#include <QApplication>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

// The parent also owns the panel, so freeing the parent frees it. Bounds go in before the
// alignment, which then overrides what it governs: with alLeft the width of 100 stays while the
// height of 10 is stretched to the form's 200.
TPanel* docked(TWinControl* parent, TAlign align, int left, int top, int width, int height)
{
    auto* p = new TPanel(parent);
    p->SetParent(parent);
    p->SetBounds(left, top, width, height);
    p->SetAlign(align);
    return p;
}

QTabBar* tabBarOf(TPageControl* pages)
{
    // Searches the widget's descendants and gives null when there is no tab bar, so the caller
    // asserts the result before using it.
    return pages->Widget()->findChild<QTabBar*>();
}

// Columns of the image between x0 and x1 (exclusive) holding a pixel darker than mid grey.
std::vector<int> inkColumns(const QImage& image, int x0, int x1, int y0, int y1)
{
    // The break after the first dark pixel enters a column once, and x rises, so front() is the
    // leftmost inked column and back() the rightmost. A grey of 100 or lighter counts as
    // background, and an empty result means no ink.
    std::vector<int> columns;
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            if (qGray(image.pixel(x, y)) < 100) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

} // namespace

TEST(Splitter, DraggingResizesTheNeighbourWithinMinSize)
{
    ShownForm f(300, 200);
    TPanel* side = docked(&f.form, alLeft, 0, 0, 100, 10);
    auto* splitter = new TSplitter(&f.form);
    splitter->SetParent(&f.form);
    // Left 100 is the side panel's right edge, so the splitter docks against that panel, the
    // neighbour it resizes.
    splitter->SetLeft(100);
    TPanel* client = docked(&f.form, alClient, 0, 0, 10, 10);
    // The mouse positions below are worked out from this layout, so the test stops here if it
    // differs.
    ASSERT_EQ(splitter->BoundsRect(), Rect(100, 0, 103, 200));
    int moved = 0;
    splitter->OnMoved = [&](TObject*) { ++moved; };

    struct Case {
        int to;      // where the mouse is let go
        int width;   // the side panel's width then
    };
    // From x 101: 40 to the right, far left (MinSize 30), far right (room for MinSize of the rest).
    for (const Case& c : {Case{141, 140}, Case{5, 30}, Case{299, 300 - 3 - 30}}) {
        SCOPED_TRACE(c.to);
        // One pixel inside the splitter, in the form's coordinates, as the mouse events go to the
        // form's widget.
        const int grip = splitter->Left() + 1;
        QTest::mousePress(f.form.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(grip, 50));
        // A stop halfway makes the drag two moves, so the final width has to reflect the whole
        // distance from the press: 20 and then 40 in the first case, not 60.
        QTest::mouseMove(f.form.Widget(), QPoint(grip + (c.to - 101) / 2, 50));
        QTest::mouseMove(f.form.Widget(), QPoint(grip + c.to - 101, 50));
        QTest::mouseRelease(f.form.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(grip + c.to - 101, 50));
        EXPECT_EQ(side->Width(), c.width);
        EXPECT_EQ(splitter->Left(), c.width);
        EXPECT_EQ(client->Left(), c.width + 3);
        // Put back for the next case.
        side->SetWidth(100);
    }
    // One event for each of the three drags: neither the halfway moves nor setting the width back
    // from code adds to the count.
    EXPECT_EQ(moved, 3);
}

TEST(Splitter, ABottomSplitterGrowsItsNeighbourUpwards)
{
    ShownForm f(300, 200);
    TPanel* client = docked(&f.form, alClient, 0, 0, 10, 10);
    TPanel* bottom = docked(&f.form, alBottom, 0, 150, 10, 50);
    auto* splitter = new TSplitter(&f.form);
    splitter->SetAlign(alBottom);
    // Top 140 lies above the bottom panel's 150, which puts the splitter on that panel's upper
    // side. The height of 4 is kept and the width stretched, giving 146 to 150.
    splitter->SetBounds(0, 140, 10, 4);
    splitter->SetParent(&f.form);
    ASSERT_EQ(splitter->BoundsRect(), Rect(0, 146, 300, 150));
    QTest::mousePress(f.form.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 147));
    QTest::mouseMove(f.form.Widget(), QPoint(50, 127));
    QTest::mouseRelease(f.form.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 127));
    // The mouse went up by 20, from 147 to 127, so the panel's top goes from 150 to 130 while its
    // bottom edge stays at 200. The splitter then takes 126 to 130 and the client ends at 126.
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 130, 300, 200));
    EXPECT_EQ(client->BoundsRect(), Rect(0, 0, 300, 126));
}

TEST(GroupBox, AlignedChildrenStayInsideTheFrameBelowTheCaption)
{
    ShownForm f(300, 200);
    auto* box = new TGroupBox(&f.form);
    box->SetParent(&f.form);
    box->SetBounds(0, 0, 200, 100);
    box->SetCaption("Search Text");
    // The 10 by 10 size is a placeholder, since alClient fills whatever area the group box leaves
    // to its children. The checks are inequalities, so they fix no exact frame width or caption
    // height.
    TPanel* inner = docked(box, alClient, 0, 0, 10, 10);
    EXPECT_GT(inner->Top(), 8);  // below the caption
    EXPECT_GT(inner->Left(), 0);
    EXPECT_LT(inner->BoundsRect().Right, 200);
    EXPECT_LT(inner->BoundsRect().Bottom, 100);
}

TEST(PageControl, TabsShowThePagesAndHiddenTabsAreSkipped)
{
    ShownForm f(300, 250);
    auto* pages = new TPageControl(&f.form);
    pages->SetParent(&f.form);
    pages->SetBounds(0, 0, 193, 250);
    auto* thumbs = new TTabSheet(&f.form);
    // Joining the page control is what adds the page and its tab; the form remains the owner. The
    // order of these calls gives the page order.
    thumbs->SetPageControl(pages);
    thumbs->SetCaption("ThumbNails");
    auto* search = new TTabSheet(&f.form);
    search->SetPageControl(pages);
    search->SetCaption("Search Results");
    QTabBar* bar = tabBarOf(pages);
    ASSERT_TRUE(bar);

    // The first page shows, filling the area below the tabs.
    EXPECT_EQ(pages->ActivePage(), thumbs);
    EXPECT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->tabText(1), QStringLiteral("Search Results"));
    EXPECT_EQ(thumbs->BoundsRect(), pages->DisplayRect());
    EXPECT_GE(thumbs->Top(), bar->height());
    EXPECT_TRUE(thumbs->Widget()->isVisible());
    EXPECT_FALSE(search->Visible());

    // A click on a tab asks OnChanging, shows the page, then fires OnChange.
    bool allow = false;
    std::vector<std::string> log;
    // Both the flag and the log are captured by reference, so this one handler refuses the first
    // click and permits the second.
    pages->OnChanging = [&](TObject*, bool& a) {
        log.push_back("changing");
        a = allow;
    };
    // Logs the caption of the page active at the time of the event, so the entry shows that the
    // switch came before OnChange.
    pages->OnChange = [&](TObject*) { log.push_back("change " + pages->ActivePage()->Caption().toStdString()); };
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
    EXPECT_EQ(pages->ActivePage(), thumbs);
    // A refused click must leave the tab bar on the old tab too, or the bar and the page shown
    // would disagree.
    EXPECT_EQ(bar->currentIndex(), 0);
    allow = true;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
    EXPECT_EQ(pages->ActivePage(), search);
    EXPECT_EQ(log, (std::vector<std::string>{"changing", "changing", "change Search Results"}));
    EXPECT_TRUE(search->Widget()->isVisible());
    EXPECT_FALSE(thumbs->Widget()->isVisible());

    // Hiding the active page's tab moves to the next tab shown; code changes fire nothing.
    log.clear();
    pages->SetActivePage(thumbs);
    thumbs->SetTabVisible(false);
    EXPECT_EQ(pages->ActivePage(), search);
    EXPECT_EQ(bar->count(), 1);
    // TabIndex counts shown tabs and is -1 for a hidden one, while PageIndex counts all pages.
    // Hiding the first tab moves the second from tab 1 to tab 0, yet the hidden page keeps page
    // index 0.
    EXPECT_EQ(thumbs->TabIndex(), -1);
    EXPECT_EQ(search->TabIndex(), 0);
    EXPECT_EQ(thumbs->PageIndex(), 0);
    // With no tab left to show there is no active page, the bar disappears and the display area
    // moves up to 4. Showing a tab again makes its page active without a call to SetActivePage.
    search->SetTabVisible(false);
    EXPECT_EQ(pages->ActivePage(), nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(pages->DisplayRect().Top, 4);
    thumbs->SetTabVisible(true);
    EXPECT_EQ(pages->ActivePage(), thumbs);
    EXPECT_TRUE(log.empty());

    // Reordering and freeing pages.
    search->SetTabVisible(true);
    // Moving a page reorders the tab bar along with the page list, so both are checked.
    search->SetPageIndex(0);
    EXPECT_EQ(pages->Pages(0), search);
    EXPECT_EQ(bar->tabText(0), QStringLiteral("Search Results"));
    // Freeing a page takes it out of the page control, and the remaining page is the active one.
    delete thumbs;
    EXPECT_EQ(pages->PageCount(), 1);
    EXPECT_EQ(pages->ActivePage(), search);
}

TEST(StatusBar, PanelsSitSideBySideWithTheirTextAligned)
{
    ShownForm f(400, 200);
    auto* status = new TStatusBar(&f.form);
    status->SetParent(&f.form);
    EXPECT_EQ(status->BoundsRect(), Rect(0, 200 - 19, 400, 200));  // docked at the bottom
    const struct {
        int width;
        TAlignment alignment;
        const char* text;
    } panels[] = {{60, taRightJustify, "0%"}, {120, taLeftJustify, "Page"}, {120, taLeftJustify, "Zoom"}, {50, taLeftJustify, "R"}};
    for (const auto& p : panels) {
        TStatusPanel* panel = status->Panels()->Add();
        panel->SetWidth(p.width);
        panel->SetAlignment(p.alignment);
        panel->SetText(QString::fromUtf8(p.text));
    }
    EXPECT_EQ(status->Panels()->Items(2)->Index(), 2);
    // Left edges are sums of the widths before them: 0, 60, 180 and 300. The last panel would end
    // at 350 by its own width but is extended to 398.
    EXPECT_EQ(status->PanelRect(1).Left, 60);
    EXPECT_EQ(status->PanelRect(3).Left, 300);
    EXPECT_EQ(status->PanelRect(3).Right, 398);  // the last panel reaches the right edge
    // Four panels have the indices 0 to 3, so 4 is the first one out of range.
    EXPECT_THROW(status->Panels()->Items(4), EComponentError);

    QApplication::processEvents();
    const QImage shot = status->Widget()->grab().toImage();
    // The ranges stay a few pixels inside the panels, which span 0 to 60 and 60 to 180, so that
    // what is drawn at their edges is not taken for text.
    const std::vector<int> first = inkColumns(shot, 1, 57, 4, 17);
    const std::vector<int> second = inkColumns(shot, 62, 177, 4, 17);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_GT(first.front(), 30);  // right-aligned: the text ends near the panel's right edge
    EXPECT_GE(first.back(), 50);
    EXPECT_LT(second.front(), 70);  // left-aligned
    // With the text gone the same area must be blank, which also confirms that the ink measured
    // before was the text.
    status->Panels()->Items(0)->SetText("");
    QApplication::processEvents();
    EXPECT_TRUE(inkColumns(status->Widget()->grab().toImage(), 3, 55, 4, 17).empty());
}

TEST(Containers, AFormDescriptionBuildsThePreviewLayout)
{
    // ActivePage names TabSearch before that page is described, so the reader has to settle the
    // reference once the page exists.
    const char* text =
        "object F: TForm\n"
        "  Width = 600\n"
        "  Height = 400\n"
        "  object Tabs: TPageControl\n"
        "    Left = 0\n"
        "    Top = 0\n"
        "    Width = 193\n"
        "    ActivePage = TabSearch\n"
        "    Align = alLeft\n"
        "    OnChange = TabsChange\n"
        "    object TabThumbs: TTabSheet\n"
        "      Caption = 'ThumbNails'\n"
        "    end\n"
        "    object TabSearch: TTabSheet\n"
        "      Caption = 'Search Results'\n"
        "      ImageIndex = 1\n"
        "      object GroupBox1: TGroupBox\n"
        "        Height = 50\n"
        "        Align = alTop\n"
        "        Caption = 'Search Text'\n"
        "      end\n"
        "    end\n"
        "  end\n"
        "  object Splitter1: TSplitter\n"
        "    Left = 193\n"
        "    Width = 4\n"
        "    MinSize = 50\n"
        "    Beveled = True\n"
        "  end\n"
        "  object Main: TPanel\n"
        "    Align = alClient\n"
        "  end\n"
        "  object StatusBar: TStatusBar\n"
        "    Top = 381\n"
        "    Panels = <\n"
        "      item\n"
        "        Alignment = taRightJustify\n"
        "        Text = '0%'\n"
        "        Width = 60\n"
        "      end\n"
        "      item\n"
        "        Width = 120\n"
        "      end>\n"
        "  end\n"
        "end\n";
    // The description names its event handler as text, so the form registers TabsChange under that
    // name in its constructor, before the text is read.
    struct Handlers : TForm {
        explicit Handlers(TComponent* owner) : TForm(owner) { RegisterHandler("TabsChange", &Handlers::TabsChange); }
        void TabsChange(TObject*) {}
    } form(nullptr);
    ReadFormText(&form, QString::fromUtf8(text), "p.form");
    auto* tabs = dynamic_cast<TPageControl*>(form.FindComponent("Tabs"));
    auto* search = dynamic_cast<TTabSheet*>(form.FindComponent("TabSearch"));
    auto* splitter = dynamic_cast<TSplitter*>(form.FindComponent("Splitter1"));
    auto* main = dynamic_cast<TPanel*>(form.FindComponent("Main"));
    auto* status = dynamic_cast<TStatusBar*>(form.FindComponent("StatusBar"));
    auto* group = dynamic_cast<TGroupBox*>(form.FindComponent("GroupBox1"));
    // A missing component or one of another type gives null here, and the checks below dereference
    // all six.
    ASSERT_TRUE(tabs && search && splitter && main && status && group);
    EXPECT_EQ(tabs->ActivePage(), search);
    EXPECT_EQ(tabs->PageCount(), 2);
    EXPECT_TRUE(tabs->OnChange != nullptr);
    // The status bar takes the lowest 19 of the 400 pixels, leaving 381. Across, the tabs end at
    // 193, the splitter's 4 reach 197 and the main panel fills the rest up to 600.
    EXPECT_EQ(tabs->BoundsRect(), Rect(0, 0, 193, 381));
    EXPECT_EQ(splitter->BoundsRect(), Rect(193, 0, 197, 381));
    EXPECT_EQ(splitter->MinSize(), 50);
    EXPECT_EQ(main->BoundsRect(), Rect(197, 0, 600, 381));
    EXPECT_EQ(group->Caption(), QStringLiteral("Search Text"));
    EXPECT_EQ(group->Width(), search->Width());
    ASSERT_EQ(status->Panels()->Count(), 2);
    EXPECT_EQ(status->Panels()->Items(0)->Alignment(), taRightJustify);
    EXPECT_EQ(status->Panels()->Items(0)->Text(), QStringLiteral("0%"));
    EXPECT_EQ(status->Panels()->Items(1)->Width(), 120);

    // A property the panel item does not know must raise an error, even inside a collection,
    // rather than be skipped.
    const char* bad = "object F: TForm\n  object S: TStatusBar\n    Panels = <\n      item\n        Colour = 1\n      end>\n  end\nend\n";
    TForm other(nullptr);
    EXPECT_THROW(ReadFormText(&other, QString::fromUtf8(bad), "bad.form"), EFormError);
}
