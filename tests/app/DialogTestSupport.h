// Drives a dialog shown modally: the test's steps run inside the dialog's message loop.
#pragma once

#include "platform/gui/Forms.h"

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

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

} // namespace testsupport
