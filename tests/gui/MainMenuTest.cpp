// The menu bar of a form: items from a description, access keys, literal captions, shortcuts,
// the parent item's OnClick before its menu opens, the client area below the bar; pop-up menus
// on a right click.
#include "GuiTestSupport.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/VirtualKeys.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// The menu refers to its items and the form to its menu before either is read.
const char* mainFormText = R"(object MainForm: TMainForm
  Caption = 'Ledgrin'
  ClientWidth = 400
  ClientHeight = 200
  Menu = MainMenu
  object Page: TPanel
    Left = 0
    Top = 0
    Width = 100
    Height = 50
    PopupMenu = PagePopup
  end
  object MainMenu: TMainMenu
    Images = Pictures
    object FileMenu: TMenuItem
      Caption = #12501#12449#12452#12523'(&F)'
      OnClick = FileMenuClick
      object NewMenu: TMenuItem
        Caption = 'New(&N)'
        ShortCut = 16462
        ImageIndex = 0
        OnClick = Command
      end
      object SaveMenu: TMenuItem
        Caption = 'Save(&S)'
        ShortCut = 'Ctrl+S'
        OnClick = Command
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object RP1: TMenuItem
        Caption = 'RP1'
        Visible = False
        OnClick = Command
      end
    end
    object HelpMenu: TMenuItem
      Caption = '&Help'
      object AboutMenu: TMenuItem
        Caption = '&About'
        Tag = 7
        OnClick = Command
      end
    end
  end
  object PagePopup: TPopupMenu
    object CopyMenu: TMenuItem
      Caption = 'Copy'
      OnClick = Command
    end
  end
  object Pictures: TImageList
  end
end
)";

// A form that builds itself from the description above and logs which handlers ran, in order. The
// tests read the log to see whether an item ran and whether its parent's handler came first.
class MainForm : public TForm {
public:
    explicit MainForm(TComponent* owner) : TForm(owner)
    {
        // The description refers to both handlers by name in its OnClick lines, so they are
        // registered before it is read.
        RegisterHandler("FileMenuClick", &MainForm::FileMenuClick);
        RegisterHandler("Command", &MainForm::Command);
        ReadFormText(this, QString::fromUtf8(mainFormText), "main.form");
        // The described image list is empty; without one picture in it, NewMenu's ImageIndex of 0
        // would have nothing to show.
        TBitmap picture;
        picture.SetSize(16, 16);
        auto* pictures = dynamic_cast<TImageList*>(FindComponent("Pictures"));
        pictures->Add(&picture);
        Menu()->SetImages(pictures);  // the bar shows the list's new picture
    }
    // Works as the application's menu preparation does: it brings RP1 up to date just before the
    // menu opens. An empty recentFile hides the item, which is the state each test starts in.
    void FileMenuClick(TObject*)
    {
        log.push_back("FileMenu");
        item("RP1")->SetCaption(recentFile);
        item("RP1")->SetVisible(!recentFile.isEmpty());
    }
    // Several items share this handler, so the sender's name tells them apart. The cast is
    // unchecked and relies on the sender being a component, which a menu item is.
    void Command(TObject* sender) { log.push_back(static_cast<TComponent*>(sender)->Name().toStdString()); }
    // Callers use the result without a check, so the name must be that of a menu item in the
    // description; for a component of another type the cast gives null.
    TMenuItem* item(const char* name) const { return dynamic_cast<TMenuItem*>(FindComponent(name)); }
    QMenuBar* bar() const { return Menu()->Bar(); }
    // The index counts the entries of the bar in the order of the description, 0 for FileMenu and
    // 1 for HelpMenu. Hidden entries keep their place.
    QMenu* barMenu(int i) const { return bar()->actions().at(i)->menu(); }

    std::vector<std::string> log;
    UnicodeString recentFile;
};

struct ShownMainForm {
    MainForm form{nullptr};
    ShownMainForm()
    {
        form.Show();
        // Keys and shortcuts depend on the active window, so the form is activated before a test
        // sends any. The result of the wait is dropped: a window that does not become active shows
        // up in the test that needs it.
        form.Widget()->activateWindow();
        (void)QTest::qWaitForWindowActive(form.Widget());
    }
};

