#include "Drawer/core/drawer_folders.h"

#include <shlobj.h>

#include <map>

#include "Drawer/core/drawer_split.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_helpers.h"
#include "Drawer/core/html_assets.h"

namespace {

std::map<std::wstring, uint64_t> LastWriteCache;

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
  if (folder.empty()) return;
  std::wstring prefix = WithTrailingBackslash(folder);
  std::wstring pattern = prefix + L"*";
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    found.cFileName[MAX_PATH - 1] = L'\0';
    std::wstring name = found.cFileName;
    if (IsSkippedEntry(name, found.dwFileAttributes)) continue;
    uint64_t size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    DrawerItem item = MakeDrawerItem(prefix, name, found.dwFileAttributes, size);
    item.writeTime = (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                     found.ftLastWriteTime.dwLowDateTime;
    LastWriteCache[item.path] = item.writeTime;
    if (item.category == kCategoryDocuments && item.subKind == 4 && !HtmlLoadsLocalAssets(item.path)) {
      item.subKind = -1;
    }
    AllItems.push_back(std::move(item));
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

void RescanDrawer() {
  AllItems.clear();
  for (const std::wstring& folder : GetDrawerFolders()) ScanFolderItems(folder);
  SplitIntoDrawers(AllItems, DrawerTabs);
  ++ItemsGeneration;
}

BOOL ReadFileAttributesFromDisk(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  return GetFileAttributesExW(path, GetFileExInfoStandard, data);
}
FileAttributesFn ReadFileAttributes = ReadFileAttributesFromDisk;

uint64_t GetLastWriteTimeCached(const std::wstring& path) {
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

void ClearLastWriteCache() { LastWriteCache.clear(); }
