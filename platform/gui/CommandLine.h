// The program's command line as the program reads it: ParamStr(0) is the program file,
// ParamStr(1) .. ParamStr(ParamCount()) the arguments it was started with.
#pragma once

#include "platform/rtl/System.h"

#include <QStringList>

// Number of arguments after the program's name.
int ParamCount();
// Argument `index` (1-based); 0 gives the program file's absolute path, an index out of range
// an empty text.
UnicodeString ParamStr(int index);
// Replaces the arguments (without the program's name) that ParamStr answers: for tests, and
// for a start that takes some arguments for itself.
void SetCommandLineArguments(const QStringList& arguments);
// Brings back the application's own arguments.
void ResetCommandLineArguments();
