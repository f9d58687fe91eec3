// The desktop's own services behind the shell calls of platform/win.
#pragma once

// Lets ShellOpen open links and files through the desktop, unless a handler is installed
// already (a test's); the application object calls it when it is made.
void InstallDesktopShellOpen();

// Lets the folder picker of platform/win show the desktop's own folder dialog, unless a handler
// is installed already (a test's); the application object calls it when it is made.
void InstallDesktopFolderDialog();
