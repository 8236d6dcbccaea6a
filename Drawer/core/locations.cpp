/*
 * Resolves location strings by text alone, without touching the disk. A location is a folder path,
 * a drive root or one of three virtual names, and the comparisons of whole names ignore case.
 * ParentLocation makes the virtual This PC the parent of a drive root, and ContainingFolderFor
 * builds on it to decide whether showing an item needs a move to another folder. An empty string
 * is the answer for "no such place" throughout, so callers test for it.
 */
#include "Drawer/core/locations.h"

#include "Drawer/core/text_helpers.h"

const wchar_t kThisPc[] = L"::ThisPC";
const wchar_t kQuickAccess[] = L"::QuickAccess";
const wchar_t kSectionRule[] = L"::SectionRule";

namespace {

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

// Trailing slashes removed, never below `keep` characters.
std::wstring TrimTrailingSlashes(std::wstring text, size_t keep) {
  while (text.size() > keep && IsSlash(text.back())) text.pop_back();
  return text;
}

}  // namespace

bool IsThisPc(const std::wstring& location) { return WideCompareNoCase(location, kThisPc) == 0; }

// Covers the two row names but not kThisPc, which can be a parent and has its own test.
bool IsVirtualLocation(const std::wstring& location) {
  return WideCompareNoCase(location, kQuickAccess) == 0 || WideCompareNoCase(location, kSectionRule) == 0;
}

std::wstring ParentLocation(const std::wstring& location) {
  if (IsThisPc(location)) return std::wstring();
  size_t b = location.rfind(L'\\');
  if (b == std::wstring::npos) return std::wstring();
  // A backslash right after the colon belongs to the root and must stay: "C:\a" gives "C:\", not
  // "C:", and "C:\" itself gives kThisPc.
  if (b == 2 && location[1] == L':') {
    if (location.size() == 3) return kThisPc;
    return location.substr(0, 3);
  }
  return location.substr(0, b);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = folder.empty() ? std::wstring(L"\\") : folder;
  if (path.back() != L'\\') path += L'\\';
  return path + name;
}

bool HasProperLastComponent(const std::wstring& path) {
  std::wstring trimmed = TrimTrailingSlashes(path, 0);
  size_t slash = trimmed.find_last_of(L"\\/");
  std::wstring last = slash == std::wstring::npos ? trimmed : trimmed.substr(slash + 1);
  return !last.empty() && last != L"." && last != L"..";
}

bool IsSameOrUnderFolder(const std::wstring& path, const std::wstring& folder) {
  // The length test comes first because path[folder.size()] is read below. Give the folder without
  // a trailing backslash: the separator is looked for right behind the prefix, so "C:\Win" does
  // not match "C:\Windows".
  if (folder.empty() || path.size() < folder.size()) return false;
  if (WideCompareNoCase(path.substr(0, folder.size()), folder) != 0) return false;
  return path.size() == folder.size() || path[folder.size()] == L'\\';
}

std::wstring ContainingFolderFor(const std::wstring& path, int32_t searchMode, const std::wstring& browsePath) {
  if (path.empty() || IsVirtualLocation(path)) return std::wstring();
  std::wstring parent = ParentLocation(path);
  if (parent.empty()) return std::wstring();
  if (searchMode != 0 || browsePath.empty()) return parent;
  // Keeping 3 characters spares the slash of "C:\". Browsing "D:\Work\" with path "D:\Work\a.txt"
  // compares "D:\Work" with itself and gives empty: the folder is already shown.
  if (WideCompareNoCase(TrimTrailingSlashes(browsePath, 3), TrimTrailingSlashes(parent, 3)) == 0) {
    return std::wstring();
  }
  return parent;
}

std::wstring KnownFolderShownName(const std::wstring& shellName, const std::wstring& folderName,
                                  const wchar_t* chineseName, bool chineseUi) {
  if (shellName.empty()) return chineseUi ? std::wstring(chineseName) : folderName;
  if (chineseUi && WideCompareNoCase(shellName, folderName) == 0) return chineseName;
  return shellName;
}
