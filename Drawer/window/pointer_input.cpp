/*
 * Turns mouse input on the panel window into actions on tabs, rows, the peek popup, the search box
 * and the drawer title. A press records its target in PointerState and handles focus, caret
 * placement and folder peeks at once; the release checks that record to decide what to open, move
 * or toggle. Moves in between extend a text selection, drag a tab, start a drag-out or refresh
 * HoverState. Within a handler the order of the tests is the priority, because a branch that takes
 * the event returns and hides it from those below.
 */
#include "Drawer/window/pointer_input.h"

#include <cmath>
#include <string>

#include "Drawer/core/browse.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini.h"
#include "Drawer/core/drop_target.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/reveal.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/search/search_modes.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/menus.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/pointer_leave.h"
#include "Drawer/window/tab_drag.h"
#include "Drawer/window/text_fields.h"
#include "Drawer/window/tooltip.h"

namespace {

int Dpx(int v) { return ScaleLength(v, PanelMetrics.Dpi); }
int TabCount() { return static_cast<int>(DrawerTabs.size()); }
// Needed before indexing DrawerTabs with a hit-test result, which can be negative: -2 stands for
// the "+" button.
bool ValidTab(int i) { return i >= 0 && i < TabCount(); }
bool DrawerShown() { return CurrentTab >= 0 && PanelAnimation.DrawerReveal > 0.5; }

void NoteOpeningClick(int x, int y) {
  PointerState.LastOpenClick.tick = GetTickCount();
  if (PointerState.LastOpenClick.tick == 0) PointerState.LastOpenClick.tick = 1;
  PointerState.LastOpenClick.x = x;
  PointerState.LastOpenClick.y = y;
}

// Disarms both uses of a pressed row: PressedRow, which the release activates, and CurrentRow,
// which lets a move start a drag-out.
void ClearRowPress() {
  PointerState.PressedRow = -1;
  CurrentRow = -1;
}

// ReleaseCapture acts on whichever window of the thread holds the capture, so the check keeps this
// from taking it away from another one.
void ReleaseCaptureIfHeld(HWND window) {
  if (GetCapture() == window) ReleaseCapture();
}

int WindowWidth(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r.right - r.left;
}

// The high bit of GetKeyState means the key is down; the low bit is the toggle state and must be
// masked out.
bool CtrlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }
bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// Finishes a tab drag. The caller has already cleared the drag fields in PointerState, so the
// early redraws show the strip in its old order with no drag in progress.
void DropTab(int from, bool outside, int slot) {
  int n = TabCount();
  if (outside || slot < 0) {
    RenderPanel();
    return;
  }
  // A slot equal to n is accepted, since there are n + 1 gaps around n tabs.
  if (from >= n || slot > n) return;
  int to = TabDropIndex(from, slot, n);
  if (to < 0) {
    RenderPanel();
    return;
  }
  // CurrentTab has to be remapped from the old order, and the tab copied before erase destroys it.
  // The target index refers to the list after removal: with A B C D, from 1 and to 2, erasing
  // leaves A C D and inserting at 2 gives A C B D.
  CurrentTab = CurrentTabAfterMove(CurrentTab, from, to);
  DrawerTab tab = DrawerTabs[static_cast<size_t>(from)];
  DrawerTabs.erase(DrawerTabs.begin() + from);
  DrawerTabs.insert(DrawerTabs.begin() + to, tab);
  HoverState.hoveredTab = -1;
  SaveDrawersIni();
  PanelAnimation.StripTarget = 1;
  PanelAnimation.DrawerTarget = 1;
  AnimateTick();
}

// Requires CurrentTab to be a valid index. Closes search editing first, so the query and the name
// are not edited together.
void BeginRename(HWND window) {
  ApplyPendingFilter();
  SearchFocus = false;
  HistoryDropdownOpen = false;
  RenameMode = true;
  RenameText = DrawerTabs[static_cast<size_t>(CurrentTab)].name;
  // Anchor at 0 and caret at the end select the whole name, so typing can replace it.
  RenameAnchor = 0;
  RenameCaret = static_cast<int>(RenameText.size());
  RenameCaretX.clear();
  ForceForeground(window);
}

