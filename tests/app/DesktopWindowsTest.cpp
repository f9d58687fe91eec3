// The program's windows on a desktop that frames them, as a user meets them: where the main
// window comes up and what it remembers, the preview window's title bar, maximise and resize, and
// the keyboard through the page, the menus, format-edit mode and the dialogs, which show where the
// keys are.
// The program runs as it is started from a menu; the window manager's own tools read it back.
#include "DesktopSessionSupport.h"
#include "SavedLayoutSupport.h"

#include "app/CompanyForm.h"
#include "app/PaperTemplates.h"
#include "app/SettingForm.h"
#include "model/Catalogue.h"
#include "model/RegIni.h"
#include "model/TextConvert.h"
#include "platform/gui/StdCtrls.h"
#include "tests/common/RegistryTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

using desktoptest::DesktopSession;

namespace {

const QString MainTitle = QStringLiteral("Ledgrin プロ版$");

// Saves the screen where LEDGRIN_SAVE_PICTURES names a folder, for a person to look at.
void shot(DesktopSession& desktop, const char* name)
{
    const QString folder = testsupport::picturesFolder();
    if (!folder.isEmpty())
        desktop.grab(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

int stored(const char* key)
{
    LGRegIni ini;
    return ini.ReadInteger(QStringLiteral("SYSTEM_SETTING"), QString::fromLatin1(key), -99999);
}

// Saves the document with Ctrl+S, typing the name into the file dialog, and returns the text the
// saved file holds as cabextract unpacks it (empty, with a failure, when no file came).
QByteArray saveByKeyboard(DesktopSession& desktop, const QString& main, const QString& path)
{
    desktop.keys(main, {QStringLiteral("ctrl+s")});
    if (!desktoptest::waitFor([&] { return desktop.focusedWindow() != main; })) {
        ADD_FAILURE() << "no file dialog came";
        return QByteArray();
    }
    desktop.typeText(desktop.focusedWindow(), path);
    desktop.keys(desktop.focusedWindow(), {QStringLiteral("Return")});
    if (!desktoptest::waitFor([&] { return QFileInfo(path).size() > 0; })) {
        ADD_FAILURE() << "the document was not saved";
        return QByteArray();
    }
    return apptest::savedSettingsText(path);
}

// A desktop of its own with private settings that have seen the first-run message; skips where
// the desktop tools or the program are missing.
class DesktopWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString tool = desktoptest::missingTool(); !tool.isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed";
        if (!QFileInfo::exists(desktoptest::programPath()))
            GTEST_SKIP() << "the program is not built";
        LGRegIni ini;
        ini.WriteBool(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("IS_FIRST"), false);
        ASSERT_TRUE(desktop.start());
    }

    testsupport::ScopedRegistryFile registry;
    DesktopSession desktop;
};

} // namespace

TEST_F(DesktopWindows, TheMainWindowComesUpAndIsRememberedByItsFrame)
{
    // The first start takes the default place; a window saved at the screen's top comes back
    // there, its title bar on the screen; each close stores the frame's place and size.
    const struct {
        const char* what;
        QRect stored;  // empty: none stored
        QRect frame;
    } starts[] = {
        {"first start", QRect(), QRect(50, 4, 900, 756)},
        {"restart", QRect(50, 4, 900, 756), QRect(50, 4, 900, 756)},
        {"saved at the top", QRect(30, 0, 700, 600), QRect(30, 0, 700, 600)},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.what);
        if (!s.stored.isEmpty()) {
            LGRegIni ini;
            ini.WriteInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("WINDOW_LEFT"), s.stored.left());
            ini.WriteInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("WINDOW_TOP"), s.stored.top());
            ini.WriteInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("WINDOW_WIDTH"), s.stored.width());
            ini.WriteInteger(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("WINDOW_HEIGHT"), s.stored.height());
        }
        ASSERT_TRUE(desktop.startProgram());
        const QString id = desktop.window(MainTitle);
        ASSERT_FALSE(id.isEmpty());
        const QRect frame = desktop.frameBecomes(id, [&](const QRect& f) { return f == s.frame; });
        EXPECT_EQ(frame, s.frame);
        EXPECT_GE(frame.top(), 0) << "the title bar is on the screen";
        shot(desktop, s.what);
        desktop.keys(id, {QStringLiteral("alt+F4")});
        ASSERT_TRUE(desktop.programEnds());
        EXPECT_EQ(QRect(stored("WINDOW_LEFT"), stored("WINDOW_TOP"), stored("WINDOW_WIDTH"), stored("WINDOW_HEIGHT")), frame);
    }
}

