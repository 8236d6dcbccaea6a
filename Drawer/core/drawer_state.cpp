/*
 * Defines the drawer's shared globals with their values before any settings or scan: no open
 * drawer, no current row, empty lists.
 */
#include "Drawer/core/drawer_state.h"

std::vector<DrawerTab> DrawerTabs;
int32_t CurrentTab = -1;
std::vector<DrawerItem> AllItems;
// Compared with a remembered value to tell whether an index into AllItems is still current.
uint64_t ItemsGeneration = 0;
std::vector<int32_t> ViewIndex;
std::wstring BrowsePath;
std::vector<std::wstring> DisplayRows;
std::vector<std::wstring> BrowseListing;
std::vector<std::wstring> BrowseBackStack;
std::vector<uint8_t> RowSelected;
int32_t SelectionAnchor = -1;
int32_t CurrentRow = -1;
int32_t ScrollRow = 0;
std::vector<std::wstring> FolderHistory;
std::vector<std::wstring> QueryHistory;
std::wstring LastFolder;
std::wstring LastQuery;
std::wstring DrawerRoot;
std::wstring IniPath;
std::wstring ForegroundFolder;
int32_t QuickFilter = 0;
std::vector<int32_t> FacetSet;
std::wstring QueryText;
int32_t SearchMode = 0;
int32_t RowsTotal = 0;
std::wstring SearchScope;
// 96 is Windows' DPI at 100% scaling.
int32_t WindowDpi = 96;
