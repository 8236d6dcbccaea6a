#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <map>

#include "common/ui_strings.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/text_helpers.h"

namespace {

std::map<std::wstring, std::wstring> DriveNameCache;

}  // namespace

bool IsRealDirectory(const std::wstring& location) {
  if (location.empty() || IsVirtualLocation(location)) return false;
  DWORD attributes = PathAttributes(location);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsUsablePath(const std::wstring& path) {
  if (!HasProperLastComponent(path)) return false;
  return PathAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsNetworkPath(const std::wstring& path) {
  auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (path.size() >= 2 && slash(path[0]) && slash(path[1])) return true;
  if (path.size() >= 2 && path[1] == L':') {
    wchar_t root[4] = {path[0], L':', L'\\', 0};
    return GetDriveTypeW(root) == DRIVE_REMOTE;
  }
  return false;
}

bool IsOutsideSystemFolders(const std::wstring& path) {
  const int folders[] = {CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_WINDOWS, CSIDL_PROGRAM_FILES,
                         CSIDL_PROGRAM_FILESX86};
  for (int id : folders) {
    wchar_t buffer[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, buffer))) continue;
    buffer[MAX_PATH] = L'\0';
    std::wstring folder = buffer;
    if (!folder.empty() && IsSameOrUnderFolder(path, folder)) return false;
  }
  return true;
}

std::wstring ContainingFolderTarget(const std::wstring& path) {
  return ContainingFolderFor(path, SearchMode, BrowsePath);
}

std::wstring DriveDisplayName(const std::wstring& root) {
  auto cached = DriveNameCache.find(root);
  if (cached != DriveNameCache.end()) return cached->second;
  std::wstring letters = root.substr(0, 2);
  wchar_t label[MAX_PATH + 1] = {};
  std::wstring name;
  if (GetVolumeInformationW(root.c_str(), label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0) &&
      label[0] != L'\0') {
    name = std::wstring(label) + L" (" + letters + L")";
  } else {
    const wchar_t* kind = GetDriveTypeW(root.c_str()) == DRIVE_REMOVABLE ? L"可移动磁盘" : L"本地磁盘";
    name = std::wstring(Localize(kind)) + L" (" + letters + L")";
  }
  DriveNameCache[root] = name;
  return name;
}

std::wstring LocationDisplayName(const std::wstring& location) {
  if (location.empty() || WideCompareNoCase(location, kSectionRule) == 0) return std::wstring();
  if (WideCompareNoCase(location, kQuickAccess) == 0) return Localize(L"快速访问");
  if (IsThisPc(location)) return Localize(L"此电脑");
  if (PathIsRootW(location.c_str())) return DriveDisplayName(location);
  std::wstring name = PathFindFileNameW(location.c_str());
  return name.empty() ? location : name;
}
