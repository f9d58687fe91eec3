// Tool bars (layout, check groups, hints, images), speed buttons and pop-up menus.
#include "GuiTestSupport.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/ToolBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QImage>
#include <QTimer>
#include <QMenu>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// The form is declared before the bar because the bar's initialiser takes its address, and members
// are built in declaration order. OnClick handlers capture this fixture, so it must stay in place
// while its buttons can be clicked.
struct ToolBarFixture {
    ShownForm f{400, 120};
    TToolBar* bar = new TToolBar(&f.form);
    std::vector<std::string> log;
    ToolBarFixture()
    {
        bar->SetParent(&f.form);
        bar->SetBounds(0, 0, 400, 40);
        bar->SetButtonWidth(32);
        bar->SetButtonHeight(32);
    }
    // The form owns the new button while the bar is only its parent, so a test may delete a button
    // early or leave it to the form.
    TToolButton* add(const char* name, TToolButtonStyle style = tbsButton, bool grouped = false)
    {
        auto* b = new TToolButton(&f.form);
        b->SetName(name);
        b->SetParent(bar);
        b->SetStyle(style);
        b->SetGrouped(grouped);
        // Down() is read while the handler runs, so an entry such as "fit down" also proves that
        // the button changed state before OnClick was called.
        b->OnClick = [this](TObject* sender) {
            auto* button = static_cast<TToolButton*>(sender);
            log.push_back(button->Name().toStdString() + (button->Down() ? " down" : ""));
        };
        return b;
    }
    // The mouse event goes to the bar's own widget, which has to find the button under the point.
    // Five pixels in from the corner still hits a separator, which is 8 wide.
    void click(TToolButton* b) { QTest::mouseClick(bar->Widget(), Qt::LeftButton, {}, QPoint(b->Left() + 5, b->Top() + 5)); }
};

} // namespace

TEST(ToolBar, ButtonsLieInCreationOrderAndHiddenOnesTakeNoSpace)
{
    ToolBarFixture t;
    TToolButton* a = t.add("a");
    TToolButton* sep = t.add("sep", tbsSeparator);
    TToolButton* b = t.add("b");
    TToolButton* c = t.add("c");
    // Each left edge is the sum of the widths before it: 0, then 32, then 32 + 8 = 40, then 40 +
    // 32 = 72.
    EXPECT_EQ(a->Left(), 0);
    EXPECT_EQ(sep->Left(), 32);
    EXPECT_EQ(sep->Width(), 8);
    EXPECT_EQ(b->Left(), 40);
    EXPECT_EQ(c->Left(), 72);
    EXPECT_EQ(a->Height(), 32);
    b->Hide();
    // Without b's 32 pixels, c moves from 72 to 40.
    EXPECT_EQ(c->Left(), 40);
    b->Show();
    delete a;
    // With b shown again and a gone, the row is sep at 0, b at 8 and c at 8 + 32 = 40, so c's
    // value matches the earlier one for a different reason.
    EXPECT_EQ(sep->Left(), 0);
    EXPECT_EQ(c->Left(), 40);
    // A separator keeps the width it was given; buttons take the bar's.
    sep->SetWidth(12);
    // The 90 is not taken up: b starts at the separator's new width of 12 and stays 32 wide, which
    // puts c at 12 + 32 = 44.
    b->SetWidth(90);
    EXPECT_EQ(b->Left(), 12);
    EXPECT_EQ(b->Width(), 32);
    EXPECT_EQ(c->Left(), 44);
}

TEST(ToolBar, ClicksReachTheButtonsAndGroupedCheckButtonsExcludeEachOther)
{
    ToolBarFixture t;
    TToolButton* fit = t.add("fit", tbsCheck, true);
    TToolButton* width = t.add("width", tbsCheck, true);
    TToolButton* full = t.add("full", tbsCheck, true);
    TToolButton* sep = t.add("sep", tbsSeparator);
    TToolButton* other = t.add("other", tbsCheck, true);  // a group of its own beyond the separator
    TToolButton* next = t.add("next");
    // Both buttons are put down from code, and neither call may reach OnClick, since the log
    // checked at the end starts with the first mouse click.
    other->SetDown(true);
    full->SetDown(true);

    t.click(fit);
    EXPECT_TRUE(fit->Down());
    EXPECT_FALSE(full->Down());
    EXPECT_TRUE(other->Down()) << "another group";
    t.click(fit);
    EXPECT_TRUE(fit->Down()) << "one of a group stays down";
    t.click(width);
    // A separator takes the click without a log entry.
    t.click(sep);
    t.click(next);
    t.click(next);  // a quick second click counts too
    next->SetEnabled(false);
    t.click(next);
    // Seven clicks leave five entries: the separator and the disabled button add none, while the
    // second click on fit is logged although its state did not change.
    EXPECT_EQ(t.log, (std::vector<std::string>{"fit down", "fit down", "width down", "next", "next"}));
    EXPECT_FALSE(fit->Down());
}

