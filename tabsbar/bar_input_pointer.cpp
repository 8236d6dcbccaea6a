// The bar's pointer handling: hover, press and drag to reorder, clicks and double clicks, the
// middle button, the wheel and the pointer leaving the bar.
#include <windowsx.h>

#include <vector>

#include "tabsbar/bar_config.h"
#include "tabsbar/bar_input.h"
#include "tabsbar/bar_input_rules.h"
#include "tabsbar/bar_painter.h"
#include "tabsbar/bar_preview.h"
#include "tabsbar/bar_rows.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/bar_window.h"
#include "tabsbar/window_list.h"
#include "tabsbar/window_query.h"

namespace {

// The representative window of the last click on a tab: a double click is recognised by it, since the
// first click's refresh may fold or reorder the rows.
HWND LastClickWindow = nullptr;

void Repaint() { InvalidateRect(BarWindow, nullptr, FALSE); }

// The same 28 sp that PaintBar uses for its buttons; if the two differ, clicks miss what is drawn.
int ButtonWidth() { return Sp(28); }
bool OnColorButton(int x) { return x >= Bar.padPx && x < Bar.padPx + ButtonWidth(); }

// -1 on "◀", +1 on "▶", 0 elsewhere.
int ArrowAt(int x) {
  ArrowInput in;
  LayoutBarTabs(&in.overflowAmount);
  in.barWidth = Bar.barWidth;
  in.padPx = Bar.padPx;
  in.buttonWidth = ButtonWidth();
  in.arrowWidth = Sp(14);
  in.scrollOffset = BarUi.scrollOffset;
  return OverflowArrowAt(in, x);
}

// A click on an arrow scrolls by one tab and never counts towards a double click.
void ScrollByArrow(int direction) {
  int overflowAmount = 0;
  LayoutBarTabs(&overflowAmount);
  int from = BarUi.scrollOffset;
  BarUi.scrollOffset = ArrowScrollOffset(from, ComputeTabWidth(CurrentLayoutInput()).tab, overflowAmount, direction);
  BarUi.lastClickTime = 0;
  BarUi.lastClickRow = -1;
  LastClickWindow = nullptr;
  BarLog("arrow scroll %d -> %d", from, BarUi.scrollOffset);
  Repaint();
}

// Converts to the plain rectangles that the window-free rules in bar_input_rules take.
std::vector<TabRect> Tabs() {
  std::vector<TabRect> out;
  for (const RECT& r : LayoutBarTabs(nullptr)) out.push_back({r.left, r.top, r.right, r.bottom});
  return out;
}

// Both indices are checked, so a row number kept from before a refresh gives null instead of
// reading past the end of Rows or WindowList.
HWND RepOf(int row) {
  if (row < 0 || row >= static_cast<int>(Rows.size())) return nullptr;
  int rep = Rows[row].rep;
  return rep >= 0 && rep < static_cast<int>(WindowList.size()) ? ToHwnd(WindowList[rep].hwnd) : nullptr;
}

bool Contains(const std::vector<HWND>& windows, HWND w) {
  for (HWND x : windows) {
    if (x == w) return true;
  }
  return false;
}

// Row numbers do not survive a refresh, so the active row is found again by its window. If the
// window has no row, the active row and the scroll position stay as they are.
void LocateActive(HWND window) {
  int row = RowOfWindow(window);
  if (row >= 0) {
    BarUi.activeRow = row;
    EnsureRowVisible(row);
  }
}

// Works in two modes. While a tab is pressed it only tracks the drag; otherwise it updates the
// hover highlight and schedules the preview.
void OnMouseMove(int x, int y) {
  if (BarUi.pressedRow >= 0) {
    POINT screen = {x, y};
    // pressPoint comes from GetCursorPos, so the distance has to be taken in screen coordinates.
    ClientToScreen(BarWindow, &screen);
    if (!BarUi.dragging) {
      if (!PressBecomesDrag(screen.x - BarUi.pressPoint.x, screen.y - BarUi.pressPoint.y)) return;
      BarUi.dragging = true;
      // A hover delay that is still running would otherwise open a preview in the middle of the
      // drag.
      KillTimer(BarWindow, BAR_TIMER_HOVER);
      HidePreview("drag");
    }
    RECT bar;
    GetWindowRect(BarWindow, &bar);
    if (OutsideDragArea({bar.left, bar.top, bar.right, bar.bottom}, Sp(12), screen.x, screen.y)) {
      // This is not final: moving back inside clears the flag and computes a new drop position.
      // The -1 hides the insertion mark meanwhile.
      BarUi.dragCancelled = true;
      BarUi.dropIndex = -1;
    } else {
      BarUi.dragCancelled = false;
      BarUi.dropIndex = DropIndexAt(Tabs(), x);
    }
    Repaint();
    return;
  }
  bool close = false;
  int row = HitTestTab(x, &close);
  if (row != BarUi.hoverRow || close != BarUi.hoverClose) {
    BarUi.hoverRow = row;
    BarUi.hoverClose = close;
    Repaint();
  }
  // Kept apart from the hover test, so moving onto the close cross of the same tab does not
  // restart the preview delay.
  if (row != BarUi.previewRow) {
    BarUi.previewRow = row;
    KillTimer(BarWindow, BAR_TIMER_HOVER);
    if (row != -1) {
      // An open preview follows the pointer to the next tab at once; the 400 ms wait applies just
      // to the first one.
      if (PreviewShown()) ShowPreview(row);
      else SetTimer(BarWindow, BAR_TIMER_HOVER, 400, nullptr);
    }
  }
  // Windows drops the leave request once WM_MOUSELEAVE has been sent, so it is renewed on each
  // hover move.
  TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, BarWindow, 0};
  TrackMouseEvent(&track);
}