TEST_F(DesktopWindows, ThePreviewComesUpWithItsTitleBarOnTheScreenAndMaximisesAndResizes)
{
    ASSERT_TRUE(desktop.startProgram());
    const QString main = desktop.window(MainTitle);
    ASSERT_FALSE(main.isEmpty());
    // File menu, Print preview.
    desktop.keys(main, {QStringLiteral("alt+f"), QStringLiteral("v")});
    const QString preview = desktop.window(QStringLiteral("^Report Preview"));
    ASSERT_FALSE(preview.isEmpty());
    const QRect normal = desktop.frameBecomes(preview, [](const QRect& f) { return f.topLeft() == QPoint(0, 0); });
    EXPECT_EQ(normal.topLeft(), QPoint(0, 0)) << "the frame, title bar included, starts at the screen's corner";
    shot(desktop, "preview");

    // A double click on the title bar maximises, another one restores.
    const int titleBar = desktop.frameExtents(preview).value_or(QMargins()).top();
    ASSERT_GT(titleBar, 0);
    const QPoint onTitle(normal.left() + normal.width() / 3, normal.top() + titleBar / 2);
    desktop.click(onTitle, 2);
    const QRect maximised = desktop.frameBecomes(preview, [](const QRect& f) { return f.width() >= 1280; });
    EXPECT_GE(maximised.width(), 1280);
    EXPECT_GE(maximised.height(), 1000);
    shot(desktop, "preview maximised");
    QThread::msleep(600);  // two double clicks, not one quadruple click
    desktop.click(QPoint(maximised.left() + maximised.width() / 3, maximised.top() + titleBar / 2), 2);
    EXPECT_EQ(desktop.frameBecomes(preview, [&](const QRect& f) { return f == normal; }), normal);

    // Dragging the frame's bottom right corner makes the window larger by as much.
    desktop.drag(normal.bottomRight(), normal.bottomRight() + QPoint(200, 150));
    const QRect larger = desktop.frameBecomes(preview, [&](const QRect& f) { return f.size() != normal.size(); });
    EXPECT_NEAR(larger.width(), normal.width() + 200, 2);
    EXPECT_NEAR(larger.height(), normal.height() + 150, 2);
    EXPECT_EQ(larger.topLeft(), normal.topLeft());
    shot(desktop, "preview resized");

    desktop.keys(preview, {QStringLiteral("Escape")});
    desktop.keys(main, {QStringLiteral("alt+F4")});
    EXPECT_TRUE(desktop.programEnds());
}

TEST_F(DesktopWindows, TheKeyboardWalksThePageAndTheMenusAsTheyShow)
{
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("walk.lgd"));
    ASSERT_TRUE(desktop.startProgram());
    const QString main = desktop.window(MainTitle);
    ASSERT_FALSE(main.isEmpty());
    // The year field has the keyboard at start; Tab goes on field by field along the page, into
    // the item grid, and through its cells.
    desktop.typeText(main, QStringLiteral("2031"));
    for (const char* typed : {"11", "29", "N4x", "C5x", "S6x", "7", "g1"}) {
        desktop.keys(main, {QStringLiteral("Tab")});
        desktop.typeText(main, QString::fromLatin1(typed));
    }
    desktop.keys(main, {QStringLiteral("Tab")});
    desktop.typeText(main, QStringLiteral("g2"));
    desktop.keys(main, {QStringLiteral("Tab")});
    shot(desktop, "keyboard walk");
    // Saving asks for a name, which the file dialog takes from the keyboard.
    const QByteArray ini = saveByKeyboard(desktop, main, saved);
    for (const char* typed : {"YearEdit=2031", "MonthEdit=11", "DayEdit=29", "NoEdit=N4x", "NameEdit=C5x", "ItemEdit=S6x", "MoneyEdit=7", "g1", "g2"})
        EXPECT_TRUE(ini.contains(typed)) << typed << " did not reach its own field or cell";

    // The saved file is a recent file now: Alt+F, R opens them.
    desktop.keys(main, {QStringLiteral("alt+f"), QStringLiteral("r")});
    shot(desktop, "recent files by keyboard");
    desktop.keys(main, {QStringLiteral("Escape"), QStringLiteral("Escape")});
    // The company profiles: Tab passes over the conversion button to the tax ratio, which
    // refuses a point aloud.
    desktop.keys(main, {QStringLiteral("alt+s"), QStringLiteral("c")});
    const QString company = desktop.window(QStringLiteral("^自社情報$"));
    ASSERT_FALSE(company.isEmpty());
    for (int i = 0; i < 9; ++i)
        desktop.keys(company, {QStringLiteral("Tab")});
    desktop.typeText(company, QStringLiteral("8."));
    shot(desktop, "refused point");
    desktop.keys(company, {QStringLiteral("Escape")});
    EXPECT_TRUE(desktoptest::waitFor([&] { return !desktop.shown(company); }));
    // The about box shows the version of the build.
    desktop.keys(main, {QStringLiteral("alt+h"), QStringLiteral("a")});
    // Return goes to the box once it shows, and Alt+F4 to the main window once the box is gone:
    // on a busy machine either key could otherwise reach the other window.
    const QString about = desktop.window(QStringLiteral("バージョン情報$"));
    ASSERT_FALSE(about.isEmpty());
    shot(desktop, "about box");
    desktop.keys(about, {QStringLiteral("Return")});
    EXPECT_TRUE(desktoptest::waitFor([&] { return !desktop.shown(about); }));
    desktop.keys(main, {QStringLiteral("alt+F4")});
    EXPECT_TRUE(desktop.programEnds());
}

