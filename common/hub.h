// The common services of each tool.
#pragma once
#include <windows.h>

#include <string>

enum HubTool { HubToolDrawer = 0, HubToolTabsBar = 1 };

// Starts the common services once, on the main thread, after the tool's main window exists.
void HubInit(HINSTANCE instance, HWND mainWindow, HubTool tool);

// A REG_SZ value under "Software\Orvella" of the current user, up to its first NUL; empty otherwise.
std::wstring ReadSettingString(const wchar_t* name);

// One line in the tool's hub log when logging is on (printf-style 8-bit format).
void HubLog(const char* format, ...);
