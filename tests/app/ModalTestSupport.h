// Answering a modal window of the program from a test: the command that opens it runs its own
// event loop, so the test looks for the window from a timer while the command waits.
#pragma once

#include "platform/gui/WinControl.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace modaltest {

// Runs `step` on the first modal window of class W that comes up during `command`, then closes it.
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
        window->Close();
    });
    poll.start();
    command();
}

} // namespace modaltest