TEST_F(DesktopWindows, TheViewFollowsTheKeyboardAndWhatIsTypedIsKept)
{
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("kept.lgd"));
    ASSERT_TRUE(desktop.startProgram());
    const QString main = desktop.window(MainTitle);
    ASSERT_FALSE(main.isEmpty());
    // Shift+Tab from the year goes round to the total at the foot of the page, which the view
    // scrolls down to; the digit lands there.
    desktop.keys(main, {QStringLiteral("shift+Tab")});
    desktop.typeText(main, QStringLiteral("9"));
    shot(desktop, "total by shift-tab");
    // Tab goes round to the year, and the view back up to it; on to the day. (Full-width digits
    // are typed by the offscreen tests: the X tool maps such a character to a spare key only for
    // the moment of its press, which a busy program reads too late.)
    desktop.keys(main, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab")});
    desktop.typeText(main, QStringLiteral("15"));
    desktop.keys(main, {QStringLiteral("Return")});
    shot(desktop, "day after the wrap");
    // The company dialog turns its sheets by the keyboard.
    desktop.keys(main, {QStringLiteral("alt+s"), QStringLiteral("c")});
    const QString company = desktop.window(QStringLiteral("^自社情報$"));
    ASSERT_FALSE(company.isEmpty());
    desktop.keys(company, {QStringLiteral("ctrl+Tab")});
    shot(desktop, "second company sheet");
    desktop.keys(company, {QStringLiteral("Escape")});
    // The version box closes on Escape.
    desktop.keys(main, {QStringLiteral("alt+h"), QStringLiteral("a")});
    ASSERT_TRUE(desktoptest::waitFor([&] { return desktop.focusedWindow() != main; }));
    const QString about = desktop.focusedWindow();
    desktop.keys(about, {QStringLiteral("Escape")});
    EXPECT_TRUE(desktoptest::waitFor([&] { return desktop.focusedWindow() == main; })) << "Escape left the version box open";

    const QByteArray ini = saveByKeyboard(desktop, main, saved);
    for (const char* typed : {"TotalEdit=9", "DayEdit=15"})
        EXPECT_TRUE(ini.contains(typed)) << typed << " is not in the file";
    desktop.keys(main, {QStringLiteral("alt+F4")});
    EXPECT_TRUE(desktop.programEnds());
}

