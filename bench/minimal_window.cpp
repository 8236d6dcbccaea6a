// The smallest Win32 program that shows one window: the yardstick for start-up times.
#include <windows.h>

// Registers a class, shows one popup without activating it, then pumps messages until destroying
// the window posts the quit that ends the loop.
static LRESULT CALLBACK MinimalProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = MinimalProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"BenchMinimal";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, L"BenchMinimal", L"minimal", WS_POPUP, 0, 0, 40, 200, nullptr, nullptr,
                           instance, nullptr);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  // Above zero, not merely nonzero: WM_QUIT gives 0 and an error gives -1, and both must end the
  // loop.
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