// Rows come from ViewIndex in the drawer view and from DisplayRows while browsing; scroll limits
// must use the matching list.
int ViewRowCount() { return static_cast<int>(BrowsePath.empty() ? ViewIndex.size() : DisplayRows.size()); }

}  // namespace

// Distance the pointer must travel before a press becomes a drag, shared by tab drags and row
// drag-outs and scaled with the panel's DPI.
int DragThreshold() { return Dpx(7); }

// Compares the fresh hit tests with the stored ones before overwriting them, and returns whether
// anything differs so that a move inside the same target costs no redraw.
bool UpdateHoverState(int x, int y) {
  HoverRecord& h = HoverState;
  int tab = TabIndexAtPoint(x, y);
  int row = RowAtPoint(x, y);
  bool inBody = IsPointInDrawerBody(x, y);
  bool inSub = SearchMode == 0 && IsPointInSubHeader(x, y);
  bool onFolder = IsPointOnOpenFolderButton(x, y);
  bool changed = tab != h.hoveredTab || row != h.hoveredRow || inBody != h.inBody || inSub != h.inSubHeader ||
                 onFolder != h.onOpenFolderButton;
  h.hoveredTab = tab;
  h.hoveredRow = row;
  h.inBody = inBody;
  h.inSubHeader = inSub;
  h.onOpenFolderButton = onFolder;
  return changed;
}

void OnMouseMove(HWND window, int x, int y) {
  PointerRecord& p = PointerState;
  p.LeaveGuard = false;
  NotePointerMoved();
  HoverState.lastX = x;
  HoverState.lastY = y;
  HoverState.placementCountAtMove = PanelPlacement.PlacementCount;

  // While text is being selected the move shifts just the caret; the anchor set at the press stays
  // put, so the span between them is the selection. Nothing else reacts to the pointer until
  // release.
  if (p.TextDragField == 1 || p.TextDragField == 2) {
    int& caret = p.TextDragField == 1 ? QueryCaret : RenameCaret;
    int c = p.TextDragField == 1 ? QueryCaretFromX(x) : RenameCaretFromX(x);
    if (c != caret) {
      caret = c;
      RenderPanel();
    }
    return;
  }

  if (p.PressedTab >= 0 && p.buttonDown) {
    // Once started, the drag stays active even if the pointer returns to within the threshold of
    // the press point.
    if (!p.TabDragActive && TabDragStarts(p.pressX, p.pressY, x, y, DragThreshold())) {
      p.TabDragActive = true;
      HideTooltip();
    }
    if (p.TabDragActive) {
      const PanelMetricsRecord m = StripMetrics(PanelPlacement.H);
      // The strip lies along the right edge. With a window 400 wide, a strip of 60 and a scaled
      // margin of 12, the limit is 328: x = 327 is outside, x = 328 still counts as on the strip.
      bool outside = x < WindowWidth(window) - m.StripWidth - Dpx(12);
      int slot = outside ? -1
                         : TabDropSlot(y, TabStripTop(m, PanelPlacement.H, TabCount()), m.TabHeight + m.TabGap, TabCount());
      if (outside != p.DropOutside || slot != p.DropSlot) {
        p.DropOutside = outside;
        p.DropSlot = slot;
        RenderPanel();
      }
      return;
    }
  }

  // A TME_LEAVE request is used up when the leave message is delivered, so it must be made again
  // before the next leave can be noticed.
  if (!p.LeaveTrackingArmed) {
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, window, 0};
    TrackMouseEvent(&tme);
    p.LeaveTrackingArmed = true;
  }

  // Over the popup the move ends here, so rows and tabs beneath it neither start a drag-out nor
  // open a drawer. A hit of -2 means the point is not on the popup.
  if (PeekKind() == 1 && HitTestPeekRow(x, y) != -2) {
    if (UpdatePeekHover(x, y)) RenderPanel();
    return;
  }

  if (p.buttonDown && !DragOutActive && CurrentRow >= 0 && TabDragStarts(p.pressX, p.pressY, x, y, DragThreshold())) {
    DragOutSelection();
    PointerAfterDragOut(window);
    return;
  }

  if (UpdateHoverState(x, y)) RenderPanel();
  int tab = HoverState.hoveredTab;
  TrackHoverForPeek();

  // Hovering is enough to open a drawer. Negative values, including -2 for the "+" button, just
  // keep the strip shown.
  if (tab < 0) {
    PanelAnimation.StripTarget = 1;
    AnimateTick();
  } else if (ValidTab(tab)) {
    OpenDrawer(tab);
  }
}

