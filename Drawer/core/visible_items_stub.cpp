#include "Drawer/core/visible_items.h"

#include "Drawer/core/drawer_state.h"

// Stand-in until the visible-item list lands: every item of the open drawer, in order.
void RebuildVisibleItems() {
  ViewIndex.clear();
  if (CurrentTab < 0 || CurrentTab >= static_cast<int32_t>(DrawerTabs.size())) return;
  size_t n = DrawerTabs[CurrentTab].items.size();
  for (size_t i = 0; i < n; ++i) ViewIndex.push_back(static_cast<int32_t>(i));
}