TEST(ToolBar, HintsShowAsTooltipsWhenTheBarShowsHints)
{
    ToolBarFixture t;
    TToolButton* a = t.add("a");
    TToolButton* b = t.add("b");
    a->SetHint(u"最初のページ"_qs);
    b->SetHint(u"次のページ"_qs);
    // Sends the tooltip event straight to the bar, so no hover delay is involved. The previous tip
    // is hidden and waited for first, because QToolTip hides with a delay and a tip still on
    // screen would be mistaken for the new answer. An empty string means that no tip appeared.
    auto tipAt = [&](int x) {
        QHelpEvent help(QEvent::ToolTip, QPoint(x, 10), t.bar->Widget()->mapToGlobal(QPoint(x, 10)));
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, testsupport::Patience);
        QApplication::sendEvent(t.bar->Widget(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // With 32-pixel buttons, x = 40 falls on b (32 to 63) and x = 5 on a.
    EXPECT_EQ(tipAt(40), u""_qs) << "the bar does not show hints yet";
    t.bar->SetShowHint(true);
    EXPECT_EQ(tipAt(5), u"最初のページ"_qs);
    EXPECT_EQ(tipAt(40), u"次のページ"_qs);
    // A button's own setting wins over the bar's, which still shows hints.
    b->SetShowHint(false);
    EXPECT_EQ(tipAt(40), u""_qs);
}

TEST(ToolBar, ButtonsDrawTheirImagesGreyedWhenDisabled)
{
    ToolBarFixture t;
    auto* images = new TImageList(&t.f.form);
    images->SetWidth(32);
    images->SetHeight(32);
    // One strip holds two 32 x 32 images side by side, red on the left and blue on the right.
    TBitmap strip;
    strip.SetSize(64, 32);
    QImage& pixels = strip.MutableImage();
    pixels.fill(QColor(255, 0, 0));
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x)
            pixels.setPixelColor(x, y, QColor(0, 0, 255));
    // A single call cuts the strip by the list's width, 64 / 32 = 2 images, and returns the index
    // of the first. No pixel has the mask colour, so both images stay fully opaque.
    EXPECT_EQ(images->AddMasked(&strip, clFuchsia), 0);
    EXPECT_EQ(images->Count(), 2);
    t.bar->SetImages(images);
    t.bar->SetFlat(true);
    TToolButton* red = t.add("red");
    TToolButton* blue = t.add("blue");
    red->SetImageIndex(0);
    blue->SetImageIndex(1);
    // The grab paints the bar into a picture, and the middle of each 32-pixel button is sampled,
    // away from any edge drawing.
    QImage shot = t.bar->Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(red->Left() + 16, red->Top() + 16), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(blue->Left() + 16, blue->Top() + 16), QColor(0, 0, 255));
    blue->SetEnabled(false);
    shot = t.bar->Widget()->grab().toImage();
    const QColor greyed = shot.pixelColor(blue->Left() + 16, blue->Top() + 16);
    // Equal red, green and blue mean a grey of some brightness, so the test does not depend on the
    // exact shade.
    EXPECT_EQ(greyed.red(), greyed.green());
    EXPECT_EQ(greyed.green(), greyed.blue());
    // The bar only refers to the list, which belongs to the form, so it has to drop its pointer
    // when the list is deleted first.
    delete images;
    EXPECT_EQ(t.bar->Images(), nullptr) << "the bar forgets a freed image list";
}

TEST(SpeedButton, ClicksAndGroupIndexKeepOneDown)
{
    ShownForm f;
    std::vector<std::string> log;
    auto make = [&](const char* name, int left, int group) {
        auto* b = new TSpeedButton(&f.form);
        b->SetName(name);
        b->SetParent(&f.form);
        b->SetBounds(left, 10, 60, 24);
        b->SetCaption(name);
        b->SetGroupIndex(group);
        // The button pointer is captured by value because the local variable ends with make, while
        // the log outlives the handlers' use. The suffix also needs sender == b, so a wrong sender
        // would show up in the log.
        b->OnClick = [&log, b](TObject* sender) { log.push_back(b->Name().toStdString() + (sender == b && b->Down() ? " down" : "")); };
        return b;
    };
    TSpeedButton* search = make("search", 10, 0);
    TSpeedButton* one = make("one", 80, 1);
    TSpeedButton* two = make("two", 150, 1);
    // The clicks go to the form's widget in form coordinates: x = 20 lies in search (10 to 69), 90
    // in one (80 to 139) and 160 in two (150 to 209).
    QTest::mouseClick(f.form.Widget(), Qt::LeftButton, {}, QPoint(20, 20));
    // Group 0 means no group, so the button comes up again after its click.
    EXPECT_FALSE(search->Down());
    QTest::mouseClick(f.form.Widget(), Qt::LeftButton, {}, QPoint(90, 20));
    QTest::mouseClick(f.form.Widget(), Qt::LeftButton, {}, QPoint(160, 20));
    EXPECT_FALSE(one->Down());
    EXPECT_TRUE(two->Down());
    EXPECT_EQ(log, (std::vector<std::string>{"search", "one down", "two down"}));
}