void OnLButtonDown(HWND window, int x, int y) {
  PointerRecord& p = PointerState;
  p.buttonDown = true;
  p.pressX = x;
  p.pressY = y;
  // Evaluated up front, but stored in pressedSubHeader at the very end, so a press taken by an
  // earlier branch never toggles browsing on release.
  bool subCandidate = BrowsePath.empty() && CurrentTab >= 0 && SearchMode == 0 && IsPointInSubHeader(x, y);
  p.pressedSubHeader = false;
  p.pressedBreadcrumb = -1;
  p.pressedToolbarButton = BrowseToolbarButtonAtPoint(x, y);
  p.pressedChip = FacetChipAtPoint(x, y);
  p.PressedTab = TabIndexAtPoint(x, y);
  p.pressedAddButton = p.PressedTab == -2;
  p.TabDragActive = false;
  p.DropSlot = -1;
  p.DropOutside = false;
  // Capture keeps the moves and the release coming to this window when the tab is dragged beyond
  // its edge.
  if (p.PressedTab >= 0) SetCapture(window);

  if (PeekKind() != 0) {
    int r = HitTestPeekRow(x, y);
    if (r != -2 && PeekKind() == 1) {
      // The popup takes the press. Clearing buttonDown as well as the row keeps later moves from
      // starting a drag-out of a row underneath.
      ClearRowPress();
      p.buttonDown = false;
      p.PressedPeekRow = -2;
      p.PeekPressOnIcon = false;
      if (IsDoubleClick(x, y)) return;
      int b = HitTestPeekButton(x, y);
      if (b >= 0) {
        p.PressedPeekButton = b;
        return;
      }
      p.PressedPeekRow = r;
      if (r >= 0) {
        if (PeekAnchorShown()) {
          p.PeekPressOnIcon = PeekRowBoxAt(x, y) == 0;
        } else {
          ResetPeek();
        }
      }
      return;
    }
    // A press off the popup closes it and then carries on as an ordinary press on whatever is
    // there.
    p.PressedPeekRow = -2;
    p.PeekPressOnIcon = false;
    ResetPeek();
  }

  // The first press on the title starts renaming with the whole name selected; a further press
  // while renaming places the caret and begins a selection drag.
  if (CurrentTab >= 0 && PanelAnimation.DrawerReveal > 0.5 && BrowsePath.empty() && !TitleRect.IsEmpty() &&
      TitleRect.Contains(x, y)) {
    HideTooltip();
    if (RenameMode) {
      RenameCaret = RenameAnchor = RenameCaretFromX(x);
      p.TextDragField = 2;
      SetCapture(window);
    } else {
      BeginRename(window);
    }
    ClearRowPress();
    RenderPanel();
    return;
  }

  // Pressing anywhere but the title commits the name, and the press then goes on to its own
  // target.
  if (RenameMode) {
    CommitDrawerRename();
    RenderPanel();
  }

  int crumb = BreadcrumbItemAtPoint(x, y);
  if (crumb >= 0) {
    p.pressedBreadcrumb = crumb;
    RenderPanel();
    return;
  }

  if (IsPointOnFullDiskSearchButton(x, y)) {
    HideTooltip();
    SetSearchMode(1);
    return;
  }
  if (IsPointOnOpenFolderButton(x, y)) {
    HideTooltip();
    std::vector<std::wstring> folders = GetDrawerFolders();
    if (!folders.empty()) OpenOrRevealSelection(window, {folders[0]});
    return;
  }
  if (IsPointOnContentSearchToggle(x, y)) {
    HideTooltip();
    // Mode 2 goes back to 1; modes 0 and 1 both go to 2.
    SetSearchMode(SearchMode != 2 ? 2 : 1);
    return;
  }

  if (DrawerShown() && SearchBoxIconRect(CurrentPanelLayout()).Contains(x, y)) {
    HideTooltip();
    if (SearchMode == 0 && !IsTextEntryActive()) {
      BeginQueryEdit();
      RenderPanel();
    } else {
      LeaveSearch();
    }
    ClearRowPress();
    return;
  }

  if (IsPointInSearchBox(x, y)) {
    HideTooltip();
    QueryRecalled = false;
    if (!SearchFocus) {
      SearchFocus = true;
      QueryAnchor = -1;
      QueryCaret = static_cast<int>(QueryText.size());
      ForceForeground(window);
    }
    // Equal anchor and caret mean nothing is selected yet. The release turns that case into an
    // anchor of -1.
    QueryCaret = QueryAnchor = QueryCaretFromX(x);
    p.TextDragField = 1;
    SetCapture(window);
    HistoryDropdownOpen = QueryText.empty() && !QueryHistory.empty();
    ClearRowPress();
    RenderPanel();
    return;
  }

  // An open dropdown consumes the press whether or not it hits an entry, so the row behind it is
  // not activated.
  if (HistoryDropdownOpen) {
    for (size_t j = 0; j < HistoryDropdownRects.size() && j < QueryHistory.size(); ++j) {
      if (HistoryDropdownRects[j].Contains(x, y)) {
        SetQuery(QueryHistory[j], -1);
        ApplyPendingFilter();
        break;
      }
    }
    HistoryDropdownOpen = false;
    RenderPanel();
    return;
  }

  // The pending filter is applied before the row lookup below, so the row index belongs to the
  // updated list.
  if (SearchFocus) {
    SearchFocus = false;
    ApplyPendingFilter();
  }
  int row = -1;
  int part = RowPartAtPoint(x, y, &row);
  if (QueryText.empty() && !HistoryDropdownOpen && (part == -1 || part == 2)) {
    if (SearchMode != 0 || IsTextEntryActive()) {
      LeaveSearch();
      return;
    }
    p.PressedRow = -1;
  } else if (part != 0) {
    p.PressedRow = -1;
  } else {
    p.PressedRow = row;
    // Directories open their peek on the press. The row press is cleared first, so the coming
    // release does not also activate the row and a move does not drag it.
    if (IsRealDirectory(VisibleEntryPath(row))) {
      p.buttonDown = false;
      ClearRowPress();
      if (PeekKind() != 0 && PeekAnchorRow() == row) return;
      OpenPeek(row);
      RenderPanel();
      return;
    }
  }

  if (!BrowsePath.empty()) {
    if (p.pressedToolbarButton != 0) {
      ClearRowPress();
      return;
    }
    if (row >= 0 && row < static_cast<int>(DisplayRows.size()) && !IsVirtualLocation(DisplayRows[static_cast<size_t>(row)])) {
      bool ctrl = CtrlDown(), shift = ShiftDown();
      // Modifier clicks change the selection and leave CurrentRow alone; a plain click drops the
      // selection and arms its row for a drag-out.
      if (ctrl || shift) {
        UpdateRowSelection(row, ctrl, shift);
      } else {
        ClearRowSelection();
        CurrentRow = row;
      }
    }
    RenderPanel();
    return;
  }
  p.pressedSubHeader = subCandidate;
  if (row >= 0) {
    CurrentRow = row;
    RenderPanel();
  }
}

