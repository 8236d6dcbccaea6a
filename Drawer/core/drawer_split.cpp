/*
 * Turns listed folder entries into items and deals them out to the drawers. For each entry the
 * scan asks IsSkippedEntry, takes an element from NextItemSlot and overwrites it with
 * FillDrawerItem; EndItemSlots then trims the list, and SplitIntoDrawers copies it into the tabs
 * through the same slot calls. The spare list passes between these steps, so elements one list
 * gives up can serve another.
 */
#include "Drawer/core/drawer_split.h"

#include <cwchar>

#include "Drawer/core/drop_rules.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/text_helpers.h"

namespace {

// The name must be longer than the suffix, so a file called just ".tmp" does not match. The
// comparison runs to the terminating null, so `length` must be the full length of the name.
bool EndsWithLongerNoCase(const wchar_t* name, size_t length, const wchar_t* suffix) {
  size_t n = std::wcslen(suffix);
  return length > n && WideCompareNoCase(name + length - n, suffix) == 0;
}

}  // namespace

bool IsSkippedEntry(const wchar_t* name, size_t length, uint32_t attributes) {
  if (attributes & (kAttributeHidden | kAttributeSystem)) return true;
  if (std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0) return true;
  if (WideCompareNoCase(name, L"desktop.ini") == 0 || WideCompareNoCase(name, L"thumbs.db") == 0) return true;
  if (IsCopyTemporaryName(name, length)) return true;
  for (const wchar_t* suffix : {L".tmp", L".part", L".crdownload", L".download"}) {
    if (EndsWithLongerNoCase(name, length, suffix)) return true;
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
  FillDrawerItem(item, folderWithSlash, name.c_str(), name.size(), attributes, size);
  return item;
}

void FillDrawerItem(DrawerItem& item, const std::wstring& folderWithSlash, const wchar_t* name, size_t nameLength,
                    uint32_t attributes, uint64_t size) {
  item.path.assign(folderWithSlash).append(name, nameLength);
  item.name.assign(name, nameLength);
  // The element may still hold an earlier item, so each field is reset before the early return for
  // folders.
  item.size = 0;
  item.category = kCategoryOther;
  item.subKind = -1;
  item.typeRow = -1;
  item.writeTime = 0;
  if (attributes & kAttributeDirectory) {
    item.category = kCategoryFolders;
    return;
  }
  item.size = size;
  int row = FindFileTypeRow(item.name);
  if (row >= 0) {
    item.category = FileTypeTable[row].category;
    item.subKind = FileTypeTable[row].subKind;
    item.typeRow = row;
  }
}

// `used` must not exceed the list's size. The reference holds only until the list next grows,
// since growth may move the elements.
DrawerItem& NextItemSlot(std::vector<DrawerItem>& list, size_t& used, std::vector<DrawerItem>& spare) {
  if (used == list.size()) {
    if (spare.empty()) {
      list.emplace_back();
    } else {
      list.push_back(std::move(spare.back()));
      spare.pop_back();
    }
  }
  return list[used++];
}

void EndItemSlots(std::vector<DrawerItem>& list, size_t used, std::vector<DrawerItem>& spare) {
  while (list.size() > used) {
    spare.push_back(std::move(list.back()));
    list.pop_back();
  }
}

void SplitIntoDrawers(const std::vector<DrawerItem>& all, std::vector<DrawerTab>& tabs, std::vector<DrawerItem>& spare) {
  // With tabs for 0 and -1, an item of category 0 goes to the first and one of category 6 to the
  // second. Two tabs of one category each get a copy.
  bool claimed[kCategoryCount] = {};
  for (const DrawerTab& tab : tabs) {
    if (tab.category >= 0 && tab.category < kCategoryCount) claimed[tab.category] = true;
  }
  for (DrawerTab& tab : tabs) {
    size_t used = 0;
    for (const DrawerItem& item : all) {
      bool unclaimed = item.category < 0 || item.category >= kCategoryCount || !claimed[item.category];
      if (tab.category >= 0 ? item.category == tab.category : unclaimed) NextItemSlot(tab.items, used, spare) = item;
    }
    EndItemSlots(tab.items, used, spare);
  }
}
