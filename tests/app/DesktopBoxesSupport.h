// The desktop's own message boxes in place of the test's script for one command: each box the
// command shows is read as the user sees it (its title, icon and text) and answered as a user
// answers it, by a key or a click.
#pragma once

#include "MainWindowSupport.h"

#include "platform/gui/QtMessageBoxes.h"
#include "platform/gui/SystemTranslations.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace apptest {

// One message box as the desktop showed it.
struct DesktopBox {
    QString Title;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString Text;
};

// Answers a box by a key, as a user presses it.
inline std::function<void(QMessageBox*)> byKey(Qt::Key key)
{
    return [key](QMessageBox* box) { QTest::keyClick(box, key); };
}

// Runs `command` with the desktop's own message boxes, each answered by `answer`; the boxes shown,
// in order. With LEDGRIN_SAVE_PICTURES naming a folder, each box is kept there as a picture named
// `shotName` and its number, for a look by eye. The window's script takes the boxes again
// afterwards, and the window that was active before the command is active again.
inline std::vector<DesktopBox> desktopBoxes(MainWindow& w, const QString& shotName, const std::function<void()>& command,
                                            const std::function<void(QMessageBox*)>& answer)
{
    LoadSystemTranslations();
    InstallQtMessageBoxes();
    QWidget* const activeBefore = QApplication::activeWindow();
    std::vector<DesktopBox> shown;
    QPointer<QMessageBox> answered;
    QElapsedTimer since;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // A box answered by its access key stays up while its button shows the press; one the
        // answer cannot close (a key it has no button for) is closed, and the test fails.
        if (box == answered) {
            if (since.elapsed() > Patience) {
                ADD_FAILURE() << "the answer left the box open: " << box->text().toStdString();
                box->reject();
            }
            return;
        }
        answered = box;
        since.start();
        shown.push_back({box->windowTitle(), box->icon(), box->text()});
        if (const QString folder = testsupport::picturesFolder(); !folder.isEmpty())
            box->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, shotName).arg(shown.size()));
        answer(box);
    });
    poll.start();
    command();
    poll.stop();
    SetMessageBoxHandler(&w.boxes);
    // A desktop gives the window its focus back once the box is gone; the offscreen one does not.
    if (QWidget* window = activeBefore ? activeBefore : w.form->Widget()) {
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
    }
    return shown;
}

} // namespace apptest