// Only a tab starts a press. The buttons and arrows leave pressedRow at -1 and act on release
// through OnClick.
void OnButtonDown(int x) {
  if (OnColorButton(x) || HitTestNewButton(x)) return;
  int row = HitTestTab(x, nullptr);
  if (row < 0) return;
  BarUi.pressedRow = BarUi.dropIndex = row;
  GetCursorPos(&BarUi.pressPoint);
  BarUi.dragging = BarUi.dragCancelled = false;
  // Capture keeps moves and the release coming when the pointer leaves the bar, which a cancelled
  // drag depends on.
  SetCapture(BarWindow);
}

// The close cross closes the row. Elsewhere a folded tab cycles through its windows, an inactive
// tab is activated, and an active one is restored if minimised or else minimised. A double click
// does this too and then closes the tab's windows.
void ClickTab(int row, bool close, int x) {
  DWORD now = GetTickCount();
  // The previous click has to be read before the fields below are overwritten with this one.
  DWORD previousTime = BarUi.lastClickTime;
  HWND previousWindow = LastClickWindow;
  HWND rep = RepOf(row);
  BarUi.lastClickTime = now;
  BarUi.lastClickX = x;
  BarUi.lastClickRow = row;
  LastClickWindow = rep;
  if (close) {
    HidePreview("close");
    CloseRow(row);
    RefreshWindowList(true);
    Repaint();
    return;
  }
  // The windows the user sees in this tab now; a double click closes these, whatever the refresh folds.
  std::vector<HWND> tabWindows = RowWindows(row);
  // The zero positions switch off the distance test, leaving the 300 ms limit. The same window
  // must be in the clicked tab both times, so two quick clicks on different tabs do not close
  // anything.
  bool dbl = previousWindow && Contains(tabWindows, previousWindow) && IsDoubleClick(previousTime, now, 0, 0, 0);
  HidePreview("click");
  const TabRow tab = Rows[row];
  HWND activated = nullptr;
  if (tab.folded) {
    std::vector<WindowHandle> handles;
    for (HWND w : tabWindows) handles.push_back(ToHandle(w));
    // The cycle starts from the window really in front. With A, B and C in the tab, B in front
    // leads to C and C leads to A; if none of them is in front, the representative is taken.
    int next = NextInCycle(handles, ToHandle(Query.foregroundWindow()));
    HWND target = next >= 0 ? tabWindows[next] : rep;
    int position = 1;
    for (size_t i = 0; i < tabWindows.size(); ++i) {
      if (tabWindows[i] == target) position = static_cast<int>(i) + 1;
    }
    ActivateWindow(target);
    activated = target;
    BarLog("cycle group row=%d -> %d/%d", row, position, static_cast<int>(tabWindows.size()));
  } else if (row != BarUi.activeRow) {
    ActivateWindow(rep);
    activated = rep;
    BarLog("click row=%d rep=%p", row, static_cast<void*>(rep));
  } else if (rep && IsIconic(rep)) {
    ActivateWindow(rep);
    activated = rep;
    BarLog("restore active row=%d hwnd=%p", row, static_cast<void*>(rep));
  } else {
    if (rep && IsWindow(rep)) {
      // Has to come before minimising, because a minimised window no longer shows its content.
      SnapshotWindows({rep});
      // ShowWindow reports whether the window was visible before, not whether it worked. On zero
      // the minimise command is posted to the window as well, which does not wait for it.
      if (!ShowWindow(rep, SW_MINIMIZE)) PostMessageW(rep, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
    BarLog("minimize active row=%d hwnd=%p", row, static_cast<void*>(rep));
    RefreshWindowList(true);
    Repaint();
  }
  if (activated) {
    RefreshWindowList(true);
    LocateActive(activated);
    Repaint();
  }
  if (dbl) {
    // Uses the list taken before the refresh, and checks each handle again since a window may have
    // gone in the meantime.
    for (size_t i = tabWindows.size(); i-- > 0;) {
      if (IsWindow(tabWindows[i])) CloseWindowGently(tabWindows[i]);
    }
    RefreshWindowList(true);
    Repaint();
    BarLog("tab dblclick -> close row=%d", row);
    // Forgets the window so that a third quick click does not count as another double click.
    LastClickWindow = nullptr;
  }
}

void OnClick(int x) {
  if (OnColorButton(x)) {
    ChooseBarColor();
    return;
  }
  // Tested before the tabs: HitTestTab gives -1 on an arrow, which would then pass for a click on
  // the empty bar.
  if (int arrow = ArrowAt(x)) {
    ScrollByArrow(arrow);
    return;
  }
  if (HitTestNewButton(x)) {
    StartNewWindowOfActive();
    return;
  }
  bool close = false;
  int row = HitTestTab(x, &close);
  if (row < 0) {
    DWORD now = GetTickCount();
    bool dbl = IsDoubleClick(BarUi.lastClickTime, now, BarUi.lastClickX, x, Sp(8));
    BarUi.lastClickTime = now;
    BarUi.lastClickX = x;
    BarUi.lastClickRow = -1;
    LastClickWindow = nullptr;
    if (dbl) {
      ToggleAllWindows();
      Repaint();
    }
    return;
  }
  ClickTab(row, close, x);
}

// Decides between a cancelled drag, a move and a click. A drag that ends at the row's own position
// counts as a click.
void OnButtonUp(int x) {
  if (BarUi.pressedRow >= 0) {
    int pressed = BarUi.pressedRow, drop = BarUi.dropIndex;
    bool dragged = BarUi.dragging, cancelled = BarUi.dragCancelled;
    // The press state is copied and cleared first, because ReleaseCapture sends a message to the
    // bar and a click can open a dialog with its own message loop.
    BarUi.pressedRow = BarUi.dropIndex = -1;
    BarUi.dragging = BarUi.dragCancelled = false;
    ReleaseCapture();
    if (dragged && cancelled) {
      Repaint();
      return;
    }
    if (dragged && drop != pressed) {
      MoveRow(pressed, drop);
      return;
    }
  }
  OnClick(x);
}

// The wheel only marks a row as active. Each step restarts the 60 ms timer, so a fast spin over
// several tabs activates just the last one, in OnWheelCommit.
void OnWheel(int delta, POINT screen) {
  int rows = static_cast<int>(Rows.size());
  if (rows > 0) {
    int from = BarUi.activeRow;
    int row = WheelStageRow(from, rows, delta);
    if (row >= 0) {
      BarUi.activeRow = BarUi.wheelRow = row;
      EnsureRowVisible(row);
      SetTimer(BarWindow, BAR_TIMER_WHEEL_COMMIT, 60, nullptr);
      Repaint();
      BarLog("wheel stage row=%d -> %d", from, row);
    }
  }
  POINT client = screen;
  // Wheel messages carry screen coordinates, unlike the other mouse messages. The hover row is
  // worked out anew because scrolling may have put another tab under a pointer that did not move.
  ScreenToClient(BarWindow, &client);
  RECT area;
  GetClientRect(BarWindow, &area);
  bool close = false;
  int row = PtInRect(&area, client) ? HitTestTab(client.x, &close) : -1;
  BarUi.hoverRow = BarUi.previewRow = row;
  BarUi.hoverClose = close;
  if (row < 0 && PreviewShown()) HidePreview("wheel-out");
}

void OnMouseLeave() {
  if (BarUi.hoverRow != -1 || BarUi.hoverClose) {
    BarUi.hoverRow = -1;
    BarUi.hoverClose = false;
    Repaint();
  }
  HidePreview("leave");
  AutoHideTick();
}

}  // namespace

void EnsureRowVisible(int row) {
  LayoutInput in = CurrentLayoutInput();
  ScrollInput s;
  s.rowCount = in.rowCount;
  TabWidths widths = ComputeTabWidth(in);
  s.tabWidth = widths.tab;
  s.usable = widths.usable;
  s.visible = VisibleStripWidth(in);
  s.scrollOffset = BarUi.scrollOffset;
  BarUi.scrollOffset = ScrollToShowRow(s, row);
}

// The strip runs between the two button areas, so the colour button and the place of the "+" give
// -1.
int HitTestTab(int x, bool* outClose) {
  if (outClose) *outClose = false;
  if (ArrowAt(x)) return -1;  // the tab under "◀" is hidden behind it
  int B = ButtonWidth();
  return HitTestTabIn(Tabs(), x, Bar.padPx + B, Bar.barWidth - Bar.padPx - B, Bar.closeZonePx, outClose);
}

// Follows the conditions under which PaintBar draws the "+": at least one tab and no overflow,
// since "▶" takes the same place otherwise.
bool HitTestNewButton(int x) {
  if (Rows.empty()) return false;
  int overflowAmount = 0;
  LayoutBarTabs(&overflowAmount);
  if (overflowAmount > 0) return false;
  int B = ButtonWidth();
  return x >= Bar.barWidth - Bar.padPx - B && x < Bar.barWidth - Bar.padPx;
}

// Window timers repeat until they are killed. The row is checked again because the list may have
// shrunk during the wait.
void OnHoverTimer() {
  KillTimer(BarWindow, BAR_TIMER_HOVER);
  if (BarUi.previewRow >= 0 && BarUi.previewRow < static_cast<int>(Rows.size())) ShowPreview(BarUi.previewRow);
}

void OnWheelCommit() {
  KillTimer(BarWindow, BAR_TIMER_WHEEL_COMMIT);
  int row = BarUi.wheelRow;
  BarUi.wheelRow = -1;
  if (row >= 0 && row < static_cast<int>(Rows.size())) {
    // The window is taken before the refresh, after which the same row number may mean another
    // tab.
    HWND rep = RepOf(row);
    ActivateWindow(rep);
    BarLog("wheel commit row=%d", row);
    RefreshWindowList(false);
    LocateActive(rep);
  }
  Repaint();
}

LRESULT OnBarPointer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The signed macros matter: during a drag the pointer can be left of or above the bar, and
  // LOWORD would turn -5 into 65531.
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(x, y);
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(x);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(x);
      return 0;
    case WM_MBUTTONUP: {
      int row = HitTestTab(x, nullptr);
      if (row >= 0) CloseRow(row);
      return 0;
    }
    case WM_RBUTTONUP:
      // HitTestTab also gives -1 on an arrow, so the arrows need a test of their own to stay
      // without a menu.
      if (HitTestTab(x, nullptr) < 0 && !ArrowAt(x)) {
        POINT screen = {x, y};
        ClientToScreen(window, &screen);
        ShowBarMenu(screen);
      }
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), POINT{x, y});
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
