// Modal windows of the program driven from a test: a form shown modally with the test's steps
// run inside its message loop, and a window a command opens answered while the command waits.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/gui/WinControl.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace apptest {

// Shows `form` modally, runs `steps` once it is up and active, and returns what ShowModal
// answered. Steps that leave the dialog open have it closed with mrAbort, so a failing test
// ends instead of waiting for a user.
inline int RunModal(TForm& form, const std::function<void()>& steps)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        form.Widget()->activateWindow();
        (void)QTest::qWaitForWindowActive(form.Widget());
        steps();
        ran = true;
        if (form.Visible() && form.ModalResult() == mrNone)
            form.SetModalResult(mrAbort);
    });
    const int result = form.ShowModal();
    EXPECT_TRUE(ran);
    return result;
}

// Runs `step` on the first modal window of class W that comes up during `command`, then closes
// it unless the step closed it: the command runs its own event loop, so the window is looked for
// from a timer.
template <class W>
void whileModal(const std::function<void()>& command, const std::function<void(W*)>& step)
{
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = dynamic_cast<W*>(TWinControl::FromWidget(QApplication::activeModalWidget()));
        if (!window)
            return;
        poll.stop();
        step(window);
        if (window->ModalResult() == mrNone)
            window->Close();
    });
    poll.start();
    command();
}

} // namespace apptest
