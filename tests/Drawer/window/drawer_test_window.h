// The drawer's window for a test program: the real window procedure on a layered popup, as MainWindow.
#pragma once
#include <windows.h>

#include "Drawer/core/app_main.h"
#include "Drawer/window/drawer_wndproc.h"

inline HWND NewDrawerTestWindow(const wchar_t* className) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DrawerWndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  MainWindow = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, className, L"", WS_POPUP, 0, 0, 40,
                               200, nullptr, nullptr, wc.hInstance, nullptr);
  return MainWindow;
}
