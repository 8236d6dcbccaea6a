/*
 * Drives the drawer panel through opening, switching, closing and rest. Opening and closing set
 * the targets in the shared PanelAnimation record, and AnimateTick then steps it, repaints and
 * keeps the timer alive until AnimateStep reports rest. CurrentTab keeps its value while a drawer
 * closes and becomes -1 at the closed rest, so the shrinking body can still be measured. Opening
 * normally postpones the folder scan by a posted message, and RunOpenRescan later scans and
 * replays the steps if the height came out different.
 */
#include "Drawer/core/panel_controller.h"

#include <windows.h>

#include "common/usage.h"
#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_tick.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/search/content_search.h"
#include "Drawer/search/search_modes.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/tooltip.h"

namespace {

bool ValidTab(int i) { return i >= 0 && i < static_cast<int>(DrawerTabs.size()); }

// Gives 0 when there is no window, because the rectangle starts zeroed.
int WindowHeight() {
  RECT r = {};
  if (MainWindow) GetWindowRect(MainWindow, &r);
  return r.bottom - r.top;
}

void StartAnimationTimer() {
  if (PanelAnimation.AnimationTimerOn || !MainWindow) return;
  // The flag is set only once SetTimer succeeds, so a failed start is tried again on the next
  // moving tick.
  if (SetTimer(MainWindow, TIMER_ANIMATE, 16, nullptr)) PanelAnimation.AnimationTimerOn = true;
}

void StopAnimationTimer() {
  if (!PanelAnimation.AnimationTimerOn) return;
  if (MainWindow) KillTimer(MainWindow, TIMER_ANIMATE);
  PanelAnimation.AnimationTimerOn = false;
}

// RenameText is left alone: CommitDrawerRename reads it after calling this.
void EndRename() {
  RenameMode = false;
  RenameAnchor = -1;
}

TickInputs CurrentTickInputs() {
  TickInputs in;
  in.tabValid = ValidTab(CurrentTab);
  // Without a valid tab the measurements keep their defaults, and AnimateStep does not read them.
  if (in.tabValid) {
    int H = WindowHeight();
    in.tabTop = TabTop(CurrentTab);
    in.desiredHeight = DesiredPanelHeight(CurrentTab);
    in.maxHeight = PanelMaxHeight(H, CurrentTab);
    in.roomTop = StripMetrics(H).StripMargin;
    in.roomBottom = H - in.roomTop;
  }
  return in;
}

// An opening drawer's rescan runs right after its first frame (a posted notice, handled before the next
// tick), so that frame does not wait for the folder listing. Should the listing change the drawer's
// height, the panel is placed and stepped again as it would have been had the scan come first.
struct OpenRescan {
  bool pending = false;
  int tab = -1;
  bool jump = false;              // the panel jumped to its place rather than morphing
  PanelAnimationRecord before;    // as OpenDrawer found it
  int desired = 0;                // DesiredPanelHeight(tab) before the scan
  int steps = 0;                  // AnimateTick steps since
};
// One slot is enough: if a second drawer opens before the first notice arrives, its data replaces
// the first's, the first notice serves it, and the second notice finds nothing pending.
OpenRescan openRescan;

// Sets the place directly and leaves the morph fields alone; AnimateStep uses this place as the
// start of any new morph.
void JumpToTab(int index) {
  PanelAnimation.PanelTop = BodyTop(WindowHeight(), index);
  PanelAnimation.PanelHeight = PanelHeightFor(WindowHeight(), index);
}

}  // namespace

void AnimateTick() {
  TickOutcome outcome = AnimateStep(PanelAnimation, CurrentTickInputs());
  // Counted so that RunOpenRescan can replay exactly as many steps as were already shown.
  if (openRescan.pending) ++openRescan.steps;
  RenderPanel();
  if (outcome == kTickMoving) {
    StartAnimationTimer();
    return;
  }
  StopAnimationTimer();
  // The frame above was painted with the tab still current; only now may it be forgotten and the
  // window placed without it.
  if (outcome == kTickRestClosed) {
    CurrentTab = -1;
    if (MainWindow) PlacePanelWindow();
  }
}

void OpenDrawer(int index) {
  if (!ValidTab(index)) return;
  // Asking for the current tab again skips the reset and just turns the targets back to open,
  // which reverses a closing in progress.
  if (index != CurrentTab) {
    double reveal = PanelAnimation.DrawerReveal;
    // Taken before JumpToTab changes the place, since a replay has to start from the state found
    // here.
    PanelAnimationRecord before = PanelAnimation;
    CurrentTab = index;
    CurrentRow = -1;
    HoverState.hoveredRow = -1;
    // Posting only queues the notice, leaving time to fill openRescan below. With no window or a
    // failed post, the scan runs at once instead.
    bool later = MainWindow && PostMessageW(MainWindow, WM_APP_OPEN_RESCAN, 0, 0);
    if (!later) RescanDrawer();
    QuickFilter = 0;
    ClearSearchQuery();
    EndRename();
    ScrollRow = 0;
    // A nearly closed panel has no visible place to morph from. After one opening step the reveal
    // is 0.15, so switching tabs then morphs from the old body.
    if (reveal <= 0.05) JumpToTab(index);
    if (MainWindow) PlacePanelWindow();
    // The step below paints: one frame for the open.
    if (later) openRescan = {true, index, reveal <= 0.05, before, DesiredPanelHeight(index), 0};
  }
  PanelAnimation.StripTarget = 1;
  PanelAnimation.DrawerTarget = 1;
  AnimateTick();
}