// A sub-menu opened by its access key takes the arrows and Return as one opened by the arrows
// or the mouse: Down moves within it and Return runs the entry it highlights.
TEST_F(DesktopWindows, ASubMenuOpenedByItsAccessKeyRunsTheEntryTheArrowsChose)
{
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.lgd")), second = folder.filePath(QStringLiteral("second.lgd"));
    for (const QString& path : {first, second})
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("lgd/current.lgd")), path));
    {
        LGRegIni ini;
        ini.WriteString(QStringLiteral("HISTRY"), QStringLiteral("HISTRY_01"), first);
        ini.WriteString(QStringLiteral("HISTRY"), QStringLiteral("HISTRY_02"), second);
        ini.WriteString(QStringLiteral("COMPANY_INFO_01"), QStringLiteral("COMPANYNAME"), QStringLiteral("一番商事"));
        ini.WriteString(QStringLiteral("COMPANY_INFO_02"), QStringLiteral("COMPANYNAME"), QStringLiteral("二番商事"));
    }
    ASSERT_TRUE(desktop.startProgram());
    const QString main = desktop.window(MainTitle);
    ASSERT_FALSE(main.isEmpty());
    // ファイル › 開き直す › the second recent file.
    desktop.keys(main, {QStringLiteral("alt+f"), QStringLiteral("r"), QStringLiteral("Down")});
    shot(desktop, "recent files by access key");
    desktop.keys(main, {QStringLiteral("Return")});
    ASSERT_FALSE(desktop.window(QStringLiteral("^second\\.lgd - ")).isEmpty()) << "the second recent file was not opened";
    // 編集 › 自社情報の反映 › 自社情報２, saved over the file opened.
    desktop.keys(main, {QStringLiteral("alt+e"), QStringLiteral("c"), QStringLiteral("Down")});
    shot(desktop, "company profiles by access key");
    desktop.keys(main, {QStringLiteral("Return"), QStringLiteral("ctrl+s")});
    QString text;
    desktoptest::waitFor([&] { return (text = QString::fromStdU16String(AnsiToWide(apptest::savedSettingsText(second).toStdString()))).contains(u"二番商事"_qs); });
    EXPECT_TRUE(text.contains(u"二番商事"_qs)) << "the second profile was not applied";
    EXPECT_FALSE(text.contains(u"一番商事"_qs));
    desktop.keys(main, {QStringLiteral("alt+F4")});
    EXPECT_TRUE(desktop.programEnds());
}

// The keys that ask for a context menu open the page's own popup for the field with the keys,
// one menu a press, whose access keys run its commands; F5's calendar takes the arrows and
// Return as every dialog does.
TEST_F(DesktopWindows, TheMenuKeyAndShiftF10OpenTheFieldsPopupAndTheCalendarTakesReturn)
{
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("keys.lgd"));
    ASSERT_TRUE(desktop.startProgram());
    const QString main = desktop.window(MainTitle);
    ASSERT_FALSE(main.isEmpty());
    const QDate picked = QDate::currentDate().addDays(7);
    desktop.keys(main, {QStringLiteral("F5")});
    const QString calendar = desktop.window(QStringLiteral("^日付の設定$"));
    ASSERT_FALSE(calendar.isEmpty());
    desktop.keys(calendar, {QStringLiteral("Down")});
    shot(desktop, "calendar a week on");
    desktop.keys(calendar, {QStringLiteral("Return")});
    ASSERT_TRUE(desktoptest::waitFor([&] { return !desktop.shown(calendar); })) << "Return left the calendar open";
    // The year field has the keys again: its popup selects all, copies, and pastes into the
    // document number three fields on.
    desktop.keys(main, {QStringLiteral("Menu")});
    shot(desktop, "field popup by the menu key");
    desktop.keys(main, {QStringLiteral("a"), QStringLiteral("shift+F10"), QStringLiteral("c")});
    desktop.keys(main, {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("shift+F10"), QStringLiteral("p")});
    const QByteArray ini = saveByKeyboard(desktop, main, saved);
    const QString year = QString::number(picked.year());
    for (const QString& entry : {u"YearEdit="_qs + year, u"MonthEdit="_qs + QString::number(picked.month()),
                                 u"DayEdit="_qs + QString::number(picked.day()), u"NoEdit="_qs + year})
        EXPECT_TRUE(ini.contains(entry.toLatin1() + "\r\n")) << entry.toStdString() << " is not in the file:\n" << ini.left(200).toStdString();
    desktop.keys(main, {QStringLiteral("alt+F4")});
    EXPECT_TRUE(desktop.programEnds());
}

namespace {

// The row of a page object in 書類部品表示設定 on a new document: the page builds the records
// of the paper's template in the catalogue's order, and the list leaves out the item grid.
int displayRowOnNewDocument(const QString& name)
{
    const TPaperTemplate& paper = PaperTemplateForPaper(PaperIndexA4P);
    int row = 0;
    for (const typCompoDef& def : CompoDefs) {
        if (def.ObjectType == otGrid || def.ObjectType == otCell || !paper.Find(def.Name))
            continue;
        if (def.Name == name)
            return row;
        ++row;
    }
    return -1;
}

// `count` presses of one key.
QStringList times(int count, const QString& key)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys << key;
    return keys;
}

} // namespace

