// Opening a document or a link as the desktop does ("open" in the shell): a web address in
// the browser, a file in the program registered for it.
#pragma once

#include "platform/rtl/System.h"

#include <cstdint>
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

// ShellExecute's answers at or below 32 are failures: these two are the ones it gives here.
constexpr intptr_t SE_ERR_FNF = 2;      // the file to open does not exist
constexpr intptr_t SE_ERR_NOASSOC = 31; // nothing on the desktop opened it

// The shell's "open" of a file, folder or web address through the desktop's opener (never a
// fixed program): a value above 32 when it opened, SE_ERR_FNF for a missing local file and
// SE_ERR_NOASSOC when the desktop could not open it (or for another verb or an empty target).
// Owner, parameters, folder and show state are accepted for the callers' sake only.
intptr_t ShellExecute(void* owner, const UnicodeString& operation, const UnicodeString& file,
                      const UnicodeString& parameters, const UnicodeString& directory, int showCommand);