void RunOpenRescan() {
  if (!openRescan.pending) return;
  OpenRescan o = openRescan;
  // Cleared before scanning, so that a further notice finds nothing to do.
  openRescan = OpenRescan();
  RescanDrawer();
  const PanelAnimationRecord& a = PanelAnimation;
  // If the drawer was switched or began closing meanwhile, the fresh rows are kept but the old
  // movement is not replayed.
  bool same = CurrentTab == o.tab && a.StripTarget == 1 && a.DrawerTarget == 1;
  if (same && ValidTab(o.tab) && DesiredPanelHeight(o.tab) != o.desired) {
    // The saved record carries the timer flag from before the opening. Restoring that would make
    // StopAnimationTimer skip a timer that is really running.
    bool timerOn = PanelAnimation.AnimationTimerOn;
    PanelAnimation = o.before;
    if (o.jump) JumpToTab(o.tab);
    PanelAnimation.StripTarget = 1;
    PanelAnimation.DrawerTarget = 1;
    // Each step reads the new height, and calling AnimateStep directly avoids painting or touching
    // the timer. With two steps shown, the panel lands where two steps toward the new height would
    // have put it.
    for (int k = 0; k < o.steps; ++k) AnimateStep(PanelAnimation, CurrentTickInputs());
    PanelAnimation.AnimationTimerOn = timerOn;
  }
  // The next tick shows the fresh rows; with none coming, this paint does.
  if (!PanelAnimation.AnimationTimerOn) RenderPanel();
}

// CurrentTab and the animation targets are not touched, so the caller decides whether the drawer
// closes.
void LeaveDrawerViews() {
  CurrentRow = -1;
  HoverState.hoveredRow = -1;
  HoverState.hoveredTab = -1;
  ClearPeekHover();
  ScrollRow = 0;
  // The tallest height belongs to one opening; AnimateStep raises it again only while the drawer's
  // target is open.
  PanelAnimation.SessionMaxHeight = 0;
  ClearSearchQuery();
  BrowsePath.clear();
  EndRename();
  DisplayRows.clear();
  BrowseListing.clear();
  BrowseListingCut = false;
  BrowseBackStack.clear();
  SearchScope.clear();
  SearchMode = 0;
  RowSelected.clear();
  SelectionAnchor = -1;
  HideTooltip();
}

int CloseDrawer() {
  // A remembered query the user has not touched since it came back does not hold the drawer open.
  if (SearchMode != 0 || (!QueryText.empty() && !QueryRecalled)) return 0;
  // The targets go first, so the step in AnimateTick already moves toward closed. A refusal above
  // leaves all state unchanged.
  PanelAnimation.StripTarget = 0;
  PanelAnimation.DrawerTarget = 0;
  LeaveDrawerViews();
  AnimateTick();
  return 1;
}

int EnsureCategoryDrawer(int category) {
  // An existing drawer is returned without being opened, and the range test below applies only to
  // creating one.
  for (size_t i = 0; i < DrawerTabs.size(); ++i) {
    if (DrawerTabs[i].category == category) return static_cast<int>(i);
  }
  if (category < 0 || category >= kCategoryCount) return -1;
  DrawerTab tab;
  tab.name = CategoryNames[category];
  // Computed before the push, so the size passed is the index the new tab will get.
  tab.accent = DefaultAccent(DrawerTabs.size());
  tab.category = category;
  DrawerTabs.push_back(tab);
  int index = static_cast<int>(DrawerTabs.size()) - 1;
  SaveDrawersIni();
  if (MainWindow) PlacePanelWindow();
  PanelAnimation.StripTarget = 1;
  PanelAnimation.DrawerTarget = 1;
  OpenDrawer(index);
  AnimateTick();
  return index;
}

void SetDrawerRoot(const std::wstring& folder) {
  // Must precede the assignment to detect a change. The rest runs for the same folder too, which
  // makes such a call a full refresh.
  if (folder != DrawerRoot) AddUsage(UsageDrawer, 1);
  DrawerRoot = folder;
  SaveDrawersIni();
  StartFolderWatch();
  ResetPeek();
  RescanDrawer();
  if (MainWindow) PlacePanelWindow();
  RenderPanel();
}

void CommitDrawerRename() {
  if (!RenameMode) return;
  // Renaming ends before the checks, so a blank, unchanged or tabless name leaves the mode as well
  // and keeps the old name.
  EndRename();
  if (!ValidTab(CurrentTab)) return;
  std::wstring name = TrimWhitespace(RenameText);
  if (name.empty() || name == DrawerTabs[CurrentTab].name) return;
  DrawerTabs[CurrentTab].name = name;
  SaveDrawersIni();
}

void ClearSearchQuery() {
  // The query is remembered before being cleared, and the settings are written only when it
  // differs from the last one.
  if (!QueryText.empty() && QueryText != LastQuery) {
    LastQuery = QueryText;
    SaveDrawersIni();
  }
  SearchFocus = false;
  QueryText.clear();
  HistoryDropdownOpen = false;
  QueryCaret = 0;
  QueryAnchor = -1;
  QueryRecalled = false;
  PendingFilter = false;
  CancelContentSearch();
}
