// The main window as the app tests start it, the one fixture they build on: a settings file of
// its own, a fresh document, every question the window asks answered by the test, its parts by
// name and the ways a user types into it and reaches its commands. What only some tests need
// comes beside it: FormatEditSupport.h (the page in format-edit mode under the mouse),
// WindowSystemSupport.h (events and menus through the window system), FileTestSupport.h,
// ModalTestSupport.h, PrintTestSupport.h, PicturePageSupport.h and DesktopBoxesSupport.h (the
// desktop's own message boxes for a command); DesktopSessionSupport.h runs
// the built program on a desktop of its own instead.
#pragma once

#include "app/FigureRules.h"
#include "app/MainForm.h"

#include "controls/BorderEdit.h"
#include "controls/PaintPanel.h"
#include "controls/XnsGrid.h"
#include "model/CatalogueLookup.h"
#include "model/Globals.h"
#include "model/RegIni.h"
#include "model/TextConvert.h"
#include "model/ZipTable.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/InplaceEdit.h"
#include "platform/gui/Menus.h"
#include "platform/win/MessageBoxScript.h"
#include "platform/win/ProgramPath.h"
#include "platform/win/ShellOpen.h"
#include "tests/common/RegistryTestSupport.h"
#include "tests/common/TestWatch.h"

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace apptest {

// How long a test waits for what it needs to see (in milliseconds; tests/common/TestWatch.h).
constexpr int Patience = testsupport::Patience;

// What a file dialog answers: a path chosen, or a cancel.
struct DialogAnswer {
    QString Path;
    bool Cancel = false;
};

// A window made without being shown, on an empty document of this paper, zoom step and kind: the
// start of the tests of the page itself, whose first show would put the document on A4 at 100 %.
struct Unshown {
    int paper = 2;
    int zoomIndex = 1;
    int kind = 0;
};

struct MainWindow {
    testsupport::ScopedRegistryFile registry;
    // Message boxes answered by the script (their first button unless an answer is queued).
    TMessageBoxScript boxes;
    // The test's own folder.
    QTemporaryDir dir;
    // Every file dialog the window opened, and the answers still to give (none left: cancel).
    std::vector<TFileDialogRequest> dialogs;
    std::deque<DialogAnswer> answers;
    TScopedFileDialogHandler dialogHandler{[this](TFileDialogRequest& request) {
        dialogs.push_back(request);
        if (answers.empty())
            return false;
        const DialogAnswer answer = answers.front();
        answers.pop_front();
        if (answer.Cancel)
            return false;
        request.FileName = answer.Path;
        return true;
    }};
    // Every address the desktop was asked to open, and whether it opens them.
    QStringList opened;
    bool desktopOpens = true;
    TScopedShellOpenHandler desktop{[this](const UnicodeString& url) {
        opened << url;
        return desktopOpens;
    }};
    std::unique_ptr<TMainForm> form;

    // The window shown offscreen and active on a new document, as a user starts the program a
    // second time (no welcome), with the options of a first start: every rounding slot 0
    // decimals, truncated; tax 10 %.
    MainWindow()
    {
        {
            LGRegIni ini;
            ini.WriteBool(QStringLiteral("SYSTEM_SETTING"), QStringLiteral("IS_FIRST"), false);
        }
        Document.ClearCompos();
        Document.ResetAllData();
        Document.FileName.clear();
        Document.Modified = false;
        form = std::make_unique<TMainForm>(nullptr);
        form->Show();
        form->Widget()->activateWindow();
        (void)QTest::qWaitForWindowActive(form->Widget());
        for (int i = 0; i < RoundingSlotCount; ++i) {
            OptionSettings.RateAccuracy[size_t(i)] = 0;
            OptionSettings.RateType[size_t(i)] = 1;
        }
        Document.CurrentData().TaxRatio = QStringLiteral("10");
        Document.Modified = false;
    }
    // The window made, not shown, over an empty document of the page asked for.
    explicit MainWindow(Unshown page)
    {
        Document.ClearCompos();
        Document.ResetAllData();
        Document.PaperIndex = page.paper;
        Document.ZoomIndex = page.zoomIndex;
        Document.KindIndex = page.kind;
        form = std::make_unique<TMainForm>(nullptr);
    }
    // Frees the window once the postal table its start began reading is read, and leaves an
    // empty document on A4 at 100 % and the options' defaults to the next test.
    ~MainWindow()
    {
        WaitForZipTable();
        ClearZipTable(ZipTable);
        SetProgramFileNameOverride(QString());
        form.reset();
        Document.ClearCompos();
        Document.ResetAllData();
        Document.PaperIndex = 2;
        Document.ZoomIndex = 1;
        Document.KindIndex = 0;
        Document.Modified = false;
        OptionSettings = typOptionSettings();
    }
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // A file of the test's folder.
    QString path(const QString& name) const { return dir.filePath(name); }
    // The texts of the message boxes shown so far.
    QStringList boxTexts() const
    {
        QStringList all;
        for (const auto& b : boxes.Boxes())
            all << b.Text;
        return all;
    }
    // Puts the program (and so its help file and postal table) into the test's folder.
    void programInTestFolder() const { SetProgramFileNameOverride(path(QStringLiteral("ledgrin"))); }
    // A postal table beside the program, read now.
    void zipTable(const QString& csvUtf8) const
    {
        WaitForZipTable();
        programInTestFolder();
        QFile f(path(QStringLiteral("zip.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string bytes = WideToAnsi(ToU16(csvUtf8));
        f.write(bytes.data(), qint64(bytes.size()));
        f.close();
        ASSERT_TRUE(LoadZipTable());
    }

    // The window's parts: an entry field, the item grid, the page, a page object by name.
    TBorderEdit* field(const char* name) const { return dynamic_cast<TBorderEdit*>(form->FindPageControl(QString::fromLatin1(name))); }
    XnsGrid* grid() const { return form->Grid; }
    QWidget* page() const { return form->MainPanel->Widget(); }
    TControl* object(const char* name) const { return form->FindPageControl(QString::fromLatin1(name)); }
    // A page object by name, as the given class.
    template <class C>
    C* control(const char* name) const
    {
        return dynamic_cast<C*>(form->FindPageControl(QString::fromUtf8(name)));
    }
    // A point inside a page object, in page pixels (a little in from its top left corner).
    static QPoint inside(const TControl* c) { return QPoint(c->Left() + std::min(4, c->Width() / 2), c->Top() + std::min(4, c->Height() / 2)); }
    // Sets a rounding slot (1 for the first) of the options.
    static void setSlot(int slot, int decimals, int mode)
    {
        OptionSettings.RateAccuracy[size_t(slot - 1)] = decimals;
        OptionSettings.RateType[size_t(slot - 1)] = mode;
    }

    // The widget holding the keyboard focus.
    static QWidget* focus() { return QApplication::focusWidget(); }
    // True when a key pressed now reaches a window; a test failure names the key otherwise (the
    // test module would abort the whole program on it).
    static bool keysReachAWindow(const QString& what)
    {
        if (focus() || QGuiApplication::focusWindow() || QApplication::activeWindow())
            return true;
        ADD_FAILURE() << "no window is active to take " << what.toStdString();
        return false;
    }
    // Clicks keys into whatever has the focus, as a user types.
    static void keys(const QString& text)
    {
        for (QChar c : text)
            if (keysReachAWindow(text))
                QTest::keyClick(focus(), c.toLatin1());
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        if (keysReachAWindow(QStringLiteral("a key")))
            QTest::keyClick(focus(), k, m);
    }
    // Text an input method commits into whatever has the focus.
    static void commit(const QString& text)
    {
        // With no window active nothing has the focus, and the text reaches nothing, as a user's.
        QWidget* target = focus();
        if (!target) {
            ADD_FAILURE() << "nothing has the keyboard focus to take \"" << text.toStdString() << '"';
            return;
        }
        QInputMethodEvent e;
        e.setCommitString(text);
        QCoreApplication::sendEvent(target, &e);
    }
    // Types into a grid cell as a user does: the first character opens the editor, Return ends it.
    void typeCell(int row, int col, const QString& text, bool byInputMethod = false)
    {
        XnsGrid* g = grid();
        g->SetFocus();
        g->SetRow(row);
        g->SetCol(col);
        if (byInputMethod)
            commit(text);
        else
            keys(text);
        key(Qt::Key_Return);
    }
    // Types into an entry field through the input method: focus, select everything, commit.
    void commitField(const char* name, const QString& text)
    {
        field(name)->SetFocus();
        field(name)->SelectAll();
        commit(text);
    }
    // Types into an entry field: focus, select everything, type.
    void typeField(const char* name, const QString& text)
    {
        field(name)->SetFocus();
        field(name)->SelectAll();
        keys(text);
    }

    // Clicks a tool bar button where it lies on its bar.
    void click(TSpeedButton* button) const
    {
        const QPoint centre(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2);
        QTest::mouseClick(button->Parent()->Widget(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    // Presses a key with Ctrl on the window, as the keyboard does.
    void ctrlKey(Qt::Key k) const { QTest::keyClick(form->Widget(), k, Qt::ControlModifier); }
    // Writes the page through the PDF button into the test's folder; the file's path.
    QString pdf(const QString& name = QStringLiteral("page.pdf"))
    {
        const QString file = path(name);
        answers.push_back({file});
        click(form->PDFBtn);
        return file;
    }

    // The action at the end of `path` (captions as shown) from the menu bar, with every menu on
    // the way opened as the mouse opens it; nullptr when a caption is not there.
    QAction* menuItem(const QStringList& path) const
    {
        QList<QAction*> actions = form->MainMenu->Bar()->actions();
        QAction* found = nullptr;
        for (const QString& caption : path) {
            found = nullptr;
            for (QAction* a : actions)
                if (a->text() == caption)
                    found = a;
            if (!found)
                return nullptr;
            if (QMenu* menu = found->menu()) {
                Q_EMIT menu->aboutToShow();
                actions = menu->actions();
            }
        }
        return found;
    }
    // Opens the menus along `path` and chooses the last item; the item, or nullptr.
    QAction* chooseMenu(const QStringList& path) const
    {
        QAction* action = menuItem(path);
        if (action)
            action->trigger();
        return action;
    }
    // Opens the File menu as the mouse does and returns its platform menu.
    QMenu* openFileMenu() const
    {
        QMenu* menu = form->MainMenu->Bar()->actions().at(0)->menu();
        Q_EMIT menu->aboutToShow();
        return menu;
    }
    // The visible texts of a platform menu.
    static QStringList texts(const QMenu* menu)
    {
        QStringList all;
        for (const QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                all << a->text();
        return all;
    }
};

// The record of the open document's current paper and kind by name.
inline typDocCompo* record(const char* name)
{
    return FindCompo(QString::fromUtf8(name));
}

// A record of the current paper and kind appended to the open document.
inline typDocCompo* addRecord(const char* name, int type, double left, double top, double width, double height)
{
    auto* compo = new typDocCompo;
    compo->PaperIndex = Document.PaperIndex;
    compo->KindIndex = Document.KindIndex;
    compo->Name = QString::fromUtf8(name);
    compo->ObjectType = type;
    compo->Visible = true;
    compo->Print = true;
    compo->Left = left;
    compo->Top = top;
    compo->Width = width;
    compo->Height = height;
    Document.Compos.Add(compo);
    return compo;
}

} // namespace apptest
