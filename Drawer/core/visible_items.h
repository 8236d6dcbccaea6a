// The visible-item list of the open drawer: order, query and chip filter, facet keys and the row
// selection shared by every view.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Drawer/core/drawer_types.h"

// What a facet chip groups by: 1 category, 2 document kind, 3 file type, 4 media format, 5 archive
// kind, 6 program kind, 7 size bucket.
using FacetKind = int32_t;
const int kFacetKindCount = 7;
// The highest key of kinds 1..7 (index kind - 1).
extern const int32_t FacetKeyMax[kFacetKindCount];
// The low byte of a QuickFilter code that stands for the "Other" chip.
const int32_t kOtherChipKey = 0xFF;

inline int32_t FacetCode(FacetKind kind, int32_t key) { return kind * 256 + key + 1; }
inline int32_t OtherChipCode(FacetKind kind) { return kind * 256 + kOtherChipKey; }

int32_t GroupKeyFor(const DrawerItem& item, FacetKind kind);
// 0 audio, 1 video.
int32_t MediaClassOf(const DrawerItem& item);
int CountDistinctTypes(const DrawerTab& tab);
// The chip kind of a drawer of `category` holding `distinctTypes` file types; 0 for no chips.
FacetKind ChipKindForCategory(int32_t category, int distinctTypes);

// The chip filter `code` (not 0) applied to one item, with the strip the painter last built.
bool PassesQuickFilter(const DrawerItem& item, int32_t code, const std::vector<int32_t>& facetSet,
                       FacetKind kindShown, int32_t mediaClassShown);

struct ViewSortRecord {
  uint64_t time = 0;  // last write, 0 when gone
  bool folder = false;
  int32_t index = 0;
};
// Folders first, then newer first; the stable sort keeps the scan order of equals.
bool ViewOrderLess(const ViewSortRecord& a, const ViewSortRecord& b);

// Last-write time of an item's path, asked for items the scan gave no time; the Windows program points it
// at the cached file-system lookup.
// The default answers 0 for every path.
extern uint64_t (*ViewWriteTime)(const std::wstring& path);

struct ViewCacheKeyRecord {
  bool valid = false;
  uint64_t ItemsGeneration = 0;
  int32_t CurrentTab = -1;
  int32_t QuickFilter = 0;
  std::wstring QueryText;
};
extern ViewCacheKeyRecord ViewCacheKey;

// Recomputes ViewIndex when needed; called before every paint.
void RebuildVisibleItems();

// The path shown in `row` of the current view, "" when there is none.
std::wstring VisibleEntryPath(int32_t row);

// The row the open peek was made for is still the same entry and on screen (Windows program only).
bool IsAnchorEntryShown();

// Mouse selection over the rows of DisplayRows.
void UpdateRowSelection(int32_t row, bool ctrl, bool shift);
void SelectOnlyRow(int32_t row);
void ClearRowSelection();
void ResetRowSelectionToTop();
void ClearRowSelectionClampOffset();
// The paths an action on the selection applies to.
std::vector<std::wstring> CollectTargetPaths();
