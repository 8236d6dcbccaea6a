#include "Drawer/core/drawers_ini.h"

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"

// Stand-in until drawers.ini is read: the built-in Inbox only.
void LoadDrawersIni() {
  if (DrawerTabs.empty()) DrawerTabs.push_back(DrawerTab{L"Inbox", AccentPalette[0], kCategoryInbox, {}});
}

bool SaveDrawersIni() { return false; }
