/*
 * Turns the items of the open drawer into the rows on screen and tracks which rows are selected.
 * RebuildVisibleItems sorts the tab's items, applies either the query or the chip filter, and
 * stores item positions in ViewIndex; ViewCacheKey lets it return early. VisibleEntryPath turns a
 * row back into a path, through ViewIndex for a drawer and through DisplayRows while a folder is
 * browsed. The selection functions share RowSelected and SelectionAnchor, and CollectTargetPaths
 * reads the flags and the current row to name what an action applies to.
 */
#include "Drawer/core/visible_items.h"

#include <algorithm>

#include "Drawer/core/drawer_state.h"
#include "Drawer/search/query_match.h"

const int32_t FacetKeyMax[kFacetKindCount] = {7, 3, 102, 13, 4, 3, 4};

namespace {

uint64_t NoWriteTime(const std::wstring&) { return 0; }

bool ValidTab(int32_t tab) { return tab >= 0 && tab < static_cast<int32_t>(DrawerTabs.size()); }
bool InBrowseMode() { return !BrowsePath.empty(); }

int32_t DocumentKindKey(int32_t subKind) {
  if (subKind >= 0 && subKind <= 2) return 0;
  if (subKind == 3) return 1;
  if (subKind >= 4) return 2;
  return 3;
}

int32_t SizeBucket(uint64_t size) {
  // The first bound is exclusive, the others inclusive: 524288 falls in bucket 1, 2097152 still
  // does, and 2097153 is the first of bucket 2.
  if (size < 524288) return 0;
  if (size <= 2097152) return 1;
  if (size <= 10485760) return 2;
  if (size <= 52428800) return 3;
  return 4;
}

bool Contains(const std::vector<int32_t>& set, int32_t key) {
  return std::find(set.begin(), set.end(), key) != set.end();
}


std::vector<ViewSortRecord> SortRecords;

void ResetSelectionFlags() {
  RowSelected.assign(DisplayRows.size(), 0);
  SelectionAnchor = -1;
}

}  // namespace

uint64_t (*ViewWriteTime)(const std::wstring& path) = NoWriteTime;
ViewCacheKeyRecord ViewCacheKey;

int32_t MediaClassOf(const DrawerItem& item) { return item.subKind > 5 ? 1 : 0; }

int32_t GroupKeyFor(const DrawerItem& item, FacetKind kind) {
  switch (kind) {
    case 0:
      return 0;
    case 1:
      return item.category;
    case 2:
      return DocumentKindKey(item.subKind);
    case 3:
      return item.typeRow;
    case 4:
      // Keys 0 and 1 stay free for the two media classes. A subKind of 6 gives key 8 and code 4 *
      // 256 + 9 = 1033, from which PassesQuickFilter gets 9 - 3 = 6 back.
      return item.subKind >= 0 ? item.subKind + 2 : 2;
    case 5:
    case 6:
      return item.subKind >= 0 ? item.subKind : FacetKeyMax[kind - 1];
    case 7:
      return SizeBucket(item.size);
    default:
      return item.subKind >= 0 ? item.subKind : -1;
  }
}

int CountDistinctTypes(const DrawerTab& tab) {
  // 103 slots cover typeRow 0 to 102, the highest key of kind 3; the test below keeps other values
  // out of the array.
  bool seen[103] = {};
  int n = 0;
  for (const DrawerItem& item : tab.items) {
    if (item.typeRow < 0 || item.typeRow > 102 || seen[item.typeRow]) continue;
    seen[item.typeRow] = true;
    ++n;
  }
  return n;
}

FacetKind ChipKindForCategory(int32_t category, int distinctTypes) {
  switch (category) {
    case kCategoryInbox:
      return 1;
    case kCategoryDocuments:
      return distinctTypes < 6 ? 3 : 2;
    case kCategoryImages:
      return 7;
    case kCategoryMedia:
      return 4;
    case kCategoryArchives:
      return 5;
    case kCategoryPrograms:
      return 6;
    default:
      return 0;
  }
}

bool PassesQuickFilter(const DrawerItem& item, int32_t code, const std::vector<int32_t>& facetSet,
                       FacetKind kindShown, int32_t mediaClassShown) {
  FacetKind kind = code >> 8;
  int32_t v = code & 0xFF;
  if (v == kOtherChipKey) {
    // The set and the class belong to the strip last built, so they say nothing about a code of
    // another kind.
    if (kind != kindShown) return false;
    if (kind == 4 && mediaClassShown >= 0 && MediaClassOf(item) != mediaClassShown) return false;
    // This chip takes what the keys in the set do not cover; an empty set lets the item through.
    return facetSet.empty() || !Contains(facetSet, GroupKeyFor(item, kind));
  }
  switch (kind) {
    case 1:
      return item.category == v - 1;
    case 2:
      return DocumentKindKey(item.subKind) == v - 1;
    case 3:
      return item.typeRow == v - 1;
    case 4:
      if (v - 1 < 2) return MediaClassOf(item) == v - 1;
      return item.subKind == v - 3;
    case 5:
    case 6:
    case 7:
      return GroupKeyFor(item, kind) == v - 1;
    default:
      return false;
  }
}

bool ViewOrderLess(const ViewSortRecord& a, const ViewSortRecord& b) {
  if (a.folder != b.folder) return a.folder;
  return a.time > b.time;
}