// Lists what a user would see: hidden actions are left out and a separator becomes "-". The text
// keeps its "&" marks and the shortcut after a tab. An index into this list matches one into
// actions() only while no earlier action is hidden.
QStringList texts(const QMenu* menu)
{
    QStringList all;
    for (const QAction* a : menu->actions()) {
        if (a->isVisible())
            all << (a->isSeparator() ? u"-"_qs : a->text());
    }
    return all;
}

} // namespace

TEST(MainMenu, TheDescriptionBuildsTheBarWithAccessKeysShortcutsAndPictures)
{
    ShownMainForm f;
    ASSERT_NE(f.form.Menu(), nullptr);
    ASSERT_NE(f.form.bar(), nullptr);
    ASSERT_EQ(f.form.bar()->actions().size(), 2);
    EXPECT_EQ(f.form.bar()->actions()[0]->text(), u"ファイル(&F)"_qs);
    EXPECT_EQ(f.form.bar()->actions()[1]->text(), u"&Help"_qs);
    // The shortcut of NewMenu is written as the number 16462, which is 16384 + 78, the Ctrl flag
    // with 'N'; SaveMenu writes its own as text. Both end up in the same form. RP1 is the fourth
    // child and is missing because it is hidden.
    EXPECT_EQ(texts(f.form.barMenu(0)), (QStringList{u"New(&N)\tCtrl+N"_qs, u"Save(&S)\tCtrl+S"_qs, u"-"_qs}));
    EXPECT_FALSE(f.form.barMenu(0)->actions()[0]->icon().isNull()) << "ImageIndex picks from the menu's Images";
    EXPECT_TRUE(f.form.barMenu(0)->actions()[1]->icon().isNull());
    EXPECT_EQ(f.form.item("SaveMenu")->ShortCut(), TShortCut(scCtrl | 'S'));
    EXPECT_EQ(f.form.item("AboutMenu")->Tag(), 7);
    // The bar's shortcuts are the form's own: Qt holds none, so none runs twice.
    for (const QAction* a : f.form.barMenu(0)->actions())
        EXPECT_TRUE(a->shortcut().isEmpty());
}

TEST(MainMenu, TheClientAreaLiesBelowTheBar)
{
    ShownMainForm f;
    // The height depends on the style and the font, so it is measured and the checks below are
    // relative to it.
    const int bar = f.form.bar()->height();
    ASSERT_GT(bar, 0);
    EXPECT_EQ(f.form.ClientWidth(), 400);
    EXPECT_EQ(f.form.ClientHeight(), 200) << "the description's client height excludes the bar";
    auto* page = dynamic_cast<TPanel*>(f.form.FindComponent("Page"));
    // Top = 0 in the description is a client coordinate; within the window's widget the same point
    // lies below the bar.
    EXPECT_EQ(page->Widget()->mapTo(f.form.Widget(), QPoint(0, 0)), QPoint(0, bar));
    EXPECT_EQ(f.form.Widget()->height(), 200 + bar);
    EXPECT_EQ(page->ClientToScreen({0, 0}).Y, f.form.Widget()->mapToGlobal(QPoint(0, bar)).y());

    // A form without a menu gets one later: its controls move below the new bar.
    ShownForm g(300, 200);
    auto* panel = new TPanel(&g.form);
    panel->SetParent(&g.form);
    panel->SetBounds(0, 0, 50, 50);
    auto* menu = new TMainMenu(&g.form);
    auto* item = new TMenuItem(&g.form);
    item->SetCaption(u"Menu"_qs);
    menu->Items()->Add(item);
    // The form is already shown and has a child, so adding the bar must move that child and keep
    // it visible.
    g.form.SetMenu(menu);
    const int added = menu->Bar()->height();
    EXPECT_EQ(panel->Widget()->mapTo(g.form.Widget(), QPoint(0, 0)), QPoint(0, added));
    EXPECT_TRUE(panel->Widget()->isVisible());
    // The sum holds whether the window grew or the client area shrank to make room for the bar.
    EXPECT_EQ(g.form.ClientHeight() + added, g.form.Widget()->height());
    delete menu;
    EXPECT_EQ(g.form.Menu(), nullptr) << "a freed menu leaves its form";
    // With the bar gone, its height must no longer be taken off the client area.
    EXPECT_EQ(g.form.ClientHeight(), g.form.Widget()->height());
}

