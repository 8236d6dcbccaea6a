// Lumvex's entry: the screenshot mode or the bar with its hooks and the auto-hide timer.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "common/hub.h"
#include "tabsbar/bar_config.h"
#include "tabsbar/bar_rows.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/bar_window.h"
#include "tabsbar/hook_thread.h"
#include "tabsbar/shot_args.h"
#include "tabsbar/shot_mode.h"
#include "tabsbar/single_instance.h"
#include "tabsbar/window_list.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  std::wstring line = commandLine ? commandLine : L"";
  // Screenshot mode leaves before ReplaceRunningBar, so that step is not reached for it.
  if (HasShotSwitch(line)) return RunShotMode(line);

  SingleInstanceResult single = ReplaceRunningBar();
  InitBarLog();
  std::wstring note = SingleInstanceNote(single, GetCurrentProcessId());
  // Logged before the exit below, so a start that gives way to another instance also leaves its
  // note.
  if (!note.empty()) BarLog("%s", ToUtf8Ring(note.c_str()));
  if (!single.run) return 0;
  // Awareness has to be set before the bar window is created. It also sets Bar.scale, which
  // LoadBarConfig logs.
  InitDpiAwareness();
  LoadBarConfig();
  LoadKeptOrders();
  CreateBarFonts(false);
  BarLog("=== Lumvex start (pos=%d autohide=%d) ===", Bar.barPos, Bar.autoHide);

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = BarWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(103));
  wc.hIconSm = wc.hIcon;
  wc.lpszClassName = L"LumvexWindow";
  if (!RegisterClassExW(&wc)) {
    BarLog("RegisterClass failed %lu", GetLastError());
    return 1;
  }

  POINT pt = {};
  GetCursorPos(&pt);
  RECT r = GetBarRect(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST));
  int x = r.left, y = r.top, width = r.right - r.left;
  // A monitor rectangle that is too narrow to use is replaced by a default width at the screen
  // origin.
  if (width < Sp(80)) {
    x = y = 0;
    width = Sp(800);
  }
  Bar.barWidth = width;
  // WS_EX_NOACTIVATE keeps a click on the bar from taking the foreground away from the user's
  // window, and WS_EX_TOOLWINDOW keeps the bar off the taskbar. Without WS_VISIBLE it starts
  // hidden.
  BarWindow = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"LumvexWindow", L"Lumvex",
                              WS_POPUP, x, y, width, Bar.tabHeightPx, nullptr, nullptr, instance, nullptr);
  if (!BarWindow) {
    BarLog("CreateWindow failed %lu", GetLastError());
    return 1;
  }
  HubInit(instance, BarWindow, HubToolTabsBar);
  RefreshWindowList(true);
  HANDLE hooks = CreateThread(nullptr, 0, HookThreadProc, nullptr, 0, nullptr);
  // Closing the handle does not stop the thread; it only gives up a reference that is not needed
  // here.
  if (hooks) CloseHandle(hooks);
  SetTimer(BarWindow, BAR_TIMER_AUTOHIDE, 150, nullptr);
  if (Bar.autoHide) AutoHideTick();
  else ShowBar(true);

  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on an error, and the comparison ends the loop for
  // both.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