TEST(SpeedButton, AGlyphIsTransparentInTheColourOfItsBottomLeftPixel)
{
    ShownForm f;
    // A white form makes see-through pixels differ clearly from the magenta that is tested for.
    f.form.SetColor(clWhite);
    auto* button = new TSpeedButton(&f.form);
    button->SetParent(&f.form);
    button->SetFlat(true);
    button->SetBounds(10, 10, 24, 24);
    // A 16 x 16 glyph: a blue square on magenta, with one magenta pixel inside it.
    TBitmap glyph;
    glyph.SetSize(16, 16);
    QImage& pixels = glyph.MutableImage();
    // The fill also colours (0, 15), the bottom-left pixel, which makes magenta the transparent
    // colour.
    pixels.fill(QColor(255, 0, 255));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            pixels.setPixelColor(x, y, QColor(0, 0, 255));
    // This pixel is enclosed by blue, so it becomes see-through only if the colour is matched
    // everywhere and not just inwards from the edges.
    pixels.setPixelColor(8, 8, QColor(255, 0, 255));
    button->SetGlyph(&glyph);
    QImage shot = f.form.Widget()->grab().toImage();
    // The glyph is centred: its (0, 0) lies at the button's (4, 4).
    const QPoint origin(button->Left() + 4, button->Top() + 4);
    EXPECT_EQ(shot.pixelColor(origin + QPoint(6, 6)), QColor(0, 0, 255));
    for (const QPoint p : {QPoint(0, 15), QPoint(1, 1), QPoint(8, 8)})
        EXPECT_NE(shot.pixelColor(origin + p), QColor(255, 0, 255)) << p.x() << "," << p.y();

    // A glyph with its own alpha keeps it: its opaque magenta stays.
    pixels = pixels.convertToFormat(QImage::Format_ARGB32);
    // One see-through pixel gives the picture an alpha channel that is really used, and it is the
    // very pixel that chose the transparent colour before.
    pixels.setPixelColor(0, 15, QColor(0, 0, 0, 0));
    button->SetGlyph(&glyph);
    shot = f.form.Widget()->grab().toImage();
    // The same point was see-through with the first glyph.
    EXPECT_EQ(shot.pixelColor(origin + QPoint(1, 1)), QColor(255, 0, 255));
}

TEST(PopupMenu, PopsUpWhereAskedAndItemsShareOneHandler)
{
    TForm form(nullptr);
    auto* menu = new TPopupMenu(&form);
    std::vector<std::string> clicked;
    // The three items share this handler, and only the sender tells them apart.
    TNotifyEvent zoomClick = [&](TObject* sender) { clicked.push_back(static_cast<TMenuItem*>(sender)->Name().toStdString()); };
    for (int zoom : {50, 60, 70}) {
        auto* item = new TMenuItem(&form);
        item->SetName(QStringLiteral("N%1").arg(zoom));
        item->SetCaption(QStringLiteral("%1%").arg(zoom));
        item->OnClick = zoomClick;
        menu->Items()->Add(item);
    }
    menu->Items()->Items(2)->SetEnabled(false);
    int popups = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };
    TPoint seen{};
    int pick = 1;
    // The handler takes the place of the user's choice: it gets the menu and the position and
    // returns the picked item, or null for none. It reads pick by reference, so each Popup call
    // uses the value set just before it.
    TScopedPopupMenuHandler hook([&](TPopupMenu* m, int x, int y) {
        seen = {x, y};
        return pick < 0 ? nullptr : m->Items()->Items(pick);
    });
    menu->Popup(300, 200);
    EXPECT_EQ(seen.X, 300);
    EXPECT_EQ(seen.Y, 200);
    pick = 2;  // disabled: nothing runs
    menu->Popup(1, 1);
    pick = -1;  // closed without a choice
    menu->Popup(1, 1);
    // OnPopup runs for every Popup call, including the two that end without a click.
    EXPECT_EQ(popups, 3);
    EXPECT_EQ(clicked, (std::vector<std::string>{"N60"}));
    // Find disregards the access-key mark, so "6&0%" matches the caption "60%".
    EXPECT_EQ(menu->Items()->Find(u"6&0%"_qs), menu->Items()->Items(1));
    delete menu->Items()->Items(0);
    EXPECT_EQ(menu->Items()->Count(), 2) << "a freed item leaves its menu";
}

