// The user's temporary folder, made private to the user for the program's working files.
#pragma once

#include "platform/rtl/System.h"

// The program's private temporary folder, with a trailing "/": "ledgrin-<uid>" inside $TMPDIR
// (or /tmp), created with mode 0700 when missing. It is used only when it is a real folder (no
// symbolic link) owned by this user; a mode open to others is narrowed to 0700. Returns "" with
// *error (when given) set when no such folder can be had.
UnicodeString GetPrivateTempPath(UnicodeString* error = nullptr);

// Makes a fresh folder with a unique name inside the private temporary folder (mode 0700) and
// returns its path with a trailing "/"; "" with *error set on failure. `prefix` starts its name.
UnicodeString CreatePrivateTempFolder(const UnicodeString& prefix, UnicodeString* error = nullptr);
