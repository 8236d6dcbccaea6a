/*
 * Answers questions about locations that need the system: attributes, drive types, volume labels
 * and the shell's folder names. LocationDisplayName is the main path: it tries the virtual names,
 * then drive roots through DriveDisplayName, then the known folders, and last the final path
 * component. Known folder names and drive names are kept after the first request, so later calls
 * repeat neither query. The text rules themselves come from the pure helpers in locations.cpp.
 */
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <map>
#include <vector>

#include "common/ui_strings.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/text_helpers.h"

namespace {

// Keyed by the root exactly as passed in; a name stored once is what later calls return. There is
// no lock around it.
std::map<std::wstring, std::wstring> DriveNameCache;

struct KnownFolderName {
  std::wstring path, name;
};

// The known folders This PC lists and the quick view may show, with the names the shell gives them;
// asked once.
const std::vector<KnownFolderName>& KnownFolderNames() {
  static const std::vector<KnownFolderName> names = [] {
    const struct {
      const KNOWNFOLDERID* id;
      const wchar_t* chinese;
    } folders[] = {{&FOLDERID_Desktop, L"桌面"},   {&FOLDERID_Downloads, L"下载"}, {&FOLDERID_Documents, L"文档"},
                   {&FOLDERID_Pictures, L"图片"}, {&FOLDERID_Music, L"音乐"},     {&FOLDERID_Videos, L"视频"}};
    // The low ten bits hold the primary language, so the regional variants all match: 0x0804 and
    // 0x0404 both give 4, LANG_CHINESE.
    const bool chinese = (GetUserDefaultUILanguage() & 0x3FF) == LANG_CHINESE;
    std::vector<KnownFolderName> out;
    for (const auto& f : folders) {
      PWSTR path = nullptr;
      // A folder the system cannot resolve is left out of the list. Freeing a null pointer is
      // allowed, so the failure path frees without a test.
      if (FAILED(SHGetKnownFolderPath(*f.id, 0, nullptr, &path)) || !path) {
        CoTaskMemFree(path);
        continue;
      }
      std::wstring folder = path;
      CoTaskMemFree(path);
      std::wstring shellName;
      IShellItem* item = nullptr;
      // When the shell item or its name cannot be had, shellName stays empty and
      // KnownFolderShownName falls back to the Chinese or the folder's own name.
      if (SUCCEEDED(SHGetKnownFolderItem(*f.id, KF_FLAG_DEFAULT, nullptr, IID_PPV_ARGS(&item)))) {
        PWSTR display = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_NORMALDISPLAY, &display)) && display) shellName = display;
        CoTaskMemFree(display);
        item->Release();
      }
      out.push_back({folder, KnownFolderShownName(shellName, PathFindFileNameW(folder.c_str()), f.chinese, chinese)});
    }
    return out;
  }();
  return names;
}

}  // namespace

bool IsRealDirectory(const std::wstring& location) {
  if (location.empty() || IsVirtualLocation(location)) return false;
  DWORD attributes = PathAttributes(location);
  // The failure value has every bit set, the directory bit included, so it must be ruled out
  // before that bit is tested.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsUsablePath(const std::wstring& path) {
  // The text test runs first, so names ending in "." or ".." are refused without asking the file
  // system.
  if (!HasProperLastComponent(path)) return false;
  return PathAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsNetworkPath(const std::wstring& path) {
  auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (path.size() >= 2 && slash(path[0]) && slash(path[1])) return true;
  if (path.size() >= 2 && path[1] == L':') {
    // GetDriveTypeW wants a root with its backslash, so one is built from the letter:
    // "Z:\docs\a.txt" is asked about as "Z:\".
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
    // A folder that cannot be found excludes nothing; the remaining ones are still checked.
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
  // Both a failed query and an empty label lead to the generic name. A volume labelled Data at
  // "D:\" becomes "Data (D:)"; without a label the drive type picks the localized words put before
  // "(D:)".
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
  // Roots are settled before the file name step below, which would find no proper last component
  // in "C:\".
  if (PathIsRootW(location.c_str())) return DriveDisplayName(location);
  for (const KnownFolderName& k : KnownFolderNames()) {
    if (WideCompareNoCase(location, k.path) == 0) return k.name;
  }
  std::wstring name = PathFindFileNameW(location.c_str());
  return name.empty() ? location : name;
}
