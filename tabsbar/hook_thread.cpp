/*
 * Listens for mouse and window events on a thread of its own and passes them on as messages posted
 * to BarWindow. The thread installs the hooks, pumps messages until WM_QUIT or an error, then
 * removes the hooks.
 */
#include "tabsbar/hook_thread.h"

#include "tabsbar/bar_config.h"
#include "tabsbar/bar_state.h"

LRESULT CALLBACK LowLevelMouseProc(int code, WPARAM message, LPARAM data) {
  // Posting returns at once; mouse input waits for a low-level hook, so the auto-hide check must
  // not run here.
  if (code == HC_ACTION && (message == WM_MOUSEMOVE || message == WM_LBUTTONUP || message == WM_NCMOUSEMOVE))
    PostMessageW(BarWindow, WM_BAR_AUTOHIDE_CHECK, 0, 0);
  return CallNextHookEx(nullptr, code, message, data);
}

void CALLBACK WinEventProc(HWINEVENTHOOK, DWORD event, HWND window, LONG, LONG, DWORD, DWORD) {
  if (!BarWindow) return;
  // Other events send 0, which arms a refresh without starting a snapshot.
  WPARAM foreground = (event == EVENT_SYSTEM_FOREGROUND && window) ? reinterpret_cast<WPARAM>(window) : 0;
  PostMessageW(BarWindow, WM_BAR_WINDOWS_CHANGED, foreground, 0);
}

DWORD WINAPI HookThreadProc(LPVOID) {
  HHOOK mouse = SetWindowsHookExW(WH_MOUSE_LL, LowLevelMouseProc, GetModuleHandleW(nullptr), 0);
  const DWORD ranges[6][2] = {{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
                              {EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE},
                              {EVENT_OBJECT_DESTROY, EVENT_OBJECT_DESTROY},
                              {EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE},
                              {EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND},
                              {EVENT_OBJECT_SHOW, EVENT_OBJECT_HIDE}};
  HWINEVENTHOOK hooks[6] = {};
  for (int i = 0; i < 6; ++i)
    hooks[i] = SetWinEventHook(ranges[i][0], ranges[i][1], nullptr, WinEventProc, 0, 0, WINEVENT_OUTOFCONTEXT);
  BarLog("hooks: mouse=%p winevent=%d", static_cast<void*>(mouse), 6);
  MSG msg;
  // This loop is what makes the hooks work: the mouse hook and the out-of-context events are
  // delivered to this thread while it fetches messages.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  for (HWINEVENTHOOK h : hooks) {
    if (h) UnhookWinEvent(h);
  }
  if (mouse) UnhookWindowsHookEx(mouse);
  return 0;
}
