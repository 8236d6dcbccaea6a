// A small program of the tests: opens N titled top-level windows and runs until they are closed.
//   TabsTestApp.exe N "title" [colour]   windows "title 1" .. "title N"; the last one is brought to the front.
// The client area is filled with the colour (hex COLORREF, white when absent), also on WM_PRINTCLIENT,
// so captures of the windows show it.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {
int OpenWindows = 0;
COLORREF Fill = 0xFFFFFF;

void PaintClient(HWND window, HDC dc) {
  RECT r;
  GetClientRect(window, &r);
  HBRUSH brush = CreateSolidBrush(Fill);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      if (--OpenWindows == 0) PostQuitMessage(0);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      PaintClient(window, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintClient(window, reinterpret_cast<HDC>(wParam));
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  int count = argc > 1 ? _wtoi(argv[1]) : 1;
  std::wstring title = argc > 2 ? argv[2] : L"Test window";
  if (argc > 3) Fill = static_cast<COLORREF>(wcstoul(argv[3], nullptr, 16));
  WNDCLASSW wc = {};
  wc.lpfnWndProc = WndProc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"TabsTestWindow";
  RegisterClassW(&wc);
  HWND last = nullptr;
  for (int i = 1; i <= count && i <= 64; ++i) {
    std::wstring text = title + L" " + std::to_wstring(i);
    last = CreateWindowExW(0, L"TabsTestWindow", text.c_str(), WS_OVERLAPPEDWINDOW, 100 + 20 * i, 150 + 10 * i, 400,
                           250, nullptr, nullptr, instance, nullptr);
    if (last) {
      ++OpenWindows;
      ShowWindow(last, SW_SHOW);
    }
  }
  if (last) SetForegroundWindow(last);
  MSG msg;
  while (OpenWindows > 0 && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
