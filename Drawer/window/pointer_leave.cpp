/*
 * Decides whether the pointer has really left the drawer window and, if so, clears the hover state
 * and tries to retract the drawer. The system's leave notice, the watch timer and the look after a
 * drag out all end in OnMouseLeave, which acts on what HandleLeave returns. CursorInStayZones
 * judges by the live cursor and window rectangle rather than by message coordinates. MovedIn ties
 * the paths together: while it is set a leave is still to be settled, and the timer keeps looking.
 */
#include "Drawer/window/pointer_leave.h"

#include <cmath>
#include <string>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_target.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/preview/peek_hits.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/leave_zones.h"
#include "Drawer/window/panel_layout.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/menus.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/tooltip.h"

namespace {

// Remembers whether the timer runs, so UpdateLeaveWatch touches it only when the state changes and
// frequent calls don't restart its 200 ms.
bool LeaveWatchOn = false;
bool MovedIn = false;  // the pointer moved over the window since the drawer last settled a leave
bool Holding = false;  // a drawer opened without the pointer waits until HoldEnd before the watch looks
DWORD HoldStart = 0, HoldLength = 0;

// The zones of the window as it is now, and the cursor relative to its top-left corner.
bool CursorInStayZones(HWND window, POINT* cur, RECT* wr) {
  // Both calls give screen coordinates, so the subtraction in the return line yields a point
  // relative to the window.
  GetCursorPos(cur);
  GetWindowRect(window, wr);
  StayZones z;
  z.m = StripMetrics(PanelPlacement.H);
  z.width = wr->right - wr->left;
  z.height = wr->bottom - wr->top;
  z.tabs = static_cast<int>(DrawerTabs.size());
  z.stripTop = TabStripTop(z.m, PanelPlacement.H, z.tabs);
  const PanelAnimationRecord& a = PanelAnimation;
  z.panelOpen = CurrentTab >= 0 && CurrentTab < z.tabs && a.DrawerReveal > 0.02;
  z.panelTop = static_cast<int>(std::lround(a.PanelTop));
  z.panelHeight = static_cast<int>(std::lround(a.PanelHeight));
  const RECT& card = PeekHits.popup;
  if (PeekKind() != 0) z.peek = {card.left, card.top, card.right, card.bottom};
  return PointInStayZones(z, cur->x - wr->left, cur->y - wr->top);
}

// A TME_LEAVE request is good for one notice only and has to be made again after each; the flag
// records that one is pending.
void ArmLeaveTracking(HWND window) {
  TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, window, 0};
  TrackMouseEvent(&tme);
  PointerState.LeaveTrackingArmed = true;
}

// The leave notice's steps; false when the window moved under the pointer since its last move, so
// the leave is left to a later look.
bool HandleLeave(HWND window) {
  PointerRecord& p = PointerState;
  p.LeaveTrackingArmed = false;
  if (p.TextDragField != 0 || MenuOpen) return true;
  POINT cur = {};
  RECT wr = {};
  bool inZones = CursorInStayZones(window, &cur, &wr);
  // With the guard set, a leave at exactly the guarded position is ignored; the first one at
  // another position drops the guard and is handled.
  if (p.LeaveGuard) {
    if (cur.x == p.leaveGuardX && cur.y == p.leaveGuardY) return true;
    p.LeaveGuard = false;
  }
  HoverRecord& h = HoverState;
  if (PanelPlacement.PlacementCount != h.placementCountAtMove) {
    if (IsCursorOverPanel()) TrackHoverForPeek();
    // Catching up the count lets the next look pass this test, unless the window is placed anew
    // before then.
    h.placementCountAtMove = PanelPlacement.PlacementCount;
    RenderPanel();
    return false;
  }
  if (inZones) {
    TrackHoverForPeek();
    h.placementCountAtMove = PanelPlacement.PlacementCount;
    int x = cur.x - wr.left, y = cur.y - wr.top;
    int tab = TabIndexAtPoint(x, y), row = RowAtPoint(x, y);
    if (tab != h.hoveredTab || row != h.hoveredRow) {
      h.hoveredTab = tab;
      h.hoveredRow = row;
      RenderPanel();
    }
    return true;
  }
  // Noted before the flags are cleared, because it decides below whether a repaint is needed when
  // CloseDrawer returns false.
  bool hadHover = h.hoveredTab != -1 || h.hoveredRow != -1 || h.inSubHeader || h.inBody || h.onOpenFolderButton;
  h.hoveredTab = -1;
  h.hoveredRow = -1;
  h.inBody = h.inSubHeader = h.onOpenFolderButton = false;
  HideTooltip();
  KillTimer(window, TIMER_HOVER_TIP);
  // A rename in progress keeps the drawer open; only the hover marks go.
  if (RenameMode) {
    RenderPanel();
    return true;
  }
  if (FilesDraggedOver || DragOutActive || p.TabDragActive) return true;
  // Put together before CloseDrawer, so the logged targets are those from before the retraction.
  wchar_t text[240];
  wsprintfW(text, L"geo=%d mouse=%d onWnd=%d cur=(%d,%d) wnd=(%d,%d,%d,%d) pT=%d cT=%d", PanelPlacement.PlacementCount,
            h.placementCountAtMove, IsCursorOverPanel() ? 1 : 0, cur.x, cur.y, wr.left, wr.top, wr.right, wr.bottom,
            PanelAnimation.StripTarget, PanelAnimation.DrawerTarget);
  if (CloseDrawer()) {
    AppendLogLine(std::wstring(L"retract by leave: ") + text);
  } else if (hadHover) {
    RenderPanel();
  }
  return true;
}

}  // namespace