// Format-edit mode and 書類部品表示設定 by the keys alone, on the real window: the Menu key opens
// the year field's popup, and again once Esc has cleared the selection, whose first item hides
// the field; Down to its row in 書類部品表示設定, Space and Return show it again. The saved layout
// says so each time.
TEST_F(DesktopWindows, AFieldHiddenByItsPopupComesBackByTheKeys)
{
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("layout.lgd"));
    const int row = displayRowOnNewDocument(QStringLiteral("YearEdit"));
    ASSERT_GT(row, 0);
    const auto yearShown = [&] {
        return apptest::savedLayoutValue(apptest::savedSettingsText(saved), PaperIndexA4P, 0, QStringLiteral("YearEdit"), QStringLiteral("VISIBLE"));
    };
    ASSERT_TRUE(desktop.startProgram());
    const QString main = desktop.window(MainTitle);
    ASSERT_FALSE(main.isEmpty());
    // The year field has the keys at start, and keeps them into format-edit mode.
    desktop.keys(main, {QStringLiteral("alt+e"), QStringLiteral("f"), QStringLiteral("Menu")});
    shot(desktop, "year popup in format-edit mode");
    desktop.keys(main, {QStringLiteral("Escape"), QStringLiteral("Escape"), QStringLiteral("Menu")});
    shot(desktop, "year popup after the selection was cleared");
    desktop.keys(main, {QStringLiteral("Down"), QStringLiteral("Return"), QStringLiteral("Escape")});
    shot(desktop, "year hidden");
    ASSERT_FALSE(saveByKeyboard(desktop, main, saved).isEmpty());
    EXPECT_EQ(yearShown(), QStringLiteral("0")) << "the popup's first item did not hide the year";

    desktop.keys(main, {QStringLiteral("alt+e"), QStringLiteral("d")});
    const QString dialog = desktop.window(QStringLiteral("^書類部品表示設定$"));
    ASSERT_FALSE(dialog.isEmpty());
    desktop.keys(dialog, times(row, QStringLiteral("Down")));
    desktop.keys(dialog, {QStringLiteral("space")});
    shot(desktop, "year ticked again");
    desktop.keys(dialog, {QStringLiteral("Return")});
    ASSERT_TRUE(desktoptest::waitFor([&] { return !desktop.shown(dialog); })) << "Return left the dialog open";
    desktop.keys(main, {QStringLiteral("ctrl+s")});
    EXPECT_TRUE(desktoptest::waitFor([&] { return yearShown() == QStringLiteral("1"); })) << "the year is still hidden: " << yearShown().toStdString();
    desktop.keys(main, {QStringLiteral("alt+F4")});
    EXPECT_TRUE(desktop.programEnds());
}

// The item grid selected in format-edit mode reaches past the visible page: the Menu key opens
// its popup at the part of it the window shows, not at the screen's bottom edge below the window.
TEST_F(DesktopWindows, TheSelectedGridsPopupOpensInTheWindow)
{
    ASSERT_TRUE(desktop.startProgram());
    const QString main = desktop.window(MainTitle);
    ASSERT_FALSE(main.isEmpty());
    const QRect window = desktop.frame(main);
    // Tab from the year to the grid (as the keyboard walk goes), format-edit mode, the Menu key
    // selects the grid and opens its popup at the current cell; Escape closes it, and the Menu
    // key opens the popup of the selection.
    desktop.keys(main, times(7, QStringLiteral("Tab")));
    desktop.keys(main, {QStringLiteral("alt+e"), QStringLiteral("f"), QStringLiteral("Menu")});
    const QRect atCell = desktop.popupMenu();
    ASSERT_FALSE(atCell.isEmpty()) << "the Menu key opened no popup on the grid";
    desktop.keys(main, {QStringLiteral("Escape")});
    ASSERT_TRUE(desktoptest::waitFor([&] { return desktop.popupMenu(0).isEmpty(); })) << "Escape left the popup open";
    desktop.keys(main, {QStringLiteral("Menu")});
    const QRect popup = desktop.popupMenu();
    shot(desktop, "grid popup");
    ASSERT_FALSE(popup.isEmpty()) << "the Menu key opened no popup on the selected grid";
    EXPECT_TRUE(window.contains(popup.topLeft()) && window.contains(popup.bottomLeft()))
        << "the popup lies at " << popup.left() << ", " << popup.top() << ", " << popup.width() << " x " << popup.height() << ", the window at "
        << window.left() << ", " << window.top() << ", " << window.width() << " x " << window.height();
    // The cleared selection leaves the document modified; the session ends the program.
    desktop.keys(main, {QStringLiteral("Escape"), QStringLiteral("Escape")});
}

