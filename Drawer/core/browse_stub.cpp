#include "Drawer/core/browse.h"

#include <windows.h>
#include <shellapi.h>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/visible_items.h"

// Stand-ins until folder browsing lands: a drawer item opens with the shell and the panel retracts;
// the browser itself does nothing yet.
void BrowseTo(const std::wstring&, bool) {}
void GoUp() {}
void GoBack() {}
void ToggleBrowse() {}
void RefreshBrowse() {}
void ActivateBrowseItem(int) {}
void ActivatePeekEntry(int) {}
void OpenPeekEntryInBrowser(int) {}
void BrowsePeekFolder() {}
void PeekBack() {}
void OpenParentAndSelect(const std::wstring&) {}

void ActivateDrawerItem(int row) {
  std::wstring path = VisibleEntryPath(row);
  if (path.empty()) return;
  ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  CloseDrawer();
}

void SetAsDrawerFolder(const std::wstring& path) {
  if (path.empty()) return;
  SetDrawerRoot(IsRealDirectory(path) ? path : ParentLocation(path));
}
