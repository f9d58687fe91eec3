/*
 * Shows the program's messages along two paths that share one caption. The printf-style functions
 * pass their argument list to showAnsi, while those taking a UnicodeString format expand it with
 * Format and call showWide. The question functions then translate the system's button codes into
 * the 0, 1 and 2 that callers compare with the Answer constants.
 */
#include "MessageBoxes.h"

#include "platform/rtl/CodePage.h"

#include <cstdarg>

namespace {

// Formats under the C locale and shows the result through the ANSI code page.
int showAnsi(HWND owner, UINT style, const char* format, va_list args)
{
    const std::string utf8 = CFormatV(format, args);
    // The formatted bytes are UTF-8, so they go through UTF-16 before the conversion to the ANSI
    // code page.
    const AnsiString text = UnicodeToAnsi(UnicodeString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    // The temporary caption lives until the end of this full expression, so its pointer stays
    // valid while the box is open.
    return MessageBoxA(owner, text.constData(), UnicodeToAnsi(MessageBoxCaption()).constData(), style);
}

// Shows UTF-16 text under the caption as it was set.
int showWide(HWND owner, UINT style, const UnicodeString& text)
{
    // The local copy keeps the caption's buffer alive for the whole call.
    const UnicodeString caption = MessageBoxCaption();
    return MessageBoxW(owner, reinterpret_cast<const char16_t*>(text.utf16()),
                       reinterpret_cast<const char16_t*>(caption.utf16()), style);
}

} // namespace

void SetMessageCaption(const UnicodeString& caption)
{
    SetMessageBoxCaption(caption);
}

void ShowErrorMessage(HWND owner, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    showAnsi(owner, MB_OK | MB_ICONERROR, format, args);
    va_end(args);
}

void ShowErrorMessageW(HWND owner, const UnicodeString& format, std::initializer_list<TVarRec> args)
{
    showWide(owner, MB_OK | MB_ICONERROR, Format(format, args));
}

void ShowInfoMessageW(HWND owner, const UnicodeString& format, std::initializer_list<TVarRec> args)
{
    showWide(owner, MB_OK | MB_ICONINFORMATION, Format(format, args));
}

void ShowInfoMessage(HWND owner, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    showAnsi(owner, MB_OK | MB_ICONINFORMATION, format, args);
    va_end(args);
}

int AskYesNo(HWND owner, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The answer is stored first so that va_end runs before the function returns.
    const int answer = showAnsi(owner, MB_YESNO | MB_ICONINFORMATION, format, args);
    va_end(args);
    return answer == IDYES ? 0 : 1;
}

namespace {

// Whatever is neither Yes nor No becomes 2, including the 0 that the system returns when the box
// fails.
int yesNoCancelAnswer(int answer)
{
    if (answer == IDYES)
        return 0;
    return answer == IDNO ? 1 : 2;
}

} // namespace

int AskYesNoCancel(HWND owner, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int answer = showAnsi(owner, MB_YESNOCANCEL | MB_ICONINFORMATION, format, args);
    va_end(args);
    return yesNoCancelAnswer(answer);
}

int AskYesNoW(HWND owner, const UnicodeString& format, std::initializer_list<TVarRec> args, int defaultAnswer)
{
    // Any default other than AnswerNo, AnswerCancel included, selects the Yes button.
    const UINT defaultButton = defaultAnswer == AnswerNo ? MB_DEFBUTTON2 : MB_DEFBUTTON1;
    return showWide(owner, MB_YESNO | MB_ICONINFORMATION | defaultButton, Format(format, args)) == IDYES ? 0 : 1;
}

int AskYesNoCancelW(HWND owner, const UnicodeString& format, std::initializer_list<TVarRec> args, int defaultAnswer)
{
    // The buttons stand in the order Yes, No, Cancel, so Cancel is the third.
    const UINT defaultButton = defaultAnswer == AnswerCancel ? MB_DEFBUTTON3
                               : defaultAnswer == AnswerNo   ? MB_DEFBUTTON2
                                                             : MB_DEFBUTTON1;
    return yesNoCancelAnswer(showWide(owner, MB_YESNOCANCEL | MB_ICONINFORMATION | defaultButton, Format(format, args)));
}
