#include "Drawer/core/panel_controller.h"

#include "Drawer/core/drawer_state.h"

// Stand-in until the controller lands: the drawer is only marked open.
void OpenDrawer(int index) {
  if (index >= 0 && index < static_cast<int>(DrawerTabs.size())) CurrentTab = index;
}