void OnLButtonUp(HWND window, int x, int y) {
  PointerRecord& p = PointerState;
  p.buttonDown = false;
  if (p.PressedTab >= 0) {
    // The drag fields are copied and reset before capture is released, because ReleaseCapture
    // sends WM_CAPTURECHANGED synchronously and its handler should find no drag in progress. A tab
    // press that never became a drag falls through.
    int from = p.PressedTab;
    bool dragged = p.TabDragActive, outside = p.DropOutside;
    int slot = p.DropSlot;
    p.PressedTab = -1;
    p.TabDragActive = false;
    p.DropOutside = false;
    p.DropSlot = -1;
    ReleaseCaptureIfHeld(window);
    if (dragged) {
      ClearRowPress();
      DropTab(from, outside, slot);
      return;
    }
  }
  // The "+" press counts for this release only.
  bool addPressed = p.pressedAddButton;
  p.pressedAddButton = false;

  if (p.TextDragField != 0) {
    if (p.TextDragField == 1) {
      QueryCaret = QueryCaretFromX(x);
      if (QueryCaret == QueryAnchor) QueryAnchor = -1;
    } else {
      RenameCaret = RenameCaretFromX(x);
      if (RenameCaret == RenameAnchor) RenameAnchor = -1;
    }
    p.TextDragField = 0;
    ReleaseCaptureIfHeld(window);
    // Makes the next move request leave tracking again after the captured drag.
    p.LeaveTrackingArmed = false;
    ClearRowPress();
    RenderPanel();
    return;
  }

  // Copied first, since ClearRowPress wipes the value that the activation checks below compare
  // with.
  int pressed = p.PressedRow;
  ClearRowPress();
  if (IsDoubleClick(x, y)) {
    p.PressedPeekRow = -2;
    p.PeekPressOnIcon = false;
    p.PressedPeekButton = -1;
    return;
  }

  if (PeekKind() != 0) {
    int b = p.PressedPeekButton;
    p.PressedPeekButton = -1;
    if (b < 0) {
      int r0 = p.PressedPeekRow;
      bool icon = p.PeekPressOnIcon;
      p.PressedPeekRow = -2;
      p.PeekPressOnIcon = false;
      int r = HitTestPeekRow(x, y);
      // The release must land on the row that was pressed. Excluding -2 matters because a press
      // off the popup and a release off it would otherwise match. -3 is the back row; an entry
      // opens only if its icon was pressed.
      if (r == r0 && r != -2) {
        if (r == -3) {
          PeekBack();
        } else if (r >= 0 && icon) {
          ActivatePeekEntry(r);
          NoteOpeningClick(x, y);
        }
      }
    } else if (HitTestPeekButton(x, y) == b) {
      // The path is read before ResetPeek closes the popup it comes from.
      std::wstring path = PeekFolderPath();
      ResetPeek();
      if (b == 1) {
        OpenOrRevealSelection(window, {path});
      } else {
        SetAsDrawerFolder(path);
      }
      NoteOpeningClick(x, y);
    }
    return;
  }

  if (DragOutActive) return;

  if (!BrowsePath.empty()) {
    if (p.pressedBreadcrumb >= 0) {
      int crumb = p.pressedBreadcrumb;
      p.pressedBreadcrumb = -1;
      if (BreadcrumbItemAtPoint(x, y) == crumb && crumb < static_cast<int>(BreadcrumbHits.size())) {
        const BreadcrumbHit& hit = BreadcrumbHits[static_cast<size_t>(crumb)];
        if (hit.flag) {
          ToggleBrowse();
        } else {
          BrowseTo(hit.id, true);
        }
        return;
      }
    }
    int row = -1;
    switch (p.pressedToolbarButton) {
      case 4: BrowseTo(kThisPc, true); break;
      case 2: GoUp(); break;
      case 1: GoBack(); break;
      case 3: ToggleBrowse(); break;
      default:
        // Opening takes a press and a release on the same row, both on part 0.
        if (pressed >= 0 && RowPartAtPoint(x, y, &row) == 0 && row == pressed) {
          ActivateBrowseItem(pressed);
          NoteOpeningClick(x, y);
        }
    }
    return;
  }

  if (p.pressedSubHeader) {
    p.pressedSubHeader = false;
    ToggleBrowse();
    return;
  }
  // -100 means no chip was pressed, which leaves the "+" button or a row.
  if (p.pressedChip == -100) {
    int row = -1;
    if (addPressed) {
      ShowAddTabMenu(window);
    } else if (pressed >= 0 && ValidTab(CurrentTab) && RowPartAtPoint(x, y, &row) == 0 && row == pressed) {
      ActivateDrawerItem(pressed);
      NoteOpeningClick(x, y);
    }
    return;
  }
  int k = p.pressedChip;
  p.pressedChip = -100;
  if (!QueryText.empty()) {
    SetQuery(L"", -1);
    ApplyPendingFilter();
  }
  // The list is about to change, so an old scroll offset could lie past its end. Pressing the
  // active chip switches it off: with QuickFilter 3, chip 3 gives 0 while chip 2 gives 2.
  ScrollRow = 0;
  QuickFilter = k == QuickFilter ? 0 : k;
  RenderPanel();
}

