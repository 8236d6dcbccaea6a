// Install, uninstall and the start of the installed tools.
#pragma once
#include <windows.h>

#include <string>

// Stops the tools, writes both programs, shortcuts, start-up entries, default settings and the digest.
// True when both program files were written completely.
bool InstallAll(bool startWithWindows);

// Stops the tools and removes their files, shortcuts, start-up entries and listed settings.
void UninstallAll();

// Starts the installed Lumvex, then the installed Caskel.
void LaunchTools();

// "<install folder>\<file name>"
std::wstring InstalledPath(const wchar_t* fileName);
