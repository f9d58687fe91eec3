/*
 * While installed, records each box it is asked to show and answers from the queue, then from
 * DefaultAnswer, then with the box's default button.
 */
#include "MessageBoxScript.h"

#include <initializer_list>

TMessageBoxScript::TMessageBoxScript() : previous_(SetMessageBoxHandler(this)) {}

TMessageBoxScript::~TMessageBoxScript()
{
    // Nested scripts must be freed in reverse order, or a freed one would be installed again.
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
    // The buttons of each style in the system's order; the first is the default unless the
    // style names another.
    const auto button = [type](std::initializer_list<int> buttons) {
        // The default-button bits give an index: MB_DEFBUTTON2 is 0x100, shifted to 1, so a yes/no
        // box answers IDNO. An index past the last button falls back to the first.
        const size_t index = (type & MB_DEFMASK) >> 8;
        return index < buttons.size() ? buttons.begin()[index] : *buttons.begin();
    };
    switch (type & MB_TYPEMASK) {
    case MB_YESNOCANCEL:
        return button({IDYES, IDNO, IDCANCEL});
    case MB_YESNO:
        return button({IDYES, IDNO});
    case MB_ABORTRETRYIGNORE:
        return button({IDABORT, IDRETRY, IDIGNORE});
    case MB_RETRYCANCEL:
        return button({IDRETRY, IDCANCEL});
    case MB_OKCANCEL:
        return button({IDOK, IDCANCEL});
    default:
        return IDOK;
    }
}
