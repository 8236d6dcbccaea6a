/*
 * Lists folders and opens drawer items through the shell. ListLocation gives paths in the order
 * the file system returns them, unsorted, and VisibleEntryPath turns a drawer row into the path to
 * open.
 */
#include "Drawer/core/browse.h"

#include <windows.h>
#include <shellapi.h>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/visible_items.h"

// Stand-ins until folder browsing lands: a drawer item opens with the shell and the panel retracts;
// the browser itself does nothing yet.
void ListLocation(const std::wstring& location, std::vector<std::wstring>& out) {
  out.clear();
  // Names such as ::ThisPC are no folder on disk; the list stays empty.
  if (location.empty() || location[0] == L':') return;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(JoinPath(location, L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  // A continue jumps to the loop condition, so a skipped entry still moves the search on. The size
  // is tested first and ends the list at 100,000 paths.
  do {
    if (fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    if (!wcscmp(fd.cFileName, L".") || !wcscmp(fd.cFileName, L"..")) continue;
    out.push_back(JoinPath(location, fd.cFileName));
  } while (out.size() < 100000 && FindNextFileW(h, &fd));
  FindClose(h);
}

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
  // A file stands for the folder that holds it.
  SetDrawerRoot(IsRealDirectory(path) ? path : ParentLocation(path));
}
