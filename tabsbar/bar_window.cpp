/*
 * Places, reveals and hides the bar and routes its messages. Window events merely arm a delayed
 * refresh, while cursor notices run the auto-hide check at once; both reach their handlers through
 * the window procedure. Placement goes through a cache for one monitor: GetBarRect fills it,
 * PositionBar drops it first, and AutoHideTick reuses it from tick to tick. Code that reads Kept
 * therefore has to call GetBarRect before.
 */
#include "tabsbar/bar_window.h"

#include <shellapi.h>

#include "tabsbar/bar_config.h"
#include "tabsbar/bar_input.h"
#include "tabsbar/bar_painter.h"
#include "tabsbar/bar_preview.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/tab_layout.h"
#include "tabsbar/window_list.h"
#include "tabsbar/window_query.h"

namespace {

struct TaskbarState {
  bool autoHide;
  bool edgeKnown;
  UINT edge;
};

TaskbarState QueryTaskbar() {
  APPBARDATA data = {};
  data.cbSize = sizeof(data);
  TaskbarState t = {};
  t.autoHide = (AskTaskbar(ABM_GETSTATE, &data) & ABS_AUTOHIDE) != 0;
  APPBARDATA pos = {};
  pos.cbSize = sizeof(pos);
  t.edgeKnown = AskTaskbar(ABM_GETTASKBARPOS, &pos) != 0;
  // The fallback 3 equals ABE_BOTTOM but reaches just the log line; GetBarRect passes -1 when the
  // edge is unknown.
  t.edge = t.edgeKnown ? pos.uEdge : 3;
  return t;
}

// What the last placement read; `monitor` null when nothing is kept.
struct PlacementState {
  HMONITOR monitor;
  RECT area;  // the monitor's rectangle within its work area
  TaskbarState taskbar;
};
PlacementState Kept = {};

bool ReadPlacement(HMONITOR monitor) {
  if (!monitor) return false;
  if (Kept.monitor == monitor) return true;
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  // On failure Kept still describes the earlier monitor, which is why AutoHideTick compares the
  // monitor before it uses the area.
  if (!GetMonitorInfoW(monitor, &info)) return false;
  IntersectRect(&Kept.area, &info.rcMonitor, &info.rcWork);
  // The taskbar is asked only after the cache was forgotten. A cursor that crosses to another
  // monitor causes a new area to be read but keeps the taskbar's answer. This test must come
  // before Kept.monitor is set.
  if (!Kept.monitor) Kept.taskbar = QueryTaskbar();
  Kept.monitor = monitor;
  return true;
}

const UINT TaskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");

RECT ToRect(const TabRect& r) { return {r.left, r.top, r.right, r.bottom}; }
TabRect ToTabRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

void Repaint() { InvalidateRect(BarWindow, nullptr, FALSE); }

void HideBar() {
  BarUi.shown = false;
  ShowWindow(BarWindow, SW_HIDE);
  BarUi.hoverRow = -1;
  BarUi.hoverClose = false;
  BarLog("bar hide");
}

void OnReloadConfig() {
  // Loading comes first because PositionBar works from barPos, scale and tabHeightPx.
  LoadBarConfig();
  CreateBarFonts(true);
  PositionBar();
  RefreshWindowList(true);
  Repaint();
}

void OnPaint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  PaintBar(dc, Bar.barWidth, Bar.tabHeightPx);
  EndPaint(window, &ps);
}

void OnDisplayChange() {
  PositionBar();
  if (BarUi.shown) RefreshWindowList(true);
  Repaint();
}

void OnDpiChanged() {
  InitDpiAwareness();
  // The metrics are scaled before OnDisplayChange, since the placement takes its height from them.
  ScaleBarMetrics();
  CreateBarFonts(true);
  OnDisplayChange();
}

void OnWindowsChanged(WPARAM foreground) {
  // The snapshot starts right away, without waiting for the 120 ms refresh.
  if (foreground) StartSnapshot(reinterpret_cast<HWND>(foreground));
  ArmRefreshTimer();
}

// Checks after a close go on for a while: a window may take longer than one delay to close.
int RechecksLeft = 0;

void OnRecheckTimer() {
  // Windows timers repeat until killed, so the timer is stopped here and set again only while
  // checks remain or a card shows. Starting from 5, the fifth check brings the count to 0, about
  // 1.5 s after the close.
  KillTimer(BarWindow, BAR_TIMER_RECHECK);
  RefreshWindowList(true);
  Repaint();
  if (RechecksLeft > 0) --RechecksLeft;
  if (RechecksLeft > 0 || PreviewShown()) SetTimer(BarWindow, BAR_TIMER_RECHECK, 300, nullptr);
}

