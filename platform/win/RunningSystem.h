// The name of the running system for the version box, where a Windows program names Windows:
// the distribution with its version (from the os-release file) and the kernel's version.
#pragma once

#include "platform/rtl/System.h"

// "Debian GNU/Linux 12 (Kernel:6.1.0)": the distribution's name and version (else the kernel's
// name) and the kernel's version, short enough for the version box's line.
UnicodeString RunningSystemText();

// The distribution's name and version number as the os-release file at `path` gives them (its
// pretty name when it has no name); empty when the file cannot be read or names nothing.
UnicodeString DistributionName(const UnicodeString& path);

// The os-release file the text is read from ("/etc/os-release", else "/usr/lib/os-release");
// tests point it at a fixture, and an empty path brings back the real one.
void SetOsReleasePath(const UnicodeString& path);
