// The system's message box: a modal box with a caption, a text, an icon and a set of buttons,
// answering which button closed it. The box itself is shown by whatever handler is installed:
// the program installs the one over the GUI toolkit at start, tests install a scripted one.
#pragma once

#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

// A window as the system names it; the GUI layer maps it to its window object.
using HWND = void*;

// Buttons (the low four bits of the style).
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
// Default button (the first one unless told otherwise).
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;

// Answers: the button that closed the box.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows message boxes. Esc or the close button answers IDCANCEL where the box has a Cancel
// button. A handler that cannot show its box answers IDCANCEL.
class TMessageBoxHandler {
public:
    virtual ~TMessageBoxHandler() = default;
    // Shows one box modal to `owner` (may be null) and returns the answer.
    virtual int Show(HWND owner, const UnicodeString& text, const UnicodeString& caption, UINT type) = 0;
};

// Installs the handler that shows every box (not owned; null for none) and returns the previous.
TMessageBoxHandler* SetMessageBoxHandler(TMessageBoxHandler* handler);
// The installed handler, or null.
TMessageBoxHandler* GetMessageBoxHandler();

// Sets the caption of the program's messages, which the boxes shown by the class library and the
// report engine carry as the program's own boxes do.
void SetMessageBoxCaption(const UnicodeString& caption);
// The caption of the program's messages; empty until the program sets it.
UnicodeString MessageBoxCaption();

// Shows a box with text and caption in the ANSI code page. Without a handler, or when the
// handler fails, the text goes to the standard error stream and the answer is IDCANCEL.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
// Same with UTF-16 text and caption (null-terminated).
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);
// Same with class-library strings.
int ShowMessageBox(HWND owner, const UnicodeString& text, const UnicodeString& caption, UINT type);