// Under Wine an activated window is raised above every other window on the screen, topmost ones too,
// while the window list's own order still keeps the bar first, so re-asserting that place changes nothing:
// when the foreground moves to a window that overlaps the bar, the bar leaves the topmost band and enters
// it again, which stacks it above that window on the screen as well. The raise on the screen can come
// after the foreground has changed, on a busy machine well after, so the bar re-enters the band on the
// next few ticks too.
HWND CheckedForeground = nullptr;
int RaisesLeft = 0;
const int kRaisesAfterForegroundChange = 4;

void KeepBarOnTop() {
  HWND fg = Query.foregroundWindow();
  if (fg != CheckedForeground) {
    CheckedForeground = fg;
    RaisesLeft = kRaisesAfterForegroundChange;
  }
  if (RaisesLeft <= 0) return;
  // A tick uses up one attempt even if the bar then needs no raise, so the work ends four ticks
  // after a foreground change. A foreground window that is itself topmost is not challenged.
  --RaisesLeft;
  if (!fg || fg == BarWindow || (GetWindowLongPtrW(fg, GWL_EXSTYLE) & WS_EX_TOPMOST)) return;
  RECT bar, other, both;
  if (!GetWindowRect(BarWindow, &bar) || !GetWindowRect(fg, &other) || !IntersectRect(&both, &bar, &other)) return;
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(BarWindow, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
  SetWindowPos(BarWindow, HWND_TOPMOST, 0, 0, 0, 0, keep);
}

void OnTimer(HWND window, WPARAM id) {
  switch (id) {
    case BAR_TIMER_REFRESH:
      KillTimer(window, BAR_TIMER_REFRESH);
      // Cleared even for a hidden bar; otherwise ArmRefreshTimer would return early from then on
      // and no refresh would be armed again.
      BarUi.refreshPending = false;
      if (BarUi.shown) {
        RefreshWindowList(true);
        Repaint();
      }
      break;
    case BAR_TIMER_HOVER:
      OnHoverTimer();
      break;
    case BAR_TIMER_WHEEL_COMMIT:
      OnWheelCommit();
      break;
    case BAR_TIMER_AUTOHIDE:
      AutoHideTick();
      break;
    case BAR_TIMER_RECHECK:
      OnRecheckTimer();
      break;
    case BAR_TIMER_SWITCH_CHECK:
      OnSwitchCheckTimer();
      break;
    case BAR_TIMER_LIST_CHECK:
      // A hidden bar refreshes when it shows.
      if (!BarUi.shown) break;
      KeepBarOnTop();
      if (WindowListStale() || ForegroundUnmarked()) {
        RefreshWindowList(true);
        Repaint();
      }
      break;
    case BAR_TIMER_TIP_DELAY:
    case BAR_TIMER_TIP_FADE:
    case BAR_TIMER_PREVIEW_GROW:
    case BAR_TIMER_PREVIEW_GLIDE:
      OnPreviewTimer(id);
      break;
    default:
      // An id nobody handles would go on firing, so it is stopped.
      KillTimer(window, id);
      break;
  }
}

}  // namespace

void ScheduleWindowRecheck() {
  if (!BarWindow) return;
  RechecksLeft = 5;
  SetTimer(BarWindow, BAR_TIMER_RECHECK, 300, nullptr);
}

void ArmRefreshTimer() {
  // The first event fixes the time and later ones do not push it back: a burst leads to one
  // refresh, 120 ms after its start.
  if (BarUi.refreshPending || !BarWindow) return;
  BarUi.refreshPending = true;
  SetTimer(BarWindow, BAR_TIMER_REFRESH, 120, nullptr);
}

UINT_PTR (*AskTaskbar)(DWORD message, PAPPBARDATA data) = SHAppBarMessage;

// Clearing the monitor is enough: ReadPlacement then reads both the area and the taskbar again.
void ForgetTaskbarState() { Kept.monitor = nullptr; }

