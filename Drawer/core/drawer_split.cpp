#include "Drawer/core/drawer_split.h"

#include "Drawer/core/file_types.h"
#include "Drawer/core/text_helpers.h"

namespace {

bool EndsWithLongerNoCase(const std::wstring& name, const wchar_t* suffix) {
  std::wstring s = suffix;
  return name.size() > s.size() && WideCompareNoCase(name.substr(name.size() - s.size()), s) == 0;
}

}  // namespace

bool IsSkippedEntry(const std::wstring& name, uint32_t attributes) {
  if (attributes & (kAttributeHidden | kAttributeSystem)) return true;
  if (name == L"." || name == L"..") return true;
  if (WideCompareNoCase(name, L"desktop.ini") == 0 || WideCompareNoCase(name, L"thumbs.db") == 0) return true;
  for (const wchar_t* suffix : {L".tmp", L".part", L".crdownload", L".download"}) {
    if (EndsWithLongerNoCase(name, suffix)) return true;
  }
  return false;
}

std::wstring WithTrailingBackslash(const std::wstring& folder) {
  if (folder.empty() || folder.back() == L'\\') return folder;
  return folder + L'\\';
}

DrawerItem MakeDrawerItem(const std::wstring& folderWithSlash, const std::wstring& name, uint32_t attributes,
                          uint64_t size) {
  DrawerItem item;
  item.path = folderWithSlash + name;
  item.name = name;
  if (attributes & kAttributeDirectory) {
    item.category = kCategoryFolders;
    return item;
  }
  item.size = size;
  int row = FindFileTypeRow(name);
  if (row >= 0) {
    item.category = FileTypeTable[row].category;
    item.subKind = FileTypeTable[row].subKind;
    item.typeRow = row;
  }
  return item;
}

void SplitIntoDrawers(const std::vector<DrawerItem>& all, std::vector<DrawerTab>& tabs) {
  bool claimed[kCategoryCount] = {};
  for (const DrawerTab& tab : tabs) {
    if (tab.category >= 0 && tab.category < kCategoryCount) claimed[tab.category] = true;
  }
  for (DrawerTab& tab : tabs) {
    tab.items.clear();
    for (const DrawerItem& item : all) {
      bool unclaimed = item.category < 0 || item.category >= kCategoryCount || !claimed[item.category];
      if (tab.category >= 0 ? item.category == tab.category : unclaimed) tab.items.push_back(item);
    }
  }
}
