// The name of the running system for the version box, where a Windows program names Windows:
// the distribution with its version (from the os-release file) and the kernel's release.
#pragma once

#include "System.h"

// "Debian GNU/Linux 12 (bookworm) (Kernel:6.1.0-18-amd64)": the distribution's pretty name
// (else its name and version, else the kernel's name) and the kernel's release.
UnicodeString RunningSystemText();

// The distribution's name and version as the os-release file at `path` gives them; empty when
// the file cannot be read or names nothing.
UnicodeString DistributionName(const UnicodeString& path);

// The os-release file the text is read from ("/etc/os-release", else "/usr/lib/os-release");
// tests point it at a fixture, and an empty path brings back the real one.
void SetOsReleasePath(const UnicodeString& path);
