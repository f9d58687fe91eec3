// The document model's program-wide objects. They are constructed before main runs, in the
// order of their definitions in Globals.cpp, and destroyed in the reverse order after main
// returns. None of them needs the GUI application object.
//
//   ZipTable        postal-code table              (ZipTable.h)
//   Document        the open document
//   CompanyInfo     the three company profiles     (CompanyInfo.h)
//   RecentFiles     recent document paths          (FileLists.h)
//   IsFirstRun      first-run message pending      (ProgramSettings.h)
//   OptionSettings  the program options
//   InputHistory    texts typed into name/subject  (InputHistory.h)
#pragma once

#include "CompanyInfo.h"
#include "Document.h"
#include "FileLists.h"
#include "InputHistory.h"
#include "MessageBoxes.h"
#include "Options.h"
#include "ProgramSettings.h"
#include "ZipTable.h"

// The open document; opening, saving and new documents change its contents, never its identity.
extern typDocument Document;
// The program options (registry section "SETTING").
extern typOptionSettings OptionSettings;

// Environment variable that makes the globals report their construction and destruction on
// the standard error stream, one line each ("+Name" and "-Name"), for checks from outside.
inline constexpr const char* GlobalsTraceVariable = "LEDGRIN_TRACE_GLOBALS";