void OnLButtonDblClk(HWND window, int x, int y) {
  PointerRecord& p = PointerState;
  int peekRow = PeekKind() != 0 ? HitTestPeekRow(x, y) : -2;
  if (peekRow == -2) {
    if (IsDoubleClick(x, y)) {
      p.buttonDown = false;
      return;
    }
    if (SearchMode == 0 && !BrowsePath.empty() && CurrentTab >= 0) {
      // With the drawer all but closed the resting position is computed; otherwise the animated
      // one is used. The header band is half open: top 100 and height 40 cover y from 100 to 139.
      int top = PanelAnimation.DrawerReveal <= 0.02 ? BodyTop(PanelPlacement.H, CurrentTab) : static_cast<int>(PanelAnimation.PanelTop);
      if (y >= top && y < top + PanelMetrics.HeaderHeight && BreadcrumbItemAtPoint(x, y) < 0) {
        ToggleBrowse();
        return;
      }
    }
    int row = -1;
    int part = RowPartAtPoint(x, y, &row);
    p.buttonDown = false;
    p.PressedRow = -1;
    if (part == 0 || part == 1) {
      if (!BrowsePath.empty()) {
        ActivateBrowseItem(row);
      } else {
        ActivateDrawerItem(row);
      }
      NoteOpeningClick(x, y);
    } else if (part == 2 || (part == -1 && SearchMode != 0)) {
      GoUp();
    }
    return;
  }
  // A button-up still follows the double click, so the popup press is cleared to keep that release
  // from acting a second time.
  p.buttonDown = false;
  p.PressedPeekRow = -2;
  p.PeekPressOnIcon = false;
  if (IsDoubleClick(x, y) || PeekKind() != 1) return;
  if (peekRow < 0) {
    if (peekRow == -3) {
      PeekBack();
    } else if (!PeekAnchorShown()) {
      ResetPeek();
      PeekBack();
    } else if (PeekBackStackEmpty() && PeekEmptyFolderAt(x, y)) {
      BrowsePeekFolder();
    } else {
      PeekBack();
    }
  } else if (!PeekAnchorShown()) {
    ResetPeek();
    ActivatePeekEntry(peekRow);
  } else {
    switch (PeekRowBoxAt(x, y)) {
      case 0: ActivatePeekEntry(peekRow); break;
      case 1: OpenPeekEntryInBrowser(peekRow); break;
      case 2: PeekBack(); break;
      default: ActivatePeekEntry(peekRow); break;
    }
  }
  NoteOpeningClick(x, y);
}