// The button with the keys shows them, on the real window: in 自社情報 the tenth and eleventh
// Tab land on 登録 and キャンセル, in オプション the sixth on キャンセル, and each is then drawn
// otherwise inside than while an edit or a box has the keys.
TEST_F(DesktopWindows, TheButtonWithTheKeysIsMarked)
{
    ASSERT_TRUE(desktop.startProgram());
    const QString main = desktop.window(MainTitle);
    ASSERT_FALSE(main.isEmpty());
    // A button's inside in the window's picture, its edge left out.
    const auto inside = [](const QImage& shot, const TForm& layout, const TWinControl* button) {
        const QPoint at = button->Widget()->mapTo(layout.Widget(), QPoint(0, 0));
        return shot.copy(QRect(at, QSize(button->Width(), button->Height())).adjusted(3, 3, -3, -3));
    };
    const auto walk = [&](const QStringList& menuKeys, const QString& title, const char* shotName, const TForm& layout, int before,
                          const std::vector<const TButton*>& buttons) {
        SCOPED_TRACE(title.toStdString());
        desktop.keys(main, menuKeys);
        const QString dialog = desktop.window(QLatin1Char('^') + title + QLatin1Char('$'));
        ASSERT_FALSE(dialog.isEmpty());
        desktop.keys(dialog, times(before, QStringLiteral("Tab")));
        const QImage plain = desktop.picture(dialog);
        ASSERT_FALSE(plain.isNull());
        int tabs = before;
        for (const TButton* button : buttons) {
            desktop.keys(dialog, {QStringLiteral("Tab")});
            const QImage marked = desktop.picture(dialog);
            shot(desktop, (std::string(shotName) + " after " + std::to_string(++tabs) + " tabs").c_str());
            EXPECT_NE(inside(marked, layout, button), inside(plain, layout, button)) << button->Caption().toStdString() << " shows no mark";
        }
        desktop.keys(dialog, {QStringLiteral("Escape")});
        EXPECT_TRUE(desktoptest::waitFor([&] { return !desktop.shown(dialog); }));
    };
    const TCompanyInfoForm company(nullptr);
    walk({QStringLiteral("alt+s"), QStringLiteral("c")}, QStringLiteral("自社情報"), "company profiles", company, 9, {company.ResistBtn, company.CancelBtn});
    const TSettingForm settings(nullptr);
    walk({QStringLiteral("alt+s"), QStringLiteral("o")}, QStringLiteral("オプション"), "options", settings, 5, {settings.CancelBtn});
    desktop.keys(main, {QStringLiteral("alt+F4")});
    EXPECT_TRUE(desktop.programEnds());
}

// オプション › 小数点関連設定 by the keys on the real window: Alt+S and O, Ctrl+Tab to the sheet,
// seven Tabs over four decimals and three rounding groups (one stop each) to the tax's group, Right
// to 切り上げ and Return for OK. The registry holds the tax's new rounding, the others as they were.
TEST_F(DesktopWindows, TheTaxRoundingIsChosenByTheKeys)
{
    ASSERT_TRUE(desktop.startProgram());
    const QString main = desktop.window(MainTitle);
    ASSERT_FALSE(main.isEmpty());
    desktop.keys(main, {QStringLiteral("alt+s"), QStringLiteral("o")});
    const QString dialog = desktop.window(QStringLiteral("^オプション$"));
    ASSERT_FALSE(dialog.isEmpty());
    shot(desktop, "options as they open");
    desktop.keys(dialog, {QStringLiteral("ctrl+Tab")});
    desktop.keys(dialog, times(7, QStringLiteral("Tab")));
    desktop.keys(dialog, {QStringLiteral("Right")});
    shot(desktop, "options with the tax rounded up");
    desktop.keys(dialog, {QStringLiteral("Return")});
    ASSERT_TRUE(desktoptest::waitFor([&] { return !desktop.shown(dialog); })) << "Return left the dialog open";
    LGRegIni ini;
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("SETTING"), QStringLiteral("RATETYP04"), -1), 0);
    for (const char* key : {"RATETYP01", "RATETYP02", "RATETYP03", "RATETYP05"})
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("SETTING"), QString::fromLatin1(key), -1), 1) << key;
    desktop.keys(main, {QStringLiteral("alt+F4")});
    EXPECT_TRUE(desktop.programEnds());
}
