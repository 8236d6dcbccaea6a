#include "Drawer/core/drawer_folders.h"

#include "Drawer/core/drawer_state.h"

// Stand-in until the drawer folders are scanned: no items.
void RescanDrawer() {
  AllItems.clear();
  for (DrawerTab& tab : DrawerTabs) tab.items.clear();
  ++ItemsGeneration;
}

uint64_t GetLastWriteTimeCached(const std::wstring&) { return 0; }
void StartFolderWatch() {}
void StopFolderWatch() {}
