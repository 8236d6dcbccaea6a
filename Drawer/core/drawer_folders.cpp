#include "Drawer/core/drawer_folders.h"

#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <map>

#include "Drawer/core/drawer_split.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_helpers.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/html_assets.h"

namespace {

// Write times of paths no scan listed, and failures; emptied by ClearLastWriteCache.
std::map<std::wstring, uint64_t> LastWriteCache;
// AllItems by path, for the write times the last scan read; cleared with the map. It answers only while
// AllItems is still the list it was made for.
std::vector<int32_t> ScannedByPath;
uint64_t ScannedGeneration = 0;
// Elements the item lists no longer need, kept with their strings for the next rescan.
std::vector<DrawerItem> SpareItems;

// Appends the entries of `folder` to AllItems from element `used` on, overwriting what is there.
void ScanFolderInto(const std::wstring& folder, size_t& used) {
  if (folder.empty()) return;
  std::wstring prefix = WithTrailingBackslash(folder);
  WIN32_FIND_DATAW found;
  HANDLE find = FindFolderEntries(folder, L"*", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    found.cFileName[MAX_PATH - 1] = L'\0';
    size_t length = std::wcslen(found.cFileName);
    if (IsSkippedEntry(found.cFileName, length, found.dwFileAttributes)) continue;
    uint64_t size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    DrawerItem& item = NextItemSlot(AllItems, used, SpareItems);
    FillDrawerItem(item, prefix, found.cFileName, length, found.dwFileAttributes, size);
    item.writeTime = (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                     found.ftLastWriteTime.dwLowDateTime;
    if (item.category == kCategoryDocuments && item.subKind == 4 && !HtmlLoadsLocalAssets(item.path)) {
      item.subKind = -1;
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

bool PathLess(int32_t a, int32_t b) { return AllItems[a].path < AllItems[b].path; }

// Indexes AllItems by path, so that the scan's write times answer GetLastWriteTimeCached.
void IndexScannedPaths() {
  ScannedGeneration = ItemsGeneration;
  ScannedByPath.resize(AllItems.size());
  for (size_t i = 0; i < AllItems.size(); ++i) ScannedByPath[i] = static_cast<int32_t>(i);
  std::sort(ScannedByPath.begin(), ScannedByPath.end(), PathLess);
}

const DrawerItem* FindScanned(const std::wstring& path) {
  if (ScannedByPath.size() != AllItems.size() || ScannedGeneration != ItemsGeneration) return nullptr;
  auto it = std::lower_bound(ScannedByPath.begin(), ScannedByPath.end(), path,
                             [](int32_t i, const std::wstring& p) { return AllItems[i].path < p; });
  if (it == ScannedByPath.end() || AllItems[*it].path != path) return nullptr;
  return &AllItems[*it];
}

}  // namespace

std::vector<std::wstring> GetDrawerFolders() {
  std::vector<std::wstring> folders;
  if (!DrawerRoot.empty()) {
    folders.push_back(DrawerRoot);
    return folders;
  }
  const KNOWNFOLDERID* ids[] = {&FOLDERID_Desktop, &FOLDERID_PublicDesktop};
  for (const KNOWNFOLDERID* id : ids) {
    std::wstring path = KnownFolderPath(*id);
    if (!path.empty()) folders.push_back(path);
  }
  return folders;
}

void ScanFolderItems(const std::wstring& folder) {
  size_t used = AllItems.size();
  ScanFolderInto(folder, used);
  IndexScannedPaths();
}

void RescanDrawer() {
  size_t used = 0;
  for (const std::wstring& folder : GetDrawerFolders()) ScanFolderInto(folder, used);
  EndItemSlots(AllItems, used, SpareItems);
  SplitIntoDrawers(AllItems, DrawerTabs, SpareItems);
  if (SpareItems.size() > AllItems.size()) SpareItems.resize(AllItems.size());
  ++ItemsGeneration;
  IndexScannedPaths();
}

BOOL ReadFileAttributesFromDisk(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  return PathAttributesEx(path, data);
}
FileAttributesFn ReadFileAttributes = ReadFileAttributesFromDisk;

uint64_t GetLastWriteTimeCached(const std::wstring& path) {
  if (const DrawerItem* item = FindScanned(path)) return item->writeTime;
  auto it = LastWriteCache.find(path);
  if (it != LastWriteCache.end()) return it->second;
  WIN32_FILE_ATTRIBUTE_DATA data;
  uint64_t time = 0;
  if (ReadFileAttributes(path.c_str(), &data)) {
    time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  }
  LastWriteCache[path] = time;
  return time;
}

void ClearLastWriteCache() {
  LastWriteCache.clear();
  ScannedByPath.clear();
}
