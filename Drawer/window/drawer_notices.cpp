#include "Drawer/window/drawer_notices.h"

#include <windows.h>

#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_split.h"
#include "Drawer/window/panel_window.h"

uint32_t DirChangeTick = 0;

void OnDirChanged() {
  uint32_t now = GetTickCount();
  if (!DirChangeDue(now, DirChangeTick)) return;
  DirChangeTick = now;
  ClearLastWriteCache();
  RescanDrawer();
  RenderPanel();
}
