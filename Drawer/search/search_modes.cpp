/*
 * Switches the panel between filter, full-disk and content modes and carries query edits into the
 * shown rows. Edits pass through ReplaceQuery, which stores the text and sets PendingFilter; mode
 * 0 applies it at once, while the search modes leave it set until ApplyPendingFilter is called.
 * That call goes on to RefreshResults, which runs the search for the current SearchMode.
 * Selection, scroll and hover refer to row positions, so ApplyPendingFilter and SetSearchMode
 * reset them along with the rows.
 */
#include "Drawer/search/search_modes.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include "Drawer/core/app_main.h"
#include "Drawer/core/browse.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/row_labels.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/search/content_jobs.h"
#include "Drawer/search/content_search.h"
#include "Drawer/search/file_index.h"
#include "Drawer/search/full_disk_search.h"
#include "Drawer/search/query_match.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/menus.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/tooltip.h"
#include "common/usage.h"

bool PendingFilter = false;
std::vector<std::wstring> FullDiskRoots;

namespace {

// Virtual locations are refused by name; what is left must be an existing directory to serve as a
// search scope.
bool IsScopeFolder(const std::wstring& path) {
  if (path.empty() || path == L"@search" || path == L"@content") return false;
  if (WideCompareNoCase(path, L"::ThisPC") == 0 || WideCompareNoCase(path, L"::QuickAccess") == 0 ||
      WideCompareNoCase(path, L"::SectionRule") == 0) {
    return false;
  }
  return PathIsDirectoryW(path.c_str()) != FALSE;
}

void AddKnownFolder(REFKNOWNFOLDERID id, std::vector<std::wstring>& out) {
  PWSTR path = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path && path[0] && PathIsDirectoryW(path)) {
    out.push_back(path);
  }
  // Freed on failure too: SHGetKnownFolderPath leaves the result to the caller either way, and
  // CoTaskMemFree accepts null.
  CoTaskMemFree(path);
}

void ResetRowState() {
  RowSelected.assign(DisplayRows.size(), 0);
  SelectionAnchor = -1;
  ScrollRow = 0;
  HoverState.hoveredRow = -1;
  CurrentRow = -1;
}

}  // namespace

void RefreshResults() {
  if (SearchMode == 1) {
    RunFullDiskSearch();
    BuildRowLabels();
  } else if (SearchMode == 2) {
    RunContentSearch();
    BuildRowLabels();
  } else {
    ApplyListFilter();
  }
}

void SetSearchMode(int mode) {
  const int old = SearchMode;
  if (mode == old) return;
  // Text the user is typing in the filter box goes on as the search, the caret at its end.
  const bool typing = old == 0 && !QueryText.empty();
  PendingFilter = false;
  // Copied before SearchScope is overwritten below, since the return to mode 0 reopens this
  // folder.
  std::wstring oldScope = SearchScope;
  // Going between modes 1 and 2 keeps the query and scope. Entering a search from mode 0 records
  // the open folder, or an empty scope for virtual locations.
  if (mode == 0 || old == 0) {
    ClearSearchQuery();
    SearchScope = mode != 0 && IsScopeFolder(BrowsePath) ? BrowsePath : std::wstring();
  }
  SearchMode = mode;
  ResetPeek();
  HideTooltip();
  HWND panel = MainWindow;
  if (mode == 0) {
    BrowsePath = oldScope;
    BrowseListing.clear();
    BrowseListingCut = !BrowsePath.empty() && ListLocation(BrowsePath, BrowseListing);
    RefreshResults();
  } else if (mode == 1) {
    if (old == 2) CancelContentSearch();
    FullDiskRoots.clear();
    AddKnownFolder(FOLDERID_Desktop, FullDiskRoots);
    AddKnownFolder(FOLDERID_Downloads, FullDiskRoots);
    AddKnownFolder(FOLDERID_Documents, FullDiskRoots);
    AddKnownFolder(FOLDERID_Pictures, FullDiskRoots);
    if (!LastFolder.empty()) FullDiskRoots.push_back(LastFolder);
    StartIndexBuild(panel);
    BrowsePath = L"@search";
    BrowseListing.clear();
    RefreshResults();
    BeginQueryEdit();
  } else {
    BrowsePath = L"@content";
    BrowseListing.clear();
    StartIndexBuild(panel);
    StartContentIndexing(panel, CollectContentSearchCandidates());
    RefreshResults();
    BeginQueryEdit();
  }
  // BeginQueryEdit may have selected a recalled query; dropping the selection lets the next key
  // extend the text instead of replacing it.
  if (typing && mode != 0) {
    QueryAnchor = -1;
    QueryRecalled = false;
  }
  ResetRowState();
  RenderPanel();
}

void LeaveSearch() {
  if (SearchMode != 0) {
    SetSearchMode(0);
    return;
  }
  ClearSearchQuery();
  RefreshResults();
  RenderPanel();
}

namespace {

// `emptied` is what LastQuery becomes when the text empties the box.
void ReplaceQuery(const std::wstring& text, int caret, const std::wstring& emptied) {
  bool began = QueryText.empty() && !text.empty();
  if (began) AddUsage(UsageSearch, 1);
  // SetQuery passes QueryText itself as `emptied`, so it must be read before QueryText is
  // assigned: clearing "abc" there stores "abc" in LastQuery, while EditQuery stores an empty
  // string.
  if (!QueryText.empty() && text.empty() && emptied != LastQuery) {
    LastQuery = emptied;
    SaveDrawersIni();
  }
  QueryText = text;
  int n = static_cast<int>(text.size());
  QueryCaret = caret >= 0 && caret <= n ? caret : n;
  QueryAnchor = -1;
  QueryRecalled = false;
  // A search replaces the chip filter; it does not come back when the query is emptied.
  if (began && QuickFilter != 0) QuickFilter = 0;
  PendingFilter = true;
  if (SearchMode == 0) ApplyPendingFilter();
  RenderPanel();
}

}  // namespace

void SetQuery(const std::wstring& text, int caret) { ReplaceQuery(text, caret, QueryText); }

void EditQuery(const std::wstring& text, int caret) { ReplaceQuery(text, caret, std::wstring()); }

void ApplyPendingFilter() {
  if (!PendingFilter) return;
  PendingFilter = false;
  ScrollRow = 0;
  HoverState.hoveredRow = -1;
  CurrentRow = -1;
  // With no open location the pending flag is used up but the rows stay as they are.
  if (BrowsePath.empty()) return;
  RefreshResults();
  // Sized after the refresh because it holds one entry for each row of DisplayRows.
  RowSelected.assign(DisplayRows.size(), 0);
  SelectionAnchor = -1;
}

void BeginQueryEdit() {
  bool recalled = false;
  if (QueryText.empty()) {
    SetQuery(TrimWhitespace(LastQuery), -1);
    // In modes 1 and 2 SetQuery only marks the filter as pending, so the recalled text is applied
    // here.
    ApplyPendingFilter();
    recalled = !QueryText.empty();
    if (QueryText.empty() && !QueryHistory.empty()) HistoryDropdownOpen = true;
  }
  QueryCaret = static_cast<int>(QueryText.size());
  SearchFocus = true;
  // The remembered query comes back selected: typing replaces it, Enter or an arrow keeps it.
  QueryAnchor = recalled ? 0 : -1;
  QueryRecalled = recalled;
  if (MainWindow) ForceForeground(MainWindow);
}

void ReindexContentScope() {
  if (SearchMode != 2) return;
  StartContentIndexing(MainWindow, CollectContentSearchCandidates());
  RunContentSearch();
  BuildRowLabels();
  RenderPanel();
}
