// Opening a document or a link as the desktop does ("open" in the shell): a web address in
// the browser, a file in the program registered for it.
#pragma once

#include "System.h"

#include <functional>

// Opens the resolved address (a URL text: "https://...", "mailto:...", "file:///...");
// answers false when nothing could open it.
using TShellOpenHandler = std::function<bool(const UnicodeString& url)>;

// Replaces the handler (an empty one removes it) and returns the previous. The GUI layer
// installs the desktop's opener when the application starts.
TShellOpenHandler SetShellOpenHandler(TShellOpenHandler handler);

// Answers shell requests through `handler` for its lifetime (tests see the addresses this way).
class TScopedShellOpenHandler {
public:
    explicit TScopedShellOpenHandler(TShellOpenHandler handler) : previous_(SetShellOpenHandler(std::move(handler))) {}
    ~TScopedShellOpenHandler() { SetShellOpenHandler(std::move(previous_)); }
    TScopedShellOpenHandler(const TScopedShellOpenHandler&) = delete;
    TScopedShellOpenHandler& operator=(const TScopedShellOpenHandler&) = delete;

private:
    TShellOpenHandler previous_;
};

// The address a target stands for: a text with a scheme as it is; "www.example.jp" as https;
// anything else as a file path (relative ones from the current folder). Empty for an empty
// target.
UnicodeString ShellTargetToUrl(const UnicodeString& target);

// Opens a file or a link; false for an empty target, without a handler, or when opening failed.
bool ShellOpen(const UnicodeString& target);
