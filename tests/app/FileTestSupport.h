// What the tests of the file commands share: files dropped on the window, the recent files, and
// work typed into the page that a command must keep.
#pragma once

#include "MainWindowSupport.h"
#include "SavedLayoutSupport.h"

#include "controls/PaintPanel.h"
#include "model/FileLists.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace apptest {

// Drops local files on the page's base, in order.
inline void drop(const MainWindow& w, const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    QMimeData mime;
    mime.setUrls(urls);
    QWidget* target = w.form->BasePanel->Widget();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
}

// The recent files' non-empty entries, most recent first.
inline QStringList recent()
{
    QStringList all;
    for (int i = 0; i < RecentFiles.GetCount(); ++i)
        if (const UnicodeString* p = RecentFiles.GetItem(i); p && !p->isEmpty())
            all << *p;
    return all;
}

// Types a customer name and two cells and leaves the document modified.
inline void typeWork(MainWindow& w)
{
    w.typeField("NameEdit", QStringLiteral("Acme"));
    w.typeCell(1, 1, QStringLiteral("bolt"));
    w.typeCell(1, 2, QStringLiteral("3"));
}

// The one sentence a failed save of the document file `path` shows, for the system's `reason`.
inline QString saveFailedText(const QString& path, const QString& reason)
{
    return QStringLiteral("Ledgrinファイル[%1]の保存に失敗しました（%2）。").arg(path, reason);
}

// The sentence of a save refused because the document's folder takes no new file.
inline QString folderRefusedText(const QString& path, const QString& folder, const QString& reason)
{
    return QStringLiteral("Ledgrinファイル[%1]は、保存するにはフォルダー[%2]に新しいファイルを作成する必要がありますが、このフォルダーには"
                          "作成できない（%3）ため、保存しませんでした（[名前を付けて保存]で別のフォルダーを選べば保存できます）。")
        .arg(path, folder, reason);
}

// Checks that the typed work is still on the screen and the document still modified.
inline void expectWorkKept(const MainWindow& w)
{
    EXPECT_EQ(w.field("NameEdit")->Text(), QStringLiteral("Acme"));
    EXPECT_EQ(w.grid()->GetCellText(1, 1), QStringLiteral("bolt"));
    EXPECT_EQ(w.grid()->GetCellText(2, 1), QStringLiteral("3"));
    EXPECT_TRUE(Document.Modified);
}

} // namespace apptest
