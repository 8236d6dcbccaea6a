// The common services of each tool: the process-wide context, HubInit, the hub log and the start-up entry.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>

enum HubTool { HubToolDrawer = 0, HubToolTabsBar = 1 };

struct HubContext {
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  HubTool tool = HubToolDrawer;
  std::wstring exeFolder;
  std::wstring logName;
  bool startWithWindows = false;
  // Read by the probe and crash-upload threads through HubLog.
  std::atomic<bool> logEnabled{false};
};

extern HubContext Hub;

// "Caskel" or "Lumvex".
const wchar_t* HubToolName(HubTool tool);

// The main window's DPI / 96, 1 without a main window or where the system does not tell it: the scale of
// the hub and update windows.
float MainWindowScale();

// Starts the common services on the main thread, after the tool's main window exists; a later call does nothing.
void HubInit(HINSTANCE instance, HWND mainWindow, HubTool tool);

// One line of the hub log, in UTF-8, when LogEnabled is set; any thread. %s takes a narrow (ASCII)
// string, %ls a wide one.
void HubLog(const wchar_t* format, ...);

// Moves a log file aside to "<path>.old", replacing an older one, once it has reached 4 MiB.
void RotateLogFile(const std::wstring& path);

// Writes or deletes the tool's value under the Run key; the registry error code.
LONG SetToolAutoStart(bool enable);
bool IsToolAutoStartRegistered();
