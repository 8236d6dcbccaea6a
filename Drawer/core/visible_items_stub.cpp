/*
 * Lists every item of the open drawer in its stored order and keeps the row selection over that
 * list. RowCount decides the source of rows, ViewIndex for a drawer or DisplayRows while a folder
 * is browsed, and the selection takes its bounds from it. The functions defined here are defined
 * in visible_items.cpp too, so a program can link only one of the two.
 */
#include "Drawer/core/visible_items.h"

#include <algorithm>

#include "Drawer/core/drawer_state.h"

// Stand-in until the visible-item list lands: every item of the open drawer, in order.
void RebuildVisibleItems() {
  ViewIndex.clear();
  if (CurrentTab < 0 || CurrentTab >= static_cast<int32_t>(DrawerTabs.size())) return;
  size_t n = DrawerTabs[CurrentTab].items.size();
  for (size_t i = 0; i < n; ++i) ViewIndex.push_back(static_cast<int32_t>(i));
}

namespace {

int RowCount() {
  return static_cast<int>(BrowsePath.empty() ? ViewIndex.size() : DisplayRows.size());
}

void SizeSelection() { RowSelected.resize(static_cast<size_t>(RowCount()), 0); }

}  // namespace

std::wstring VisibleEntryPath(int row) {
  if (row < 0 || row >= RowCount()) return L"";
  if (!BrowsePath.empty()) return DisplayRows[static_cast<size_t>(row)];
  if (CurrentTab < 0 || CurrentTab >= static_cast<int32_t>(DrawerTabs.size())) return L"";
  const std::vector<DrawerItem>& items = DrawerTabs[CurrentTab].items;
  int32_t k = ViewIndex[static_cast<size_t>(row)];
  // The position is checked again because the item list may have changed since ViewIndex was
  // filled.
  return k >= 0 && k < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(k)].path : L"";
}

void ClearRowSelection() {
  RowSelected.assign(static_cast<size_t>(RowCount()), 0);
  SelectionAnchor = -1;
}

void SelectOnlyRow(int row) {
  ClearRowSelection();
  if (row < 0 || row >= RowCount()) return;
  RowSelected[static_cast<size_t>(row)] = 1;
  SelectionAnchor = row;
  CurrentRow = row;
}

void UpdateRowSelection(int row, bool ctrl, bool shift) {
  if (row < 0 || row >= RowCount()) return;
  // Rows may have come or gone since the last click; resizing first keeps the flags that remain
  // and makes the row index valid.
  SizeSelection();
  if (shift && SelectionAnchor >= 0) {
    // Ctrl with shift adds the range to what is selected; shift alone replaces it. The anchor is
    // kept for the next range.
    if (!ctrl) RowSelected.assign(RowSelected.size(), 0);
    int a = std::min(SelectionAnchor, row), b = std::max(SelectionAnchor, row);
    for (int i = a; i <= b && i < RowCount(); ++i) RowSelected[static_cast<size_t>(i)] = 1;
  } else if (ctrl) {
    RowSelected[static_cast<size_t>(row)] ^= 1;
    SelectionAnchor = row;
  } else {
    SelectOnlyRow(row);
  }
  CurrentRow = row;
}

void ResetRowSelectionToTop() {
  ClearRowSelection();
  ScrollRow = 0;
}

void ClearRowSelectionClampOffset() {
  ClearRowSelection();
  if (ScrollRow > RowCount()) ScrollRow = RowCount();
  if (ScrollRow < 0) ScrollRow = 0;
}

std::vector<std::wstring> CollectTargetPaths() {
  std::vector<std::wstring> paths;
  for (int i = 0; i < RowCount() && i < static_cast<int>(RowSelected.size()); ++i) {
    if (RowSelected[static_cast<size_t>(i)]) paths.push_back(VisibleEntryPath(i));
  }
  // With no flag set, the current row is the target.
  if (paths.empty() && CurrentRow >= 0) {
    std::wstring p = VisibleEntryPath(CurrentRow);
    if (!p.empty()) paths.push_back(p);
  }
  return paths;
}
