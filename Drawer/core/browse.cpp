/*
 * Moves the panel between the drawer's items, a browsed folder and the peek, and opens what a row
 * stands for. A non-empty BrowsePath means browsing. Entering a folder goes through BrowseTo,
 * which lists, filters and resets the row state in that order. BrowseBackStack holds the folders
 * to return to, and the peek keeps a stack of its own. Files end up in OpenItem.
 */
#include "Drawer/core/browse.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "common/usage.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/app_main.h"
#include "Drawer/core/command_launch.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini.h"
#include "Drawer/core/history.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/shell_items.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/search/query_match.h"
#include "Drawer/search/search_modes.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/panel_notice.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/tooltip.h"
#include "common/long_path.h"

namespace {

void EndRenameWithoutSaving() {
  RenameMode = false;
  RenameAnchor = -1;
}

// Call after ApplyListFilter: RowSelected needs one flag per row of the new DisplayRows, and old
// row numbers would point at other entries. -1 means no row.
void ResetRowsForNewListing() {
  RowSelected.assign(DisplayRows.size(), 0);
  SelectionAnchor = -1;
  HoverState.hoveredRow = -1;
  CurrentRow = -1;
}

bool InBrowseMode() { return !BrowsePath.empty(); }

// The peek's entry i when the peek is still anchored to a shown row; resets the peek otherwise.
bool PeekEntryAt(int index, std::wstring* entry) {
  if (!IsAnchorEntryShown()) {
    ResetPeek();
    return false;
  }
  if (index < 0 || static_cast<size_t>(index) >= PeekEntries.size()) return false;
  *entry = PeekEntries[static_cast<size_t>(index)];
  return true;
}

// Scroll and hover belong to the previous folder's entries, so both start over.
void ListPeekFolder() {
  ListLocation(PeekFolder, PeekEntries);
  PeekState.scroll = 0;
  PeekState.hoveredRow = -1;
  RenderPanel();
}

}  // namespace

// RecordItemOpened runs before the shell is asked, so also for an open that then fails; usage is
// counted only on success.
bool OpenItem(const std::wstring& path) {
  RecordItemOpened(path);
  HideTooltip();  // the window it opens comes over the drawer
  DWORD code = ShellOpen(MainWindow, path);
  if (code) {
    AppendLogLine(L"open failed err=" + std::to_wstring(code) + L" path=" + path);
    ShowFailureNotice(FailedAction::kOpen, code, path);
    return false;
  }
  AddUsage(UsageOpen, 1);
  CloseDrawer();
  return true;
}

void BrowseTo(const std::wstring& location, bool push) {
  int m = SearchMode;
  SearchMode = 0;
  // Only a move from one browsed folder to a different one is remembered: not a step back (push
  // false), not a move out of a search, not the same folder in other letter case.
  if (m == 0 && push && !BrowsePath.empty() && WideCompareNoCase(BrowsePath, location) != 0) {
    BrowseBackStack.push_back(BrowsePath);
  }
  BrowsePath = location;
  ClearSearchQuery();
  EndRenameWithoutSaving();
  BrowseListingCut = ListLocation(location, BrowseListing);
  ApplyListFilter();
  ResetRowsForNewListing();
  ScrollRow = 0;
  AnimateTick();
  SaveDrawersIni();  // after the new rows are shown: the save waits for the disk
}

void RefreshBrowse() {
  if (SearchMode != 0 || BrowsePath.empty()) return;
  BrowseListingCut = ListLocation(BrowsePath, BrowseListing);
  ApplyListFilter();
  ResetRowsForNewListing();
  int rows = static_cast<int>(DisplayRows.size());
  // The folder may have shrunk: ScrollRow 40 with 12 rows left becomes 11, and with none left 0.
  ScrollRow = std::min(ScrollRow, std::max(0, rows - 1));
  RenderPanel();
}

void ToggleBrowse() {
  if (InBrowseMode()) {
    SearchMode = 0;
    BrowsePath.clear();
    DisplayRows.clear();
    BrowseListing.clear();
    BrowseListingCut = false;
    BrowseBackStack.clear();
    RowSelected.clear();
    SelectionAnchor = -1;
    HoverState.hoveredRow = -1;
    CurrentRow = -1;
    ScrollRow = 0;
    ClearSearchQuery();
    EndRenameWithoutSaving();
    AnimateTick();
    return;
  }
  // A remembered folder that is gone is dropped, and RefreshQuickViewFolder gets the chance to set
  // another.
  if (LastFolder.empty() || !IsRealDirectory(LastFolder)) {
    LastFolder.clear();
    RefreshQuickViewFolder();
  }
  if (!LastFolder.empty()) {
    // With the stack empty, GoBack from this first folder leaves browsing.
    BrowseBackStack.clear();
    BrowseTo(LastFolder, false);
  } else {
    AnimateTick();
  }
}

void GoUp() {
  if (SearchMode != 0) {
    LeaveSearch();
    return;
  }
  if (BrowsePath.empty()) return;
  std::wstring parent = ParentLocation(BrowsePath);
  // A location without a parent, or that is its own, is the top: nothing happens.
  if (!parent.empty() && WideCompareNoCase(parent, BrowsePath) != 0) BrowseTo(parent, true);
}

