// Undoing that must happen once whichever way a run ends: at the end of the scope, or earlier
// when asked.
#pragma once

#include <functional>

class RunCleanup {
public:
    explicit RunCleanup(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~RunCleanup() { Run(); }
    RunCleanup(const RunCleanup&) = delete;
    RunCleanup& operator=(const RunCleanup&) = delete;
    // Undoes now; the end of the scope then does nothing.
    void Run()
    {
        if (undo_) {
            const auto undo = std::move(undo_);
            undo_ = nullptr;
            undo();
        }
    }

private:
    std::function<void()> undo_;
};
