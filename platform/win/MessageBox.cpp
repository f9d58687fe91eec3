#include "MessageBox.h"

#include "platform/rtl/CodePage.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>

namespace {

std::atomic<TMessageBoxHandler*> installed{nullptr};

// Set on the GUI thread at start; a box may be titled on another thread (the text to stderr).
std::mutex captionLock;
UnicodeString& programCaption()
{
    static UnicodeString caption;
    return caption;
}

// A box nobody can see still leaves its text where a person running the program may read it.
int unshown(const UnicodeString& text, const UnicodeString& caption)
{
    std::fprintf(stderr, "[%s] %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    return IDCANCEL;
}

} // namespace

TMessageBoxHandler* SetMessageBoxHandler(TMessageBoxHandler* handler)
{
    return installed.exchange(handler);
}

TMessageBoxHandler* GetMessageBoxHandler()
{
    return installed.load();
}

void SetMessageBoxCaption(const UnicodeString& caption)
{
    const std::lock_guard<std::mutex> hold(captionLock);
    programCaption() = caption;
}

UnicodeString MessageBoxCaption()
{
    const std::lock_guard<std::mutex> hold(captionLock);
    return programCaption();
}

int ShowMessageBox(HWND owner, const UnicodeString& text, const UnicodeString& caption, UINT type)
{
    TMessageBoxHandler* handler = installed.load();
    if (!handler)
        return unshown(text, caption);
    try {
        const int answer = handler->Show(owner, text, caption, type);
        return answer > 0 ? answer : IDCANCEL;
    } catch (const std::exception&) {
        return unshown(text, caption);
    }
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    return ShowMessageBox(owner, text ? AnsiToUnicode(AnsiString(text)) : UnicodeString(),
                          caption ? AnsiToUnicode(AnsiString(caption)) : UnicodeString(), type);
}

int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type)
{
    return ShowMessageBox(owner, text ? UnicodeString::fromUtf16(text) : UnicodeString(),
                          caption ? UnicodeString::fromUtf16(caption) : UnicodeString(), type);
}
