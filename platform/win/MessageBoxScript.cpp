#include "MessageBoxScript.h"

TMessageBoxScript::TMessageBoxScript() : previous_(SetMessageBoxHandler(this)) {}

TMessageBoxScript::~TMessageBoxScript()
{
    SetMessageBoxHandler(previous_);
}

int TMessageBoxScript::Show(HWND owner, const UnicodeString& text, const UnicodeString& caption, UINT type)
{
    boxes_.push_back(Shown{owner, text, caption, type});
    if (!answers_.empty()) {
        const int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    if (DefaultAnswer != 0)
        return DefaultAnswer;
    switch (type & MB_TYPEMASK) {
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}
