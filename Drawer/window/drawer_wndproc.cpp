/*
 * Receives the drawer window's messages and passes each to the handler of its area: pointer, keys,
 * timers, menus or thread notices. Shell menu forwarding and the test hook see a message before
 * the switch does and can end it there. A case that returns has dealt with its message; one that
 * breaks leaves it to DefWindowProcW. Painting does not depend on WM_PAINT, since the handlers
 * call RenderPanel when the state changes.
 */
#include "Drawer/window/drawer_wndproc.h"

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/recent_items.h"
#include "Drawer/core/test_hooks.h"
#include "Drawer/search/content_search.h"
#include "Drawer/window/drawer_menus.h"
#include "Drawer/window/drawer_notices.h"
#include "Drawer/window/drawer_timers.h"
#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/key_input.h"
#include "Drawer/window/menus.h"
#include "Drawer/window/panel_notice.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/pointer_input.h"
#include "Drawer/window/pointer_leave.h"
#include "Drawer/window/posted_records.h"
#include "Drawer/window/tooltip.h"

namespace {

// The cast to short keeps the sign: a drag that leaves the window on the left can report 0xFFFB,
// which must read as -5 and not 65531.
int PointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int PointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

void OnClose() { AppendLogLine(L"WM_CLOSE received"); }

// The content search is cancelled and the folder watch stopped before the quit message ends the
// loop.
void OnDestroy() {
  AppendLogLine(L"WM_DESTROY");
  CancelContentSearch();
  StopFolderWatch();
  PostQuitMessage(0);
}

// Draws nothing, but the pair must run: BeginPaint marks the window as valid, and without it
// Windows would send WM_PAINT again and again.
void OnPaint(HWND window) {
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
}

// Repaints only when PlacePanelWindow returns true.
void OnSettingChange() {
  if (MainWindow && PlacePanelWindow()) RenderPanel();
}

// The metrics come first, since placing and drawing the panel measure with them. The strip's first
// reveal is warmed again, as it was prepared for the old scale.
void OnDpiChanged() {
  UpdateDpiMetrics();
  RepositionPanel();
  RenderPanel();
  WarmStripRevealWhenIdle();
}

}  // namespace

LRESULT CALLBACK DrawerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Comes first because the owner-drawn items of a shell menu also send WM_MEASUREITEM and
  // WM_DRAWITEM to this window.
  if (ForwardShellMenuMessage(message, wParam, lParam, &result)) return result;
  if (HandleTestHook(window, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(window, PointX(lParam), PointY(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      ClearPanelNotice();  // the next action takes it away
      // The tip goes before the press is handled, so it does not hang over whatever the press
      // opens.
      DismissTooltipOnPress();
      OnLButtonDown(window, PointX(lParam), PointY(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(window, PointX(lParam), PointY(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      ClearPanelNotice();  // the next action takes it away
      OnLButtonDblClk(window, PointX(lParam), PointY(lParam));
      return 0;
    case WM_MOUSEWHEEL:
      ClearPanelNotice();  // the next action takes it away
      // Gets the raw lParam, because wheel messages carry screen coordinates, unlike the other
      // mouse messages here.
      OnMouseWheel(window, wParam, lParam);
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave(window);
      return 0;
    case WM_RBUTTONUP:
      OnRButtonUp(window, PointX(lParam), PointY(lParam));
      return 0;
    case WM_KEYDOWN:
      ClearPanelNotice();
      // Keys the panel does not use go on to the default procedure.
      if (OnKeyDown(window, wParam)) return 0;
      break;
    case WM_CHAR:
      OnChar(window, wParam);
      return 0;
    case WM_IME_STARTCOMPOSITION:
      OnImeStartComposition(window);
      // The default procedure must still see this message, or the input method's composition
      // window would not open.
      break;
    case WM_KILLFOCUS:
      OnKillFocus(window);
      return 0;
    case WM_TIMER:
      OnTimer(window, wParam);
      return 0;
    case WM_MEASUREITEM:
      // Only the menu header is answered here; items of other kinds fall through to the default.
      if (OnMeasureItem(window, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
      break;
    case WM_DRAWITEM:
      if (OnDrawItem(window, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
      break;
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is erased, so Windows does not fill it and cause a flicker before
      // the panel is drawn.
      return 1;
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE:
      OnSettingChange();
      return 0;
    case WM_DPICHANGED:
      // The rectangle Windows suggests in lParam is not used; the panel works out its own place.
      OnDpiChanged();
      return 0;
    case WM_APP_DIR_CHANGED:
      OnDirChanged();
      return 0;
    case WM_APP_FOREGROUND_CHANGED:
      OnForegroundChanged();
      return 0;
    case WM_APP_PREVIEW_READY:
      OnPreviewReady(wParam, lParam);
      return 0;
    case WM_APP_INDEX_DONE:
      OnIndexDone();
      return 0;
    case WM_APP_EXTRACT_BATCH:
      OnExtractBatch(window, lParam);
      return 0;
    case WM_APP_EXTRACT_DONE:
      OnExtractDone(wParam, lParam);
      return 0;
    case WM_APP_INDEX_PROGRESS:
      OnIndexProgress(wParam, lParam);
      return 0;
    case WM_APP_DROP_PROGRESS:
      OnDropProgress();
      return 0;
    case WM_APP_DROP_DONE:
      OnDropDone(lParam);
      return 0;
    case WM_APP_OPEN_RESCAN:
      RunOpenRescan();
      return 0;
    case WM_APP_RECENT_READY:
      OnRecentItemsRead(lParam);
      return 0;
    case WM_APP_ACCENT_READY:
      OnAccentReady(wParam);
      return 0;
    case WM_CLOSE:
      OnClose();
      break;  // DefWindowProcW destroys the window
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
