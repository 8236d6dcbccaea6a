// The common services of each tool.
#pragma once
#include <windows.h>

enum HubTool { HubToolDrawer = 0, HubToolTabsBar = 1 };

// Starts the common services once, on the main thread, after the tool's main window exists.
void HubInit(HINSTANCE instance, HWND mainWindow, HubTool tool);
