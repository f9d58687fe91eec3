// The program's own messages: errors, notices and questions in the system's message box, all
// under one caption that the main window sets at its first show.
//
// The narrow forms take a printf format and "%s" arguments in UTF-8 (the encoding of this
// program's narrow literals); the text is shown through the ANSI code page, so a character
// that code page lacks shows as "?". The wide form takes the class library's Format with
// UTF-16 "%s" arguments and shows every character. "\n" breaks the line.
#pragma once

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/win/MessageBox.h"

#include <initializer_list>

// The caption the main window sets.
inline constexpr const char16_t* ProgramMessageCaption = u"Ledgrin プロ版";

// Sets the caption of every message box: these helpers', the class library's and the report
// engine's. It is kept once, by the message boxes (SetMessageBoxCaption, MessageBoxCaption), and
// is empty until set; the narrow forms show it through the ANSI code page as they show their text.
void SetMessageCaption(const UnicodeString& caption);

// An error with the error icon and an OK button.
void ShowErrorMessage(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An error whose text may hold any character; `format` follows the class library's Format.
void ShowErrorMessageW(HWND owner, const UnicodeString& format, std::initializer_list<TVarRec> args = {});
// A notice with the information icon and an OK button.
void ShowInfoMessage(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A notice whose text may hold any character; `format` follows the class library's Format.
void ShowInfoMessageW(HWND owner, const UnicodeString& format, std::initializer_list<TVarRec> args = {});
// The answers of the questions below.
constexpr int AnswerYes = 0;
constexpr int AnswerNo = 1;
constexpr int AnswerCancel = 2;

// A Yes/No question: 0 for Yes, 1 for anything else.
int AskYesNo(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same question with a text that may hold any character (a path); `format` follows Format.
// Return answers `defaultAnswer` (AnswerYes or AnswerNo).
int AskYesNoW(HWND owner, const UnicodeString& format, std::initializer_list<TVarRec> args = {},
              int defaultAnswer = AnswerYes);
// A Yes/No/Cancel question: 0 for Yes, 1 for No, 2 for Cancel. A box that cannot be shown, or
// is closed without a choice, answers 2, so nothing is lost by a failure.
int AskYesNoCancel(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same question with a text that may hold any character (a path); `format` follows Format.
// Return answers `defaultAnswer` (AnswerYes, AnswerNo or AnswerCancel).
int AskYesNoCancelW(HWND owner, const UnicodeString& format, std::initializer_list<TVarRec> args = {},
                    int defaultAnswer = AnswerYes);
