// Drives modal dialogs from inside their own message loops: each step waits until its condition
// holds, then acts; a step may open a nested wait, in which the following steps go on.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/gui/Screen.h"

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class DialogScript {
public:
    DialogScript() = default;
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;
    // Adds a step run once `ready` holds.
    DialogScript& When(std::function<bool()> ready, std::function<void()> act)
    {
        steps_.push_back({std::move(ready), std::move(act)});
        return *this;
    }
    // Starts polling; the steps run from the message loops of the dialogs.
    void Start() { schedule(); }
    // True once every step has run.
    bool Done() const { return next_ == steps_.size(); }

private:
    // A timer never fires again while its own handler runs, so every poll is a new one: the
    // next poll comes while a step waits in a nested loop.
    void schedule() { QTimer::singleShot(2, &context_, [this] { poll(); }); }
    void poll()
    {
        if (next_ >= steps_.size())
            return;
        schedule();
        if (!steps_[next_].ready())
            return;
        auto act = steps_[next_++].act;
        act();
    }
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::vector<Step> steps_;
    size_t next_ = 0;
    QObject context_;  // ends the polls when the script goes
};

// The last visible form of a class (the innermost of nested ones), or nullptr.
template <class T>
T* VisibleForm()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<T*>(Screen()->Forms(i)); form && form->Visible())
            return form;
    return nullptr;
}

// Clicks a windowed control with the mouse.
inline void ClickControl(TWinControl* control)
{
    QTest::mouseClick(control->Widget(), Qt::LeftButton, {}, QPoint(control->Width() / 2, control->Height() / 2));
}
