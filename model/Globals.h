// The document model's program-wide objects. They are constructed before main runs and
// destroyed after it returns, in the reverse order of their definitions in Globals.cpp.
#pragma once

#include "Document.h"
#include "Options.h"

// The open document; opening, saving and new documents change its contents, never its identity.
extern typDocument Document;
// The program options (registry section "SETTING").
extern typOptionSettings OptionSettings;