TEST(MainMenu, TheParentItemsClickRunsBeforeItsMenuOpensAndRuntimeCaptionsShowLiterally)
{
    ShownMainForm f;
    // Set before the menu opens, because the handler copies it into the caption at that moment.
    // The "&" in the path is there on purpose.
    f.form.recentFile = u"/home/u/A&B 請求書.lgd"_qs;
    QMenu* file = f.form.barMenu(0);
    // Qt sends this signal just before a menu is shown; emitting it runs the preparation without
    // opening a pop-up.
    Q_EMIT file->aboutToShow();
    EXPECT_EQ(f.form.log, (std::vector<std::string>{"FileMenu"}));
    const QStringList shown = texts(file);
    ASSERT_EQ(shown.size(), 4) << "the handler showed the recent file before the menu opened";
    // Qt takes a single "&" in an action's text as the mark of an access key, so "A&B" would show
    // as "AB" with B underlined. Doubling it in the action alone leaves the item's own Caption
    // unchanged.
    EXPECT_EQ(shown[3], u"/home/u/A&&B 請求書.lgd"_qs) << "an ampersand of a path shows as itself";
    EXPECT_EQ(f.form.item("RP1")->Caption(), f.form.recentFile) << "the caption reads back as it was set";
    // All four actions are visible now, so index 3 is RP1 here as well as in the list above.
    file->actions()[3]->trigger();
    EXPECT_EQ(f.form.log.back(), "RP1");

    // Bar entries follow the items at once.
    f.form.item("HelpMenu")->SetEnabled(false);
    EXPECT_FALSE(f.form.bar()->actions()[1]->isEnabled());
    f.form.item("HelpMenu")->SetVisible(false);
    EXPECT_FALSE(f.form.bar()->actions()[1]->isVisible());
}

TEST(MainMenu, AnAccessKeyOpensItsMenu)
{
    ShownMainForm f;
    QMenu* help = f.form.barMenu(1);
    QTest::keyClick(f.form.Widget(), Qt::Key_H, Qt::AltModifier);
    // The menu may open only after some events have run, so the test waits for it, and then closes
    // it so that no open pop-up stays behind.
    EXPECT_TRUE(QTest::qWaitFor([&] { return help->isVisible(); }, testsupport::Patience));
    help->close();
}

