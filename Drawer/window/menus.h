// Popup menus of the non-activating drawer window and the shell helpers they use.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "Drawer/window/menu_model.h"

const unsigned TIMER_REFRESH = 4;  // 420 ms after a shell command ran

// Shows the menu at the pointer; the chosen id, 0 when cancelled.
UINT TrackMenu(HWND window, HMENU menu);
// A popup menu of the entries (submenus for kMenuSubmenu); the owner-drawn header carries kMakerName.
HMENU CreateMenuFromEntries(const std::vector<MenuEntry>& entries);
void ShowAddTabMenu(HWND window);
// 0, or one of the own ids ID_CTX_* for the caller to carry out.
UINT ShowShellContextMenu(HWND window, const std::vector<std::wstring>& targets, const std::wstring& anchor);
// Hands WM_INITMENUPOPUP and the owner-draw messages to the shell menu on show; true when it took one.
bool ForwardShellMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Carries out the shell menu's command of that verb ("cut", "copy", "delete", "properties", ...) on the
// targets as choosing it in the menu does; false when the menu has no such command or was refused.
bool RunShellMenuVerb(HWND window, const std::vector<std::wstring>& targets, const wchar_t* verb);
void CopyPathsToClipboard(HWND window, const std::vector<std::wstring>& paths);
void ForceForeground(HWND window);

// The DPI of a window through GetDpiForWindow looked up at run time; 96 when unavailable.
int WindowDpiOf(HWND window);
