// The window system's side of program start: whether windows can be shown at all, and the
// process-wide objects that must exist before the first window.
#pragma once

#include "platform/rtl/System.h"

#include <memory>

class QApplication;

// Lives for the whole run of a windowed program, from before the first form to after the last.
class TGuiProgram {
public:
    // Loads the font rules, starts the window system with the program's arguments in the
    // desktop's style (TApplicationStyle) and the forms' face, and gives it the desktop's language.
    TGuiProgram(int& argc, char** argv);
    ~TGuiProgram();
    TGuiProgram(const TGuiProgram&) = delete;
    TGuiProgram& operator=(const TGuiProgram&) = delete;

    // True when a window system can be reached (a display, or a platform without one such as
    // "offscreen"); otherwise false with a one-line reason for the user.
    static bool DisplayAvailable(UnicodeString& reason);

private:
    std::unique_ptr<QApplication> app_;
};
