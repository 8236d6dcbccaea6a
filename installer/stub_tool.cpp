// A tiny stand-in program carried in place of a tool that is not built, and by the test installer:
// one window of class "OrvellaStubTool" titled with the tool's name, closed by WM_CLOSE. A close request
// is noted under HKCU\Software\OrvellaStubTool (value: the tool's name), so a test can tell it from a
// termination.
#include <windows.h>

namespace {

LRESULT CALLBACK StubWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    DWORD one = 1;
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\OrvellaStubTool", STUB_TOOL_NAME, REG_DWORD, &one, sizeof(one));
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = StubWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"OrvellaStubTool";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, STUB_TOOL_NAME, WS_OVERLAPPEDWINDOW, 40, 40, 240, 120, nullptr,
                                nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWNOACTIVATE);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
