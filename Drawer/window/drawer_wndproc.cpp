#include "Drawer/window/drawer_wndproc.h"

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/test_hooks.h"
#include "Drawer/search/content_search.h"
#include "Drawer/window/drawer_notices.h"
#include "Drawer/window/panel_window.h"

namespace {

void OnClose() { AppendLogLine(L"WM_CLOSE received"); }

void OnDestroy() {
  AppendLogLine(L"WM_DESTROY");
  CancelContentSearch();
  StopFolderWatch();
  PostQuitMessage(0);
}

}  // namespace

LRESULT CALLBACK DrawerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT hookResult = 0;
  if (HandleTestHook(window, message, wParam, lParam, &hookResult)) return hookResult;
  switch (message) {
    case WM_CLOSE:
      OnClose();
      break;  // DefWindowProcW destroys the window
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_APP_DIR_CHANGED:
      OnDirChanged();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void CALLBACK OnForegroundEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
  if (MainWindow) PostMessageW(MainWindow, WM_APP_FOREGROUND_CHANGED, 0, 0);
}
