// A plain popup window of a class of its own, for the small programs the tests drive: shown at once,
// filled with one stock brush.
#pragma once
#include <windows.h>

namespace testsupport {

inline HWND ShowPlainWindow(const wchar_t* className, WNDPROC proc, int stockBrush, DWORD exStyle, int x, int y,
                            int width, int height) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(stockBrush));
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(exStyle, className, className, WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                           wc.hInstance, nullptr);
  if (w) UpdateWindow(w);
  return w;
}

}  // namespace testsupport
