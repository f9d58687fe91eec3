// The main window with its menus reachable by caption, a recording desktop opener, and a
// postal table of its own, for the view, help and picture commands.
#pragma once

#include "DialogTestSupport.h"
#include "FileTestSupport.h"

#include "model/TextConvert.h"
#include "model/ZipTable.h"
#include "platform/win/ProgramPath.h"
#include "platform/win/ShellOpen.h"

#include <QFile>
#include <QMenu>

namespace viewtest {

struct ViewWindow : filetest::FileWindow {
    // Every address the desktop was asked to open, and whether it opens them.
    QStringList opened;
    bool desktopOpens = true;
    TScopedShellOpenHandler desktop{[this](const UnicodeString& url) {
        opened << url;
        return desktopOpens;
    }};

    ~ViewWindow()
    {
        WaitForZipTable();
        ClearZipTable(ZipTable);
        SetProgramFileNameOverride(QString());
    }

    // Opens the menus along `path` (captions as shown) as the mouse does and chooses the last.
    QAction* choose(const QStringList& path) const
    {
        QAction* action = find(path);
        if (action)
            action->trigger();
        return action;
    }
    // The action at the end of `path`, with every menu on the way opened.
    QAction* find(const QStringList& path) const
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
    // Puts the program (and so its help file and postal table) into the test's folder.
    void programInTestFolder() const { SetProgramFileNameOverride(path(QStringLiteral("ledgrin"))); }
    // A postal table beside the program, read now.
    void zipTable(const QString& csvUtf8) const
    {
        WaitForZipTable();
        programInTestFolder();
        QFile f(path(QStringLiteral("zip.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(encode932(csvUtf8));
        f.close();
        ASSERT_TRUE(LoadZipTable());
    }
    static QByteArray encode932(const QString& text)
    {
        const std::string bytes = WideToAnsi(ToU16(text));
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
};

} // namespace viewtest
