// What the drawer's benchmarks share: GDI+, the drawer window as the program makes it, and a bare
// listing as the reference of a folder scan.
#pragma once
#include <windows.h>

#include <string>

#include "Drawer/core/app_main.h"
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/text_cache.h"
#include "bench/bench_clock.h"
#include "common/gdiplus_include.h"

// Starts GDI+ for the benchmark; the token goes to GdiplusShutdown.
inline ULONG_PTR StartGdiplus() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  return token;
}

// MainWindow with the drawer's styles, in a class of the benchmark's own with `proc`.
inline void CreatePanelWindow(const wchar_t* className, WNDPROC proc) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  AppInstance = wc.hInstance;
  MainWindow = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, className, L"bench",
                               WS_POPUP, 0, 0, 40, 200, nullptr, nullptr, wc.hInstance, nullptr);
}

// Ends what CreatePanelWindow and painting left: the window, the images the panel keeps, GDI+.
inline void EndPanelBench(ULONG_PTR token) {
  DestroyWindow(MainWindow);
  ClearIconCache();
  ClearTextCache();
  ClearBodyShellCache();
  ClearBodyBandCache();
  Gdiplus::GdiplusShutdown(token);
}

// Entries FindFirstFileW/FindNextFileW return for the folder, "." and ".." included.
inline size_t BareWalk(const std::wstring& folder) {
  size_t n = 0;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do ++n;
  while (FindNextFileW(find, &found));
  FindClose(find);
  return n;
}
