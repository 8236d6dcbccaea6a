/*
 * Runs the work the drawer window puts off with timers. OnTimer hands each id to its handler, and
 * the refresh and hover-tip handlers kill their timer first, because a window timer repeats until
 * it is killed. The hover tip chooses one text from the shared TooltipState and HoverState when it
 * fires, not when it was armed, so it checks rows and tabs again. The strip warm-up uses a thread
 * timer with its own callback and does not pass through OnTimer.
 */
#include "Drawer/window/drawer_timers.h"

#include <algorithm>
#include <string>

#include "common/ui_strings.h"
#include "Drawer/core/browse.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_target.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/preview/peek_hits.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/window/drawer_notices.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/menus.h"
#include "Drawer/window/panel_notice.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/pointer_leave.h"
#include "Drawer/window/search_hint.h"
#include "Drawer/window/tooltip.h"

namespace {

// While browsing, only the browsed folder is read again. Otherwise the last-write cache is emptied
// before the rescan, so the rescan cannot use old times, and the panel is then placed for the new
// contents.
void OnRefreshTimer(HWND window) {
  KillTimer(window, TIMER_REFRESH);
  if (!BrowsePath.empty()) {
    RefreshBrowse();
    return;
  }
  ClearLastWriteCache();
  RescanDrawer();
  RepositionPanel();
  AnimateTick();
}

// Needs r to be 0 or more, which the caller checks. Rows of a plain browse are shown by their
// display name, rows of a search in full. In a drawer, ViewIndex leads from the shown row to the
// item; an index that no longer fits gives an empty text, and so no tip.
std::wstring ListRowTipText(int r) {
  if (!BrowsePath.empty()) {
    if (r >= static_cast<int>(DisplayRows.size())) return L"";
    const std::wstring& row = DisplayRows[static_cast<size_t>(r)];
    return SearchMode == 0 ? LocationDisplayName(row) : row;
  }
  if (CurrentTab < 0 || CurrentTab >= static_cast<int>(DrawerTabs.size()) || r >= static_cast<int>(ViewIndex.size())) {
    return L"";
  }
  const std::vector<DrawerItem>& items = DrawerTabs[static_cast<size_t>(CurrentTab)].items;
  int32_t k = ViewIndex[static_cast<size_t>(r)];
  return k >= 0 && k < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(k)].name : L"";
}

// The open drawer's body on screen: the header buttons' tooltips keep off it, so they never lie over
// its rows.
RECT BodyOnScreen(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  PanelLayout l = GatherPanelLayout(client.right, client.bottom);
  RECT r = {0, l.bodyTop, l.W - l.m.StripWidth, l.bodyTop + std::max(l.bodyHeight, 0)};
  // With no drawer open the rectangle is empty, and the caller then passes no area to avoid.
  if (l.currentTab < 0) return RECT{};
  // Converts the rectangle's two corners from client to screen coordinates.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The first match wins: search hint, peek button, drawer tab, peek row, then list row. The
// branches for the hint, the buttons and the tabs return even when they show nothing, so a lower
// one cannot put up its tip instead.
void OnHoverTipTimer(HWND window) {
  KillTimer(window, TIMER_HOVER_TIP);
  TooltipRecord& t = TooltipState;
  if (t.hintMode) {
    std::wstring hint = SearchHintText();
    if (hint.empty()) {
      HideTooltip();
    } else {
      RECT body = BodyOnScreen(window);
      ShowTooltip(hint, body.bottom > body.top ? &body : nullptr);
    }
    return;
  }
  if (t.peekButton == 0 || t.peekButton == 1) {
    ShowTooltip(Localize(t.peekButton == 0 ? L"设为桌面抽屉目录" : L"用资源管理器浏览"));
    return;
  }
  if (t.tab >= 0) {
    if (t.tab < static_cast<int>(DrawerTabs.size()) && !MenuOpen && !FilesDraggedOver) {
      ShowTooltip(DrawerTabs[static_cast<size_t>(t.tab)].name);
    }
    return;
  }
  if (t.peekRowPending) {
    std::wstring name = PeekEntryPath(t.peekRow).empty() ? L"" : LocationDisplayName(PeekEntryPath(t.peekRow));
    if (!name.empty()) {
      ShowTooltip(name);
      return;
    }
    // A peek row without a name gives up its claim, and the list row below gets its turn.
    t.peekRowPending = false;
    t.peekRow = -1;
  }
  int r = HoverState.hoveredRow;
  bool cut = r >= 0 && r < static_cast<int>(RowTipFlags.size()) && RowTipFlags[static_cast<size_t>(r)];
  // Only rows flagged in RowTipFlags get a tip, and only once the drawer is more than half
  // revealed. Comparing with listRow keeps the same row from showing its tip again.
  if (PanelAnimation.DrawerReveal > 0.5 && cut && !MenuOpen && !FilesDraggedOver && r != t.listRow) {
    std::wstring text = ListRowTipText(r);
    // The row's own peek stays in view.
    RECT popup = PeekHits.popup;
    bool peeked = PeekKind() != 0 && popup.right > popup.left && popup.bottom > popup.top;
    if (peeked) MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&popup), 2);
    if (!text.empty()) ShowTooltip(text, peeked ? &popup : nullptr);
    // Noted even when the text was empty, so the row is not looked up again at the next tick.
    t.listRow = r;
  }
}

}  // namespace

void OnTimer(HWND window, WPARAM id) {
  switch (id) {
    case TIMER_ANIMATE:
      AnimateTick();
      break;
    case TIMER_REFRESH:
      OnRefreshTimer(window);
      break;
    case TIMER_HOVER_TIP:
      OnHoverTipTimer(window);
      break;
    case TIMER_DIR_RESCAN:
      OnDirRescanTimer(window);
      break;
    case TIMER_LEAVE_WATCH:
      OnLeaveWatchTimer(window);
      break;
    case TIMER_NOTICE:
      OnNoticeTimer(window);
      break;
    default:
      break;
  }
}

namespace {

// Windows chose this timer's id and passes it in; killing it before the work makes the timer fire
// once.
void CALLBACK WarmStripRevealTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  WarmStripReveal();
}

}  // namespace

// Without a window the id 0 is ignored and Windows assigns a new one, so each call starts a timer
// of its own.
void WarmStripRevealWhenIdle() { SetTimer(nullptr, 0, USER_TIMER_MINIMUM, WarmStripRevealTimer); }
