// The platform's own messages (printing, refused typing and the like) in the desktop's language: Japanese when
// the user's messages language is Japanese, English otherwise, as a Japanese Windows gives its
// own messages in Japanese. The program's own texts never pass through here.
#pragma once

#include "System.h"

// Each message the platform gives for the system; %1 stands for the argument where there is one.
enum class TSystemText {
    NoPrinterInstalled,
    NoPrinterSelected,
    PrinterCannotStartJob,       // %1: the printer's name
    PrintFileCannotBeWritten,    // %1: the file's path
    PrinterCannotStartPage,
    PrintingInProgress,
    PrinterNotValid,
    PrinterChangeWhilePrinting,
    PrinterNotPrinting,          // %1: the call made in the wrong state
    UnacceptableCharacter,       // the title of an edit's balloon that refuses a typed character
    OnlyNumbersAccepted,         // its text at an edit that takes digits only
    OnlyTheseCharactersAccepted, // its text at an edit that takes other characters; %1: them
    OutOfMemory,                 // the memory ran out where nothing else said why
    UnknownError,                // an error that gave no message of its own
    NoDisplay,                   // a window program started where there is no display to show it on
    DisplayUnreachable,          // one started where the display named cannot be reached; %1: its name
};

// The message in the desktop's language, with %1 replaced by `argument` where it has one.
UnicodeString SystemText(TSystemText text, const UnicodeString& argument = UnicodeString());
// True when the user's first messages language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) is Japanese.
bool SystemLanguageIsJapanese();
