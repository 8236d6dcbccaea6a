// Scripted windows for the tracking tests: real windows of this process whose process, image,
// cloaked state, z-order and the foreground window come from a script through the query table.
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tabsbar/window_query.h"

struct ScriptedWindows {
  std::vector<HWND> zOrder;             // enumeration order, topmost first
  std::map<HWND, DWORD> pid;            // window -> process id
  std::map<DWORD, std::wstring> image;  // process id -> image path
  std::set<HWND> cloaked;
  HWND foreground = nullptr;
  std::map<HWND, HICON> icons;  // the windows' answers to WM_GETICON
  int imageQueries = 0;  // process image paths asked for (each opens the process)
  // Runs while the bar waits for a window's icon answer (as a message sent to the bar would); no icon.
  std::function<void(HWND)> whileAskingIcon;
};

extern ScriptedWindows Script;

// Installs the script behind the query table; Uninstall restores the real calls.
void InstallScript();
void UninstallScript();

// A visible top-level window with a title, of the given scripted process and exe path.
HWND OpenScriptedWindow(const std::wstring& title, DWORD pid, const std::wstring& image);
void CloseScriptedWindows();
