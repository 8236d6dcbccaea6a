// The drawer's process-wide state: plain globals, written only on the user-interface thread.
// Records owned by the window and the controller (metrics, animation, hover) live in their own headers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Drawer/core/drawer_types.h"

extern std::vector<DrawerTab> DrawerTabs;  // tab order = drawers.ini order
extern int32_t CurrentTab;                 // open drawer, -1 none
extern std::vector<DrawerItem> AllItems;
extern uint64_t ItemsGeneration;
extern std::vector<int32_t> ViewIndex;
extern std::wstring BrowsePath;  // empty = drawer view
extern std::vector<std::wstring> DisplayRows;
extern std::vector<std::wstring> BrowseListing;
// The listing of BrowsePath was cut to its first entries.
extern bool BrowseListingCut;
extern std::vector<std::wstring> BrowseBackStack;
extern std::vector<uint8_t> RowSelected;
extern int32_t SelectionAnchor;
extern int32_t CurrentRow;
extern int32_t ScrollRow;
extern std::vector<std::wstring> FolderHistory;  // newest first, at most 12
extern std::vector<std::wstring> QueryHistory;   // newest first, at most 6
extern std::wstring LastFolder;
extern std::wstring LastQuery;
extern std::wstring DrawerRoot;  // empty = desktop and public desktop
extern std::wstring IniPath;     // empty disables saving and logging
extern std::wstring ForegroundFolder;
extern int32_t QuickFilter;
extern std::vector<int32_t> FacetSet;
extern std::wstring QueryText;
extern int32_t SearchMode;  // 0 filter, 1 full disk, 2 content
extern int32_t RowsTotal;   // rows the current search or filter yields
extern std::wstring SearchScope;
extern int32_t WindowDpi;

// Display names of categories 0..7, localized once at start.
extern std::wstring CategoryNames[kCategoryCount];

// The facet-chip strip the painter last built: its kind and, for media chips, the class it is
// narrowed to (0 audio, 1 video, -1 none). FacetSet holds its keys.
extern int32_t FacetKindShown;
extern int32_t MediaClassShown;
