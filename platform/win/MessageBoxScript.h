// A message-box handler for tests: records every box and answers from a script.
#pragma once

#include "MessageBox.h"

#include <deque>
#include <vector>

// Installs itself for its lifetime and restores the previous handler when freed.
class TMessageBoxScript : public TMessageBoxHandler {
public:
    // One box as it was asked for.
    struct Shown {
        HWND Owner;
        UnicodeString Text;
        UnicodeString Caption;
        UINT Type;
    };

    TMessageBoxScript();
    ~TMessageBoxScript() override;
    TMessageBoxScript(const TMessageBoxScript&) = delete;
    TMessageBoxScript& operator=(const TMessageBoxScript&) = delete;

    // Queues the answer for the next box.
    void Answer(int answer) { answers_.push_back(answer); }
    // The answer once the queue is empty: the box's default button (as Return gives it), or this
    // when set (not 0).
    int DefaultAnswer = 0;
    // Every box shown so far.
    const std::vector<Shown>& Boxes() const { return boxes_; }

    int Show(HWND owner, const UnicodeString& text, const UnicodeString& caption, UINT type) override;

private:
    std::deque<int> answers_;
    std::vector<Shown> boxes_;
    TMessageBoxHandler* previous_;
};