RECT GetBarRect(HMONITOR monitor) {
  if (!ReadPlacement(monitor)) return RECT{};
  const TaskbarState& t = Kept.taskbar;
  BarRectInput in;
  in.area = ToTabRect(Kept.area);
  in.taskbarAutoHide = t.autoHide;
  // Edge codes for ComputeBarRect: 1 top, 3 bottom, 0 left or right, -1 unknown.
  in.taskbarEdge = t.edgeKnown ? (t.edge == ABE_TOP ? 1 : (t.edge == ABE_BOTTOM ? 3 : 0)) : -1;
  in.bottom = Bar.barPos != 0;
  in.tabHeightPx = Bar.tabHeightPx;
  return ToRect(ComputeBarRect(in));
}

void PositionBar() {
  ForgetTaskbarState();
  POINT pt = {};
  GetCursorPos(&pt);
  RECT r = GetBarRect(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST));
  int width = BarWidthOnMonitor(r.right - r.left, Bar.scale);
  Bar.barWidth = width;
  if (BarUi.shown) {
    SetWindowPos(BarWindow, HWND_TOPMOST, r.left, r.top, width, Bar.tabHeightPx, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  } else {
    // A hidden bar is moved without SWP_SHOWWINDOW and stays hidden, so it is already in place
    // when it is revealed.
    SetWindowPos(BarWindow, nullptr, r.left, r.top, width, Bar.tabHeightPx, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (!EqualRect(&r, &BarUi.loggedBarRect)) {
    BarUi.loggedBarRect = r;
    const TaskbarState& t = Kept.taskbar;
    BarLog("bar rect -> (%d,%d)-(%d,%d) taskbar edge=%u autohide=%d", static_cast<int>(r.left),
           static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom), t.edge, t.autoHide ? 1 : 0);
  }
}

void ShowBar(bool on) {
  if (BarUi.shown == on) return;
  if (!on) {
    HideBar();
    return;
  }
  // Set before PositionBar, which chooses its showing branch by this flag. The list is refreshed
  // before that call so that the bar does not appear with old rows.
  BarUi.shown = true;
  RefreshWindowList(true);
  PositionBar();
  SetWindowPos(BarWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  Repaint();
  BarLog("bar show n=%d", static_cast<int>(WindowList.size()));
}

void AutoHideTick() {
  // While a menu is open the bar neither hides nor shows, so it cannot vanish beneath its own
  // menu.
  if (BarUi.menuOpen) return;
  bool reveal = true;
  if (Bar.autoHide) {
    POINT pt = {};
    GetCursorPos(&pt);
    HMONITOR monitor = MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST);
    TabRect r = ToTabRect(GetBarRect(monitor));
    if (Kept.monitor != monitor) return;
    const RECT& area = Kept.area;
    reveal = InRevealStrip(r, ToTabRect(area), Bar.barPos != 0, Bar.revealEdge, pt.x, pt.y);
    if (!reveal) {
      // Showing and hiding use different areas: a cursor that has left the reveal strip but is
      // still in the hot area leaves a shown bar alone. With auto-hide off this block is skipped
      // and a hidden bar is shown on the next tick.
      if (BarUi.shown && !InHotArea(r, Sp(Bar.hotGrow), pt.x, pt.y)) HideBar();
      return;
    }
  }
  if (!BarUi.shown) ShowBar(true);
}

LRESULT CALLBACK BarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Registered messages get their numbers at run time and cannot be switch cases. Registering the
  // same name again returns the same number.
  if (message == RegisterWindowMessageW(L"LumvexReloadConfig")) {
    OnReloadConfig();
    return 0;
  }
  // A failed registration gives 0, which is WM_NULL; the second test keeps that message from
  // triggering a placement.
  if (message == TaskbarCreatedMessage && message != 0) {
    OnDisplayChange();
    return 0;
  }
  switch (message) {
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, which avoids a flash before WM_PAINT draws the bar.
      return 1;
    case WM_MOUSEACTIVATE:
      // Clicks on the bar leave the user's window active.
      return MA_NOACTIVATE;
    case WM_DISPLAYCHANGE:
    case WM_WININICHANGE:
      OnDisplayChange();
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_BAR_AUTOHIDE_CHECK:
      AutoHideTick();
      return 0;
    case WM_BAR_WINDOWS_CHANGED:
      OnWindowsChanged(wParam);
      return 0;
    case WM_BAR_SNAPSHOT_READY:
      OnSnapshotReady(wParam, lParam);
      return 0;
    case WM_TIMER:
      OnTimer(window, wParam);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSELEAVE:
      return OnBarPointer(window, message, wParam, lParam);
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      return OnBarMenuItem(window, message, wParam, lParam);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