void RebuildVisibleItems() {
  if (!ValidTab(CurrentTab)) {
    ViewIndex.clear();
    return;
  }
  if (InBrowseMode()) return;
  const DrawerTab& tab = DrawerTabs[CurrentTab];
  // 512 to 1023 are the codes of kinds 2 and 3. Going from five to six distinct types switches a
  // documents drawer from kind 3 to kind 2, and a filter of the old kind no longer fits its chips,
  // so it is dropped. This precedes the cache test, which must compare the corrected value.
  if (QuickFilter != 0 && tab.category == kCategoryDocuments && QuickFilter >= 256 * 2 && QuickFilter < 256 * 4) {
    if ((QuickFilter >> 8) != ChipKindForCategory(tab.category, CountDistinctTypes(tab))) QuickFilter = 0;
  }
  ViewCacheKeyRecord& key = ViewCacheKey;
  if (key.valid && key.ItemsGeneration == ItemsGeneration && key.CurrentTab == CurrentTab &&
      key.QuickFilter == QuickFilter && key.QueryText == QueryText) {
    return;
  }
  key.valid = true;
  key.ItemsGeneration = ItemsGeneration;
  key.CurrentTab = CurrentTab;
  key.QuickFilter = QuickFilter;
  key.QueryText = QueryText;

  std::vector<ViewSortRecord>& records = SortRecords;  // kept with its capacity between rebuilds
  records.resize(tab.items.size());
  for (size_t i = 0; i < tab.items.size(); ++i) {
    const DrawerItem& item = tab.items[i];
    records[i].time = item.writeTime ? item.writeTime : ViewWriteTime(item.path);  // the scan's time first
    records[i].folder = item.category == kCategoryFolders;
    records[i].index = static_cast<int32_t>(i);
  }
  std::stable_sort(records.begin(), records.end(), ViewOrderLess);
  // A query takes the place of the chip filter: while there is text, the whole tab is searched.
  bool chipFilter = QueryText.empty() && QuickFilter != 0;
  ViewIndex.clear();
  ViewIndex.reserve(records.size());
  for (const ViewSortRecord& r : records) {
    const DrawerItem& item = tab.items[static_cast<size_t>(r.index)];
    if (!QueryText.empty() && !MatchesQuery(item.name)) continue;
    if (chipFilter && !PassesQuickFilter(item, QuickFilter, FacetSet, FacetKindShown, MediaClassShown)) continue;
    ViewIndex.push_back(r.index);
  }
}

std::wstring VisibleEntryPath(int32_t row) {
  if (row < 0) return L"";
  if (InBrowseMode()) return static_cast<size_t>(row) < DisplayRows.size() ? DisplayRows[row] : L"";
  if (!ValidTab(CurrentTab) || static_cast<size_t>(row) >= ViewIndex.size()) return L"";
  const std::vector<DrawerItem>& items = DrawerTabs[CurrentTab].items;
  int32_t index = ViewIndex[row];
  // ViewIndex dates from the last rebuild, so a position past the end of a list that shrank since
  // is caught here.
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return L"";
  return items[index].path;
}

void UpdateRowSelection(int32_t row, bool ctrl, bool shift) {
  int32_t n = static_cast<int32_t>(RowSelected.size());
  // A click on no row clears the selection, unless ctrl is held; CurrentRow stays as it was either
  // way.
  if (row < 0 || row >= n) {
    if (ctrl) return;
    std::fill(RowSelected.begin(), RowSelected.end(), 0);
    SelectionAnchor = -1;
    return;
  }
  // The anchor stays put, so a range can be redrawn: anchor 3 and row 6 select 3 to 6, then row 1
  // selects 1 to 3. Shift is tested first and so outranks ctrl.
  if (shift && SelectionAnchor >= 0 && SelectionAnchor < n) {
    int32_t lo = std::min(row, SelectionAnchor), hi = std::max(row, SelectionAnchor);
    for (int32_t i = 0; i < n; ++i) RowSelected[i] = i >= lo && i <= hi ? 1 : 0;
  } else if (ctrl) {
    RowSelected[row] = RowSelected[row] ? 0 : 1;
    SelectionAnchor = row;
  } else {
    std::fill(RowSelected.begin(), RowSelected.end(), 0);
    RowSelected[row] = 1;
    SelectionAnchor = row;
  }
  CurrentRow = row;
}

void SelectOnlyRow(int32_t row) {
  ResetSelectionFlags();
  if (row >= 0 && static_cast<size_t>(row) < RowSelected.size()) {
    RowSelected[row] = 1;
    SelectionAnchor = row;
  }
}

void ClearRowSelection() {
  ResetSelectionFlags();
  CurrentRow = -1;
}

void ResetRowSelectionToTop() {
  ResetSelectionFlags();
  ScrollRow = 0;
}

void ClearRowSelectionClampOffset() {
  ResetSelectionFlags();
  ScrollRow = std::max(ScrollRow, 0);
}

std::vector<std::wstring> CollectTargetPaths() {
  std::vector<std::wstring> paths;
  if (InBrowseMode()) {
    size_t n = std::min(RowSelected.size(), DisplayRows.size());
    for (size_t i = 0; i < n; ++i) {
      if (!RowSelected[i]) continue;
      std::wstring path = VisibleEntryPath(static_cast<int32_t>(i));
      if (!path.empty()) paths.push_back(path);
    }
  }
  // Outside browse mode, or with nothing selected, the current row alone is the target.
  if (paths.empty()) {
    std::wstring path = VisibleEntryPath(CurrentRow);
    if (!path.empty()) paths.push_back(path);
  }
  return paths;
}
