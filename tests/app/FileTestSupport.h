// The main window shown offscreen with scripted message boxes and file dialogs, and the ways a
// user reaches the file commands: tool bar buttons, menus, keys and dropped files.
#pragma once

#include "EntryTestSupport.h"

#include "controls/PaintPanel.h"
#include "model/FileLists.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/win/MessageBoxScript.h"

#include <QDragEnterEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace filetest {

// What a dialog answers: a path chosen, or a cancel.
struct DialogAnswer {
    QString Path;
    bool Cancel = false;
};

struct FileWindow : entrytest::ShownMainWindow {
    TMessageBoxScript boxes;
    QTemporaryDir dir;
    // Every file dialog the window opened, and the answers still to give.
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

    QString path(const QString& name) const { return dir.filePath(name); }

    // Clicks a tool bar button where it lies on its bar.
    void click(TSpeedButton* button) const
    {
        const QPoint centre(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2);
        QTest::mouseClick(button->Parent()->Widget(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    // Opens the File menu as the mouse does and returns its platform menu.
    QMenu* openFileMenu() const
    {
        QMenuBar* bar = form->MainMenu->Bar();
        QMenu* menu = bar->actions().at(0)->menu();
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
    // Presses a key with Ctrl on the window, as the keyboard does.
    void ctrlKey(Qt::Key k) const { QTest::keyClick(form->Widget(), k, Qt::ControlModifier); }
    // Drops local files on the page's base, in order.
    void drop(const QStringList& paths) const
    {
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        QMimeData mime;
        mime.setUrls(urls);
        QWidget* target = form->BasePanel->Widget();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
    }
    // The recent files' non-empty entries, most recent first.
    static QStringList recent()
    {
        QStringList all;
        for (int i = 0; i < RecentFiles.GetCount(); ++i)
            if (const UnicodeString* p = RecentFiles.GetItem(i); p && !p->isEmpty())
                all << *p;
        return all;
    }
    // The texts of the message boxes shown so far.
    QStringList boxTexts() const
    {
        QStringList all;
        for (const auto& b : boxes.Boxes())
            all << b.Text;
        return all;
    }
    // Types a customer name and two cells and leaves the document modified.
    void typeWork()
    {
        typeField("NameEdit", QStringLiteral("Acme"));
        typeCell(1, 1, QStringLiteral("bolt"));
        typeCell(1, 2, QStringLiteral("3"));
    }
    // Checks that the typed work is still on the screen and the document still modified.
    void expectWorkKept() const
    {
        EXPECT_EQ(field("NameEdit")->Text(), QStringLiteral("Acme"));
        EXPECT_EQ(grid()->GetCellText(1, 1), QStringLiteral("bolt"));
        EXPECT_EQ(grid()->GetCellText(2, 1), QStringLiteral("3"));
        EXPECT_TRUE(Document.Modified);
    }
};

} // namespace filetest