void OnMouseWheel(HWND window, WPARAM wParam, LPARAM lParam) {
  if (CurrentTab < 0 || PanelAnimation.DrawerReveal < 0.5) return;
  // A positive wheel delta, rolled away from the user, moves three rows towards the start.
  int step = static_cast<short>(HIWORD(wParam)) <= 0 ? 3 : -3;
  // Wheel messages carry screen coordinates, unlike the other mouse messages. The casts to short
  // keep positions left of or above the primary monitor negative: 0xFFF6 is -10, not 65526.
  POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ScreenToClient(window, &pt);
  // The hover follows the item that scrolled under the pointer.
  if (PeekKind() == 1 && HitTestPeekRow(pt.x, pt.y) != -2) {
    ScrollPeekBy(step);
    UpdatePeekHover(pt.x, pt.y);
    RenderPanel();
    return;
  }
  PanelLayout l = CurrentPanelLayout();
  int visible = VisibleRowCount(l, static_cast<int>(PanelAnimation.PanelTop), static_cast<int>(PanelAnimation.PanelHeight));
  int count = ViewRowCount();
  if (visible >= count) return;
  int next = ScrollRow + step;
  // Clamps so that the last page stays full: 20 rows with 8 visible allow offsets 0 to 12, so 11 +
  // 3 becomes 12. The return above guarantees that the upper limit is positive.
  if (next < 0) next = 0;
  if (next > count - visible) next = count - visible;
  ScrollRow = next;
  UpdateHoverState(pt.x, pt.y);
  RenderPanel();
}
