// The folders the installer works in, filled once at start.
#pragma once
#include <windows.h>

struct InstallerPathSet {
  wchar_t installFolder[MAX_PATH];   // "<local application data>\Programs\Orvella"
  wchar_t programsFolder[MAX_PATH];  // the Start-menu programs folder
  wchar_t desktopFolder[MAX_PATH];
};

extern InstallerPathSet InstallerPaths;

// Set when the window's install succeeded: the tools start after the message loop.
extern bool LaunchAfterExit;

// Fills InstallerPaths; false when any folder lookup fails (nothing may then be written or deleted).
bool FillInstallerPaths();