// A settled leave stops the watch from looking until MovedIn is set again; an unsettled one leaves
// it set for the next tick.
void OnMouseLeave(HWND window) { MovedIn = !HandleLeave(window); }

void NotePointerMoved() {
  MovedIn = true;
  Holding = false;
}

void WatchOpenedWithoutPointer(unsigned holdMs) {
  MovedIn = true;
  Holding = true;
  HoldStart = GetTickCount();
  HoldLength = holdMs;
}

void PointerAfterDragOut(HWND window) {
  if (!MainWindow || DragOutActive) return;
  // The pointer moved all through the drag, whatever the panel's placement did meanwhile.
  HoverState.placementCountAtMove = PanelPlacement.PlacementCount;
  // A guard left over would make HandleLeave ignore a pointer that still rests at the guarded
  // position.
  PointerState.LeaveGuard = false;
  POINT cur = {};
  RECT wr = {};
  if (CursorInStayZones(window, &cur, &wr)) {
    ArmLeaveTracking(window);
    MovedIn = true;
  } else {
    OnMouseLeave(window);
  }
}

void UpdateLeaveWatch() {
  if (!MainWindow) return;
  const PanelAnimationRecord& a = PanelAnimation;
  // Targets count as well as reveals, so the watch starts with the opening animation and lasts
  // until the closing one has ended.
  bool out = a.StripTarget != 0 || a.DrawerTarget != 0 || a.StripReveal > 0 || a.DrawerReveal > 0;
  if (out == LeaveWatchOn) return;
  LeaveWatchOn = out;
  if (out) {
    SetTimer(MainWindow, TIMER_LEAVE_WATCH, 200, nullptr);
  } else {
    KillTimer(MainWindow, TIMER_LEAVE_WATCH);
  }
}

void OnLeaveWatchTimer(HWND window) {
  const PointerRecord& p = PointerState;
  // These states only postpone the look: MovedIn stays set, so a later tick judges the pointer
  // once they are over.
  if (!MovedIn || p.buttonDown || p.TextDragField != 0 || p.TabDragActive || MenuOpen ||
      DragOutActive || FilesDraggedOver) {
    return;
  }
  if (Holding) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives
    // 32 ms.
    if (GetTickCount() - HoldStart < HoldLength) return;
    Holding = false;
  }
  POINT cur = {};
  RECT wr = {};
  if (CursorInStayZones(window, &cur, &wr)) return;
  // Withdraws the pending request, so the system doesn't report the same leave a second time.
  TRACKMOUSEEVENT cancel = {sizeof(cancel), TME_LEAVE | TME_CANCEL, window, 0};
  TrackMouseEvent(&cancel);
  OnMouseLeave(window);
}