void GoBack() {
  if (BrowsePath.empty()) return;
  if (BrowseBackStack.empty()) {
    ToggleBrowse();
    return;
  }
  std::wstring entry = BrowseBackStack.back();
  BrowseBackStack.pop_back();
  // With push true the folder just left would go on the stack, and repeated steps back would swing
  // between two folders. From C with A and B stacked, this shows B and leaves A.
  BrowseTo(entry, false);
}

void ActivateDrawerItem(int row) {
  if (CurrentTab < 0 || static_cast<size_t>(CurrentTab) >= DrawerTabs.size()) return;
  if (row < 0 || static_cast<size_t>(row) >= ViewIndex.size()) return;
  const std::vector<DrawerItem>& items = DrawerTabs[static_cast<size_t>(CurrentTab)].items;
  // A row is a position in the view; ViewIndex turns it into the item's index, and both are
  // checked before use.
  int32_t index = ViewIndex[static_cast<size_t>(row)];
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return;
  std::wstring path = items[static_cast<size_t>(index)].path;
  if (IsRealDirectory(path)) {
    BrowseTo(path, false);
  } else {
    OpenItem(path);
  }
}

void ActivateBrowseItem(int row) {
  if (row < 0 || static_cast<size_t>(row) >= DisplayRows.size()) return;
  // A copy, because BrowseTo rebuilds DisplayRows while it still needs the path.
  std::wstring path = DisplayRows[static_cast<size_t>(row)];
  if (IsVirtualLocation(path)) return;
  if (IsRealDirectory(path)) {
    BrowseTo(path, true);
  } else {
    OpenItem(path);
  }
}

void ActivatePeekEntry(int index) {
  std::wstring e;
  if (!PeekEntryAt(index, &e)) return;
  if (IsRealDirectory(e)) {
    PeekBackStack.push_back(PeekFolder);
    PeekFolder = e;
    ListPeekFolder();
  } else {
    ResetPeek();
    OpenItem(e);
  }
}

void OpenPeekEntryInBrowser(int index) {
  std::wstring e;
  if (!PeekEntryAt(index, &e)) return;
  ResetPeek();
  if (IsRealDirectory(e)) {
    // While browsing, the current folder becomes a step back; from the drawer there is none to
    // keep.
    BrowseTo(e, InBrowseMode());
  } else {
    OpenItem(e);
  }
}

void BrowsePeekFolder() {
  if (!IsAnchorEntryShown()) {
    ResetPeek();
    return;
  }
  // Taken before the reset, so the target does not depend on what ResetPeek leaves.
  std::wstring folder = PeekFolder;
  ResetPeek();
  if (!folder.empty()) BrowseTo(folder, InBrowseMode());
}

void PeekBack() {
  if (!IsAnchorEntryShown()) {
    ResetPeek();
    return;
  }
  if (PeekBackStack.empty()) {
    ResetPeek();
    RenderPanel();
    return;
  }
  PeekFolder = PeekBackStack.back();
  PeekBackStack.pop_back();
  ListPeekFolder();
}

void SetAsDrawerFolder(const std::wstring& path) {
  if (path.empty() || IsVirtualLocation(path) || IsThisPc(path)) return;
  DWORD attributes = PathAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // A file stands for its folder: D:\a\b.txt gives D:\a.
  std::wstring folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? path : ParentLocation(path);
  if (folder.empty() || !IsUsablePath(folder)) return;
  if (SearchMode != 0) SetSearchMode(0);
  // Only when browsing: otherwise ToggleBrowse would enter a folder instead of leaving one.
  if (InBrowseMode()) ToggleBrowse();
  SetDrawerRoot(folder);
}

void OpenParentAndSelect(const std::wstring& path) {
  std::wstring folder = ContainingFolderTarget(path);
  if (folder.empty()) return;
  BrowseTo(folder, false);
  ResetPeek();
  int hit = -1;
  for (size_t i = 0; i < DisplayRows.size(); ++i) {
    if (WideCompareNoCase(DisplayRows[i], path) == 0) {
      hit = static_cast<int>(i);
      break;
    }
  }
  // Without a match the folder is still shown, with no row selected.
  if (hit >= 0) {
    RowSelected.assign(DisplayRows.size(), 0);
    RowSelected[static_cast<size_t>(hit)] = 1;
    SelectionAnchor = hit;
    // Keeps three rows above the hit in view: row 10 scrolls to 7, row 2 to 0.
    ScrollRow = hit < 3 ? 0 : hit - 3;
  }
  AppendLogLine(L"openparent " + path + L" -> " + folder + L" rows=" + std::to_wstring(DisplayRows.size()) +
                L" hit=" + (hit >= 0 ? L"1" : L"0"));
  RenderPanel();
  POINT cursor = {};
  GetCursorPos(&cursor);
  PointerState.LeaveGuard = true;
  PointerState.leaveGuardX = cursor.x;
  PointerState.leaveGuardY = cursor.y;
}