TEST(MainMenu, ShortcutsRunTheirItemsWhileTheFormIsActive)
{
    ShownMainForm f;
    auto* page = dynamic_cast<TPanel*>(f.form.FindComponent("Page"));
    std::vector<std::string> keys;
    // With the preview on, the form sees keys meant for its controls, so a shortcut that leaked
    // through as a key would be noticed.
    f.form.SetKeyPreview(true);
    f.form.OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        // Pressing Ctrl is a key event of its own and comes before the letter; it is left out so
        // that only the letters count.
        if (key != VK_CONTROL)
            keys.push_back(std::to_string(key));
    };
    // The key is sent to the panel, not to the form, so the shortcut has to work from a child
    // control too.
    QTest::keyClick(page->Widget(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(f.form.log, (std::vector<std::string>{"FileMenu", "NewMenu"})) << "the parent prepares its items first";
    EXPECT_TRUE(keys.empty()) << "a shortcut is not a key for the form";
    // A parent's handler that disables the item stops it; a disabled item never runs.
    f.form.item("FileMenu")->OnClick = [&](TObject*) { f.form.item("SaveMenu")->SetEnabled(false); };
    f.form.log.clear();
    // SaveMenu is still enabled when this key finds it, but its parent's handler disables it
    // before it can run.
    QTest::keyClick(f.form.Widget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(f.form.log.empty());
    QTest::keyClick(f.form.Widget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(f.form.log.empty());
    // Two presses leave one key. The first was taken by the item, although it did not run in the
    // end; the second found the item disabled and passed on to the form.
    EXPECT_EQ(keys.size(), 1u) << "a key no item takes goes on to the form";
}

TEST(PopupMenu, ARightClickPopsTheControlsMenuForIt)
{
    ShownMainForm f;
    auto* page = dynamic_cast<TPanel*>(f.form.FindComponent("Page"));
    auto* popup = dynamic_cast<TPopupMenu*>(f.form.FindComponent("PagePopup"));
    ASSERT_EQ(page->PopupMenu(), popup) << "the description names a menu that comes later";
    auto* label = new TLabel(&f.form);
    label->SetParent(page);
    label->SetBounds(10, 10, 30, 20);
    std::vector<std::string> events;
    page->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int, int) { events.push_back(b == mbRight ? "up right" : "up"); };
    TPoint at{};
    // The handler stands in for the open menu: it gets the menu and the screen position, and the
    // item it returns counts as the user's choice. Returning CopyMenu is why the log below ends
    // with it.
    TScopedPopupMenuHandler hook([&](TPopupMenu* m, int x, int y) {
        events.push_back("popup");
        at = {x, y};
        return m->Items()->Items(0);
    });
    QTest::mouseClick(page->Widget(), Qt::RightButton, {}, QPoint(60, 30));
    EXPECT_EQ(events, (std::vector<std::string>{"up right", "popup"}));
    EXPECT_EQ(at, page->ClientToScreen({60, 30}));
    EXPECT_EQ(popup->PopupComponent(), page);
    EXPECT_EQ(f.form.log.back(), "CopyMenu");
    // A windowless child without a menu of its own pops its parent's.
    popup->SetPopupComponent(nullptr);
    // The point (15, 15) lies on the label, which covers 10 to 40 across and 10 to 30 down.
    // PopupComponent was cleared first, so the check cannot pass on the value of the earlier
    // click.
    QTest::mouseClick(page->Widget(), Qt::RightButton, {}, QPoint(15, 15));
    EXPECT_EQ(popup->PopupComponent(), page);
    EXPECT_EQ(at, page->ClientToScreen({15, 15}));
    // A left click pops nothing; a menu that does not pop up by itself neither.
    events.clear();
    QTest::mouseClick(page->Widget(), Qt::LeftButton, {}, QPoint(60, 30));
    popup->SetAutoPopup(false);
    QTest::mouseClick(page->Widget(), Qt::RightButton, {}, QPoint(60, 30));
    // "up" comes from the left click and "up right" from the right click with AutoPopup off: the
    // mouse handler still runs, and no "popup" follows.
    EXPECT_EQ(events, (std::vector<std::string>{"up", "up right"}));
    // The component it popped for may go first.
    popup->SetPopupComponent(label);
    // The menu holds a pointer to the label, which has to be cleared when the label goes, or it
    // would dangle.
    delete label;
    EXPECT_EQ(popup->PopupComponent(), nullptr);
}

TEST(PopupMenu, AMouseUpHandlerThatFreesItsControlPopsNothing)
{
    ShownForm f;
    auto* panel = new TPanel(&f.form);
    panel->SetParent(&f.form);
    panel->SetBounds(0, 0, 100, 100);
    auto* popup = new TPopupMenu(&f.form);
    panel->SetPopupMenu(popup);
    int popups = 0;
    // The return type is spelled out because nullptr alone would not give the lambda a TMenuItem*
    // result; null means that nothing was chosen.
    TScopedPopupMenuHandler hook([&](TPopupMenu*, int, int) -> TMenuItem* {
        ++popups;
        return nullptr;
    });
    // The panel is gone when its own handler returns, so the code that would pop up the menu next
    // must not touch it.
    panel->OnMouseUp = [&](TObject* sender, TMouseButton, TShiftState, int, int) { delete sender; };
    QTest::mouseClick(panel->Widget(), Qt::RightButton, {}, QPoint(10, 10));
    // Lets anything the click left in the queue run before the counts are read.
    QApplication::processEvents();
    EXPECT_EQ(popups, 0);
    EXPECT_EQ(f.form.ControlCount(), 0);
}

TEST(MainMenu, AReferenceToAMissingComponentNamesItsLine)
{
    TForm form(nullptr);
    try {
        ReadFormText(&form, QStringLiteral("object F: TForm\n  Menu = NoSuchMenu\nend\n"), "m.form");
        FAIL() << "no error";
    } catch (const EFormError& e) {
        // The menu reference stands on the second line of the text. A name may belong to a
        // component further down, so it can be found missing only later, and the message must
        // still give the line of the reference.
        EXPECT_TRUE(e.Message.contains(u"m.form:2:"_qs)) << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(u"NoSuchMenu"_qs));
    }
    EXPECT_EQ(form.Menu(), nullptr);
}
