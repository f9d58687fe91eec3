// The main window as a desktop user meets it: one menu for one right click on an entry field,
// file dialogs that open in the user's folders, and a status bar whose texts fit their panels.
#include "MainWindowSupport.h"

#include "tests/common/ModalWatch.h"

#include "model/Catalogue.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StatusBar.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

using apptest::MainWindow;
using testsupport::whenModalShows;

namespace {

// A home folder of a user who has never run the program, with a documents folder, for one
// scope; the working folder is the program's own, as when it is started from a launcher.
class FreshHome {
public:
    FreshHome() : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")), oldCurrent_(QDir::currentPath())
    {
        QDir(home_.path()).mkpath(u"Documents"_qs);
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(u".config"_qs)));
        QDir::setCurrent(QCoreApplication::applicationDirPath());
    }
    ~FreshHome()
    {
        QDir::setCurrent(oldCurrent_);
        qputenv("HOME", oldHome_);
        oldConfig_.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    QString path(const QString& name) const { return QDir::cleanPath(home_.filePath(name)); }

private:
    QTemporaryDir home_;
    QByteArray oldHome_, oldConfig_;
    QString oldCurrent_;
};

} // namespace

TEST(Desktop, OneRightClickOnAnEntryFieldOpensTheProgramsMenuOnly)
{
    MainWindow w;
    int programMenus = 0;
    TScopedPopupMenuHandler menus([&](TPopupMenu* menu, int, int) {
        EXPECT_EQ(menu, w.form->ModifyLabelPopupMenu);
        ++programMenus;
        return nullptr;
    });
    // The first click puts the field into editing; the second lands on its edit box.
    for (int click = 1; click <= 2; ++click) {
        QWidget* target = QApplication::widgetAt(w.field("NameEdit")->Widget()->mapToGlobal(QPoint(20, 8)));
        ASSERT_NE(target, nullptr);
        QWidget* window = target->window();
        const QPoint at = target->mapTo(window, QPoint(5, 5));
        // Through the window system, which asks for the context menu as a desktop does.
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        QApplication::processEvents();
        EXPECT_EQ(programMenus, click);
        QWidget* extra = QApplication::activePopupWidget();
        EXPECT_EQ(extra, nullptr) << "a second menu followed the program's on click " << click;
        if (extra)
            extra->close();
        EXPECT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    }
}

TEST(Desktop, FileDialogsOpenInTheDocumentsFolderThenInTheLastOneUsed)
{
    FreshHome home;
    MainWindow w;
    // The desktop's own file dialogs, not the test's answers.
    const TScopedFileDialogHandler desktopDialogs{TFileDialogHandler()};
    QDir(home.path(u"work"_qs)).mkpath(u"."_qs);
    const QString saved = home.path(u"work/請求 A.lgd"_qs);
    QString firstStart, secondStart;
    whenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        firstStart = dialog->directory().absolutePath();
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs);
        ASSERT_NE(name, nullptr);
        name->setText(saved);
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::keyClick(w.form->Widget(), Qt::Key_F3);
    EXPECT_EQ(firstStart, home.path(u"Documents"_qs));
    ASSERT_EQ(QDir::cleanPath(Document.FileName), saved);

    QTest::keyClick(w.form->Widget(), Qt::Key_F2);  // a new document, untitled
    ASSERT_TRUE(Document.FileName.isEmpty());
    whenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        secondStart = dialog->directory().absolutePath();
        dialog->reject();
    });
    QTest::keyClick(w.form->Widget(), Qt::Key_F3);
    EXPECT_EQ(secondStart, home.path(u"work"_qs));
}

TEST(Desktop, StatusBarTextsFitTheirPanels)
{
    MainWindow w;
    TStatusBar* bar = w.form->StatusBar;
    TCanvas* canvas = bar->Canvas();
    canvas->SetFont(bar->Font());
    // What a panel shows inside its frame and margins.
    auto room = [&](int panel) { return bar->PanelRect(panel).Width() - 6; };
    for (const typZoomDef& zoom : ZoomDefs) {
        const QString text = u"ズーム:"_qs + QString::number(zoom.Percent) + u'%';
        EXPECT_LE(canvas->TextWidth(text), room(1)) << text.toStdString();
    }
    for (const typPaperDef& paper : PaperDefs) {
        const QString text = u"用紙:"_qs + paper.DisplayText;
        EXPECT_LE(canvas->TextWidth(text), room(0)) << text.toStdString();
    }
    EXPECT_EQ(bar->Panels()->Items(1)->Text(), u"ズーム:100%"_qs);
}