TEST(PopupMenu, ThePlatformMenuShowsTheItemsAndRunsTheChoice)
{
    TForm form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto* parent = new TMenuItem(&form);
    parent->SetCaptionWithAccessKey(u"&Zoom"_qs);
    menu->Items()->Add(parent);
    auto* sep = new TMenuItem(&form);
    sep->SetCaption(u"-"_qs);
    menu->Items()->Add(sep);
    auto* hidden = new TMenuItem(&form);
    hidden->SetVisible(false);
    menu->Items()->Add(hidden);
    auto* sub = new TMenuItem(&form);
    sub->SetCaption(u"100%"_qs);
    sub->SetChecked(true);
    sub->SetShortCut(TextToShortCut(u"Ctrl+F5"_qs));
    parent->Add(sub);
    QMenu qmenu;
    FillPlatformMenu(&qmenu, menu->Items());
    // Three items were added at the top level, but the invisible one gets no action. The assertion
    // stops the test before the indexing below could go out of range.
    ASSERT_EQ(qmenu.actions().size(), 2);
    EXPECT_EQ(qmenu.actions()[0]->text(), u"&Zoom"_qs);
    EXPECT_TRUE(qmenu.actions()[1]->isSeparator());
    QMenu* qsub = qmenu.actions()[0]->menu();
    ASSERT_NE(qsub, nullptr);
    int parentClicks = 0;
    // The handler is attached after the menu was filled, so it has to be looked up when the
    // sub-menu opens, not copied during filling.
    parent->OnClick = [&](TObject*) { ++parentClicks; };
    // Emitting the signal by hand imitates the opening without putting a menu on the screen.
    Q_EMIT qsub->aboutToShow();
    EXPECT_EQ(parentClicks, 1) << "the parent's OnClick runs as its sub-menu opens";
    ASSERT_EQ(qsub->actions().size(), 1);
    EXPECT_TRUE(qsub->actions()[0]->isChecked());
    EXPECT_EQ(qsub->actions()[0]->shortcut(), QKeySequence(u"Ctrl+F5"_qs));
}

// An edit inside a panel with a pop-up menu shows only that menu (on the right button's release),
// not the edit's own cut-and-paste menu as well; without one, the edit keeps its own menu.
TEST(PopupMenu, AControlsPopupMenuReplacesTheWidgetsOwnMenu)
{
    for (const bool withMenu : {true, false}) {
        ShownForm f{300, 100};
        auto* panel = new TPanel(&f.form);
        panel->SetParent(&f.form);
        panel->SetBounds(0, 0, 300, 100);
        auto* edit = new TEdit(&f.form);
        edit->SetParent(panel);
        edit->SetBounds(10, 10, 200, 24);
        if (withMenu)
            panel->SetPopupMenu(new TPopupMenu(&f.form));
        // Whatever pops up is closed at once, so a built-in menu cannot hold the test.
        bool builtIn = false;
        // The zero timer fires at the next turn of an event loop. It has to be started before the
        // event is sent, so that it is already pending if a menu opens.
        QTimer::singleShot(0, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                builtIn = true;
                popup->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->Widget()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit->Widget(), &event);
        // Runs the timer, if it is still pending, before builtIn goes out of scope.
        QApplication::processEvents();
        EXPECT_EQ(builtIn, !withMenu);
    }
}

TEST(ShortCut, TextAndShortCutsConvertBothWays)
{
    EXPECT_EQ(TextToShortCut(u"Ctrl+S"_qs), TShortCut(scCtrl | 'S'));
    // Modifiers are accepted in lower case, and their bits are combined with the key code, 0x7B
    // for F12.
    EXPECT_EQ(TextToShortCut(u"shift+ctrl+F12"_qs), TShortCut(scShift | scCtrl | 0x7B));
    EXPECT_EQ(TextToShortCut(u"Del"_qs), TShortCut(0x2E));
    // An unknown modifier voids the whole text instead of leaving a plain S.
    EXPECT_EQ(TextToShortCut(u"Hyper+S"_qs), scNone);
    EXPECT_EQ(TextToShortCut(u""_qs), scNone);
    // The text comes out with capitals, Shift ahead of Ctrl.
    EXPECT_EQ(ShortCutToText(TShortCut(scShift | scCtrl | 0x7B)), u"Shift+Ctrl+F12"_qs);
    EXPECT_EQ(ShortCutToText(TShortCut(scAlt | 0x21)), u"Alt+PgUp"_qs);
}
